#pragma once
/// `ShotPath`: the predicted flight of one shot as a polyline in world pixels,
/// in flight order, with who fires it, at what and with which damage type.
/// `scoreShotPath` traces it through the physics world of the shooter and
/// appends to a `ScoreShotInfo` one `ScoreShotHit` per object met (the
/// nearest object with a health at or above the fixture's object, else the
/// fixture's object), nearest first, up to and including the target. Objects
/// of the shooter's team are skipped and never block. The first object without
/// a health blocks: it and every later hit weigh 1e-6. Otherwise a hit weighs
/// the damage scale of its ship material for the damage type (1 without a
/// material) over the gun's dps. Hits at equal distances keep the order in
/// which the rays met them, so the same battle scores the same way each run.
/// Nothing is kept between calls. Main thread, between physics steps.

#include "core/Matrix.h"
#include "weapons/ScoreShotInfo.h"

#include <string>
#include <vector>

class GameObject;

struct ShotPath {
    /// Takes the shooter and its team (`findTeamId`) now.
    explicit ShotPath(GameObject* shooterObject);

    std::vector<Vec2> points;       ///< world pixels, in flight order
    int shooterTeam = -1;           ///< team of the shooter when the path was made
    std::string damageType;         ///< "ballistic" or "explosive"
    GameObject* shooter = nullptr;  ///< the gun object; not owning
    GameObject* target = nullptr;   ///< scoring stops after it; not owning
};

/// The weight of a hit behind a blocker, and of the blocker itself.
constexpr float kBlockedShotRate = 1e-6f;

/// Appends the hits of the path to `info.hits`. A path of fewer than two
/// points, or a shooter without a physics world, appends nothing.
void scoreShotPath(const ShotPath& path, ScoreShotInfo& info);
