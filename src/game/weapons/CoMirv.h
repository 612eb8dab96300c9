#pragma once
/// `CoMirv` (tag "mirv"): a lobbing weapon whose canister splits over the
/// target into a spray of cannon shells. It fires as the cannon does: from
/// the fire spot at "fireVel" along the barrel plus the gun body's velocity,
/// with the weapon's team and its body's filterGroup2, one shot's damage in
/// the canister's "explosive", and the optional muzzle effect. It hands the
/// canister's "mirvCanister" the target its lob target source last aimed at,
/// the sub-shell template, "numSubBullets" and each sub-shell's share of the
/// shot's damage. Aims with the lob target source, whose shot speed it sets
/// to fireVel. Environments list every started object with a mirv.
///
/// Siblings: gun, lobTargetSource, placement, body, teamOwned. A mirv
/// without "bulletTempl", "barrel", "fireSpot" or "joint", or whose
/// sub-shell template declares no placement, body or cannonShell (when it
/// has sub-shells to release), skips its shots and says so once. Pixels,
/// seconds. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoLobTargetSource;
class CoPlacement;
class CoTeamOwned;

class CoMirv : public ComponentT<CoMirv> {
public:
    static constexpr const char* className = "CoMirv";
    struct MyDef : ComponentDefT<CoMirv> {
        MyDef();
    };

    void start(int phase) override;
    /// One canister and the muzzle effect.
    void onFire();

    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }
    void setSubBulletTempl(GoTempl* templ) { m_subBulletTempl = templ; }
    void setFireEffectTempl(GoTempl* templ) { m_fireEffectTempl = templ; }

    CoGun* m_gun = nullptr;                          ///< sibling, wired at start
    CoLobTargetSource* m_lobTargetSource = nullptr;  ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoBody* m_body = nullptr;                        ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;              ///< sibling, wired at start

    StrongPtr<GoTempl> m_bulletTempl;      ///< "bulletTempl": the canister; required
    StrongPtr<GoTempl> m_subBulletTempl;   ///< "subBulletTempl": each sub-shell; required
    int m_numSubBullets = 0;               ///< "numSubBullets": sub-shells per canister
    StrongPtr<GoTempl> m_fireEffectTempl;  ///< "fireEffectTempl": muzzle effect; optional
    float m_fireVel = 700.0f;              ///< "fireVel": launch speed

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoMirv = CoTemplT<CoMirv>;
