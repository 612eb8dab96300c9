#pragma once
/// `CoShipReticle` (tag "shipReticle"): moves an aiming marker onto the
/// current target of its ship, the nearest object at or above its own that
/// carries a gun manager (which it must have). When the ship gets a live
/// target while it has a working gun, the marker jumps to the ship's
/// "captainSpot" (else its "fireSpot", else the origin) and glides to the
/// target: each update covers `m_lerpScale` of the way, at least `m_minMove`
/// units, and lands once within `m_minMove` (steps per update, not per
/// second). It then follows the target, also to a new one, without jumping.
/// When the target goes or the last gun stops working the marker stays where
/// it is until the next target. It moves only its own placement; the sibling
/// vector-art renderer draws it. A thinker at 2.0. Main thread only.

#include "object/ComponentFamily.h"

class CoPlacement;
class CoSwfRender;
class GameObject;

/// Whether a live descendant of the ship has a gun that is not disabled.
bool hasWorkingGun(GameObject* ship);

class CoShipReticle : public ComponentT<CoShipReticle> {
public:
    static constexpr const char* className = "CoShipReticle";
    struct MyDef : ComponentDefT<CoShipReticle> {
        MyDef();
    };

    CoShipReticle();
    ~CoShipReticle() override;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of the target, which may belong to a level that is going.
    void onKill() override;

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the marker's transform
    CoSwfRender* m_swfRender = nullptr;  ///< sibling, wired at start: the marker's art
    float m_minMove = 20.0f;             ///< smallest step in world units; nearer targets are reached at once
    float m_lerpScale = 0.05f;           ///< share of the remaining way covered per update
    StrongPtr<GameObject> m_target;      ///< the target followed
    bool m_active = false;               ///< following a target

private:
    /// Puts the marker on the ship's captain spot and starts following.
    void snapToSpot(GameObject* ship);
};
using CoTemplCoShipReticle = CoTemplT<CoShipReticle>;
