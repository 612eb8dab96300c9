#pragma once
/// `CoPowerLobTargetSource` (tag "powerLobTargetSource"): keeps the launch
/// direction of the barrel's "fireSpot" and searches, by bisection over
/// [10, `m_maxPower`], the launch speed that lands a shot on the target's aim
/// spot; results in `m_launchPoint` and `m_launchVelocity` (half power
/// without a target). It turns no joint and scores nothing. The search is
/// capped, so a shot that no power moves sideways keeps the half-power
/// result. A gun without "barrel" or "fireSpot" computes nothing. Thinks at
/// priority 0.11. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoBody;
class CoPlacement;

class CoPowerLobTargetSource : public ComponentT<CoPowerLobTargetSource> {
public:
    static constexpr const char* className = "CoPowerLobTargetSource";
    struct MyDef : ComponentDefT<CoPowerLobTargetSource> {
        MyDef();
    };

    /// Most passes of the power search, re-draws included.
    static constexpr int kMaxPasses = 64;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start

    GameObject* m_gunManager = nullptr;  ///< not owning
    float m_maxPower = 1700.0f;          ///< upper bound of the search, pixels per second
    Vec2 m_launchDir = Vec2(1, 0);       ///< launch direction in the fire spot's frame
    Vec2 m_launchPoint;                  ///< result: world position of the fire spot
    Vec2 m_launchVelocity;               ///< result: world launch velocity
    StrongPtr<GameObject> m_target;      ///< the target of the latest search
};
using CoTemplCoPowerLobTargetSource = CoTemplT<CoPowerLobTargetSource>;
