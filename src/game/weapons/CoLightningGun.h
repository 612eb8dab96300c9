#pragma once
/// `CoLightningGun` (tag "lightningGun"): the weapon of a gun piece that
/// fires lightning rods. In its start it listens to the gun's fire event and
/// sets up the aiming joint. On every shot it launches one "bulletTempl" rod
/// (which must carry a "lightningRod") from the barrel's fire spot at
/// "fireVel" along the barrel's x axis, with the weapon's team and its body's
/// second filter group, and writes the damage of one shot, effectiveDps /
/// effectiveFireRate of the gun, into the rod's strike. The rod is a
/// top-level object of the weapon's directory. A gun without "bulletTempl",
/// "barrel", "fireSpot" or "joint" skips its shots and says so once on
/// "error". Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoPlacement;
class CoTeamOwned;

class CoLightningGun : public ComponentT<CoLightningGun> {
public:
    static constexpr const char* className = "CoLightningGun";
    struct MyDef : ComponentDefT<CoLightningGun> {
        MyDef();
    };

    void start(int phase) override;
    /// The gun's fire handler: one rod.
    void onFire();

    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }

    CoGun* m_gun = nullptr;              ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    StrongPtr<GoTempl> m_bulletTempl;    ///< "bulletTempl": the rod; required
    float m_fireVel = 700.0f;            ///< "fireVel": launch speed, pixels per second

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoLightningGun = CoTemplT<CoLightningGun>;
