#pragma once
/// `CoMirvCanister` (tag "mirvCanister"): the canister of a mirv, beside its
/// `CoExplosive`. At its start it estimates when it will be over its target:
/// the horizontal distance over its horizontal launch speed, plus a fifth
/// (4 s without a target, or when it has no horizontal speed to divide by).
/// It splits in the first update (priority 2.0) in which it is within 30
/// units of the target horizontally or that time has run out: its explosive
/// explodes (sound, blast, effect, end of the canister) and it releases its
/// sub-shells 20 units out along the world's +y axis, each turned by a
/// random angle within 7.5 degrees either way, at 3700 units per second,
/// each carrying `m_subDamage`. Sub-shells get no team, shooter or filter
/// group from it: their template's hold. A canister whose explosive goes off
/// first (a contact, its fuse) releases nothing.
///
/// Siblings: body, explosive. Pixels, seconds, radians. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoBody;
class CoExplosive;

class CoMirvCanister : public ComponentT<CoMirvCanister> {
public:
    static constexpr const char* className = "CoMirvCanister";
    struct MyDef : ComponentDefT<CoMirvCanister> {
        MyDef();
    };

    static constexpr float kDefaultSplitTime = 4.0f;
    static constexpr float kSplitDistance = 30.0f;
    /// The whole width of the fan, radians (15 degrees).
    static constexpr float kFanSpan = 0.2617994f;
    static constexpr float kSpawnOffset = 20.0f;
    static constexpr float kSubShellSpeed = 3700.0f;
    static constexpr float kEstimateMargin = 1.2f;

    /// The split timer, then thinking from now on.
    void start(int phase) override;
    /// The split test, or the split.
    void update(float dt) override;
    /// Lets go of the target.
    void onKill() override;
    /// Explodes and releases the sub-shells.
    void split();

    CoBody* m_body = nullptr;            ///< sibling, wired at start
    CoExplosive* m_explosive = nullptr;  ///< sibling, wired at start

    float m_splitTimer = kDefaultSplitTime;  ///< seconds until the split at the latest
    int m_numSubBullets = 0;                 ///< sub-shells to release; written by the mirv
    StrongPtr<GameObject> m_target;          ///< written by the mirv; may be null
    StrongPtr<GoTempl> m_subBulletTempl;     ///< written by the mirv
    float m_subDamage = 0.0f;                ///< damage of each sub-shell; written by the mirv

private:
    /// x of the target's position; a missing target stands at the origin.
    float targetX();
};
using CoTemplCoMirvCanister = CoTemplT<CoMirvCanister>;
