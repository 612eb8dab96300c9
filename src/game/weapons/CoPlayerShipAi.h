#pragma once
/// `CoPlayerShipAi` (tag "playerShipAi", on a ship object beside its
/// `CoGunManager` and `CoPowerManager`): drives the ship sideways to keep its
/// victory piece about 2300 world units (x only) from the ship's target.
/// Standing, it moves off only outside the band 2000..2600; moving, it stops
/// once it has crossed 2300. The command grows by 0.00125 per unit beyond
/// 200 units off 2300 and, with a target ship driving the same way added, is
/// held between 0.2 and 1. The present direction is read back from the power
/// manager every update, which gives the band its hysteresis.
///
/// Unless "drivingOnly" is set it also answers the gun manager's
/// target-needed event with the piece of the lowest-ordered live target mark
/// (`TargetMark`); a mark that never found its piece, or whose piece is gone,
/// is passed over. A sibling `CoEnemyShipAi` switches its driving off and on
/// (`m_driving`) and sets its throttles. Thinks at priority 2.0. Main thread
/// only.

#include "object/ComponentFamily.h"

class CoGunManager;
class CoPlacement;
class CoPowerManager;

class CoPlayerShipAi : public ComponentT<CoPlayerShipAi> {
public:
    static constexpr const char* className = "CoPlayerShipAi";
    struct MyDef : ComponentDefT<CoPlayerShipAi> {
        MyDef();
    };

    /// The distance kept, in world units, and the band a standing ship stays in.
    static constexpr float kKeepDistance = 2300.0f;
    static constexpr float kBandNear = 2000.0f;
    static constexpr float kBandFar = 2600.0f;

    void start(int phase) override;
    void update(float dt) override;

    /// Drives towards world +x (x > 0), -x (x < 0) or stops (0); |x| scales
    /// the throttle of the direction in the ship's own facing.
    void drive(float x);
    /// The target-needed handler: the piece of the live mark with the
    /// smallest order becomes the target; no such mark changes nothing.
    void chooseFlaggedTarget();

    CoPlacement* m_placement = nullptr;        ///< sibling, wired at start
    CoGunManager* m_gunManager = nullptr;      ///< sibling, wired at start
    CoPowerManager* m_powerManager = nullptr;  ///< sibling, wired at start
    float m_forwardThrottle = 1.0f;            ///< "forwardThrottle"; an enemy AI overwrites it
    float m_backwardThrottle = 1.0f;           ///< "backwardThrottle"; likewise
    bool m_drivingOnly = false;                ///< "drivingOnly": never chooses targets
    bool m_driving = true;                     ///< written only by a sibling `CoEnemyShipAi`
};
using CoTemplCoPlayerShipAi = CoTemplT<CoPlayerShipAi>;

/// +1 for an object whose placement keeps the world's facing (or has none),
/// -1 for a mirrored one.
float facingSignOf(CoPlacement* placement);
/// Sets the power manager's drive for a world-direction command `x` of a ship
/// with that facing: the sign is the direction in the ship's own frame, the
/// throttle |x| times the throttle of that direction.
void driveShip(CoPowerManager& power, float facing, float x, float forwardThrottle, float backwardThrottle);
/// The ship's signed drive in world direction: facing x sign x throttle.
float worldDriveOf(GameObject* ship);
