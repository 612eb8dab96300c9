#pragma once
/// `CoGunManager` (tag "gunManager", on a ship object): the ship's choice of
/// what to shoot at. For now it holds only the current target, which the
/// target chaser of a launched projectile reads on every steering think; the
/// aiming and firing that set the target come with the weapons.

#include "object/ComponentFamily.h"

class CoGunManager : public ComponentT<CoGunManager> {
public:
    static constexpr const char* className = "CoGunManager";
    struct MyDef : ComponentDefT<CoGunManager> {
        MyDef();
    };

    /// Lets go of the target: two ships aiming at each other would otherwise
    /// keep each other alive for ever.
    void onKill() override;

    /// The object aimed at; null while the ship has no target. A target
    /// carries a body and may carry a direct child named "aimSpot".
    StrongPtr<GameObject> m_target;
};
using CoTemplCoGunManager = CoTemplT<CoGunManager>;
