#pragma once
/// `CoCannon` (tag "cannon"): lobs explosive shells that may home on the
/// ship's target. It aims with the gun's lob target source, whose shot speed
/// it sets to "fireVel", and on every shot launches one "bulletTempl" from
/// the barrel's fire spot at fireVel along the barrel's x axis plus the gun
/// body's own velocity (the shell inherits the ship's motion), with the
/// weapon's team, its body's filterGroup2 and one shot's damage in the
/// shell's "explosive"; a shell with a "lobChaser" chases the target of the
/// cannon's ship. It makes the optional muzzle effect. A cannon without
/// "bulletTempl", "barrel", "fireSpot" or "joint" skips its shots and says so
/// once. Siblings: gun, lobTargetSource, placement, body, teamOwned. Pixels,
/// seconds. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoLobTargetSource;
class CoPlacement;
class CoTeamOwned;

class CoCannon : public ComponentT<CoCannon> {
public:
    static constexpr const char* className = "CoCannon";
    struct MyDef : ComponentDefT<CoCannon> {
        MyDef();
    };

    void start(int phase) override;
    /// One shell and the muzzle effect.
    void onFire();

    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }
    void setFireEffectTempl(GoTempl* templ) { m_fireEffectTempl = templ; }

    CoGun* m_gun = nullptr;                          ///< sibling, wired at start
    CoLobTargetSource* m_lobTargetSource = nullptr;  ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoBody* m_body = nullptr;                        ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;              ///< sibling, wired at start

    StrongPtr<GoTempl> m_bulletTempl;      ///< "bulletTempl": the shell; required
    StrongPtr<GoTempl> m_fireEffectTempl;  ///< "fireEffectTempl": muzzle effect; optional
    float m_fireVel = 700.0f;              ///< "fireVel": launch speed

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoCannon = CoTemplT<CoCannon>;
