#pragma once
/// `CoGunManager` (tag "gunManager", on a ship object): the registry of the
/// ship's guns, the one target every gun of the ship aims and fires at, and
/// the time of the ship's latest shot, which spaces the shots of all its guns.
///
/// It does nothing before the battle intro. From then on it thinks at
/// priority 2.0: it recounts its live guns, drops a target that died or broke
/// off its ship, and keeps a target: it first raises `m_targetNeededEvent`
/// (the AI may set one in its handler), else takes the first connected
/// victory piece of another team. When the battle starts it arms every gun
/// below the ship once (`CoGun::resumeFire`), inside the running think, so
/// the first gun fires in that very step. A change of target raises no event:
/// readers poll `m_target` every frame. Main thread only.

#include "object/ComponentFamily.h"

#include <vector>

class CoGunManager : public ComponentT<CoGunManager> {
public:
    static constexpr const char* className = "CoGunManager";
    struct MyDef : ComponentDefT<CoGunManager> {
        MyDef();
    };

    CoGunManager();
    ~CoGunManager() override;

    void start(int phase) override;
    void update(float dt) override;
    /// Lets go of the target and the guns: two ships aiming at each other
    /// would otherwise keep each other alive for ever.
    void onKill() override;

    /// Raises the target-needed event; when no handler set a target, the
    /// first connected victory piece of another team, in the environment's
    /// order, becomes the target (none: it stays null).
    void chooseDefaultTarget();
    /// Once: keeps a target and arms every live gun below the ship object.
    void armGuns();

    /// The object aimed at; null while the ship has no target. A target
    /// carries a body and may carry a direct child named "aimSpot".
    StrongPtr<GameObject> m_target;
    StrongPtr<GoEventT<void()>> m_targetNeededEvent;  ///< raised before the default choice
    float m_lastShotTime = 0.0f;                      ///< environment time of the ship's latest shot
    std::vector<StrongPtr<GameObject>> m_guns;        ///< gun objects in the order they started
    int m_liveGuns = 0;                               ///< live entries of m_guns at the last recount
    bool m_armed = false;                             ///< the guns have been armed
};
using CoTemplCoGunManager = CoTemplT<CoGunManager>;
