#pragma once
/// `CoGun` (tag "gun"): marks a gun on a ship. For now its presence is all
/// there is: the ship's connectivity check asks whether the part still
/// reached from the victory piece holds one (it finds guns as `ShipGun`).
/// Aiming and firing come with the weapons. The environment tracks gun objects.

#include "object/ComponentFamily.h"
#include "ship/ShipGun.h"

class CoGun : public ComponentT<CoGun>, public ShipGun {
public:
    static constexpr const char* className = "CoGun";
    struct MyDef : ComponentDefT<CoGun> {
        MyDef();
    };
};
using CoTemplCoGun = CoTemplT<CoGun>;
