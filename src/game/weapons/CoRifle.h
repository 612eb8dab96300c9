#pragma once
/// `CoRifle` (tag "rifle"): the weapon of a straight-shooting gun piece. In
/// its start it gives the cannon target source beside it a range of 5000,
/// listens to the gun's fire event and sets up the aiming joint. On every
/// shot it launches one "bulletTempl" projectile (which must carry a
/// "cannonShell") from the barrel's fire spot at "fireVel" along the
/// barrel's x axis, with the weapon's team, its body's filter group and the
/// damage of one shot, effectiveDps / effectiveFireRate of the gun (so ice
/// slows the fire but not the shot), and makes the optional muzzle effect.
/// The projectile is a top-level object of the weapon's directory and lives
/// on its own. A rifle without "bulletTempl", "barrel", "fireSpot" or
/// "joint" skips its shots and says so once on "error". Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoCannonTargetSource;
class CoGun;
class CoPlacement;
class CoTeamOwned;

class CoRifle : public ComponentT<CoRifle> {
public:
    static constexpr const char* className = "CoRifle";
    struct MyDef : ComponentDefT<CoRifle> {
        MyDef();
    };

    /// Length of the straight line its target source scores.
    static constexpr float kRange = 5000.0f;

    void start(int phase) override;
    /// The gun's fire handler: one projectile and the muzzle effect.
    void onFire();

    void setFireEffectTempl(GoTempl* templ) { m_fireEffectTempl = templ; }
    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }

    CoCannonTargetSource* m_targetSource = nullptr;  ///< sibling, wired at start
    CoGun* m_gun = nullptr;                          ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;              ///< sibling, wired at start
    CoBody* m_body = nullptr;                        ///< sibling, wired at start

    float m_fireVel = 700.0f;              ///< "fireVel": launch speed, pixels per second
    StrongPtr<GoTempl> m_bulletTempl;      ///< "bulletTempl": the projectile; required
    StrongPtr<GoTempl> m_fireEffectTempl;  ///< "fireEffectTempl": muzzle effect; optional

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoRifle = CoTemplT<CoRifle>;
