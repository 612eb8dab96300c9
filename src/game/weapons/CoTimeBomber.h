#pragma once
/// `CoTimeBomber` (tag "timeBomber"): lobs bombs. It aims and launches as
/// the cannon does (the lob target source's shot speed set to "fireVel";
/// fireVel along the barrel's x axis plus the gun body's velocity; the
/// weapon's team; one shot's damage in the bomb's "explosive"), but leaves
/// three things to the bomb's template: the bomb keeps its own
/// filterGroup2, a "lobChaser" on it is never given a ship (so it never
/// steers), and no muzzle effect is made although "fireEffectTempl" is read
/// and kept. A time bomber without "bulletTempl", "barrel", "fireSpot" or
/// "joint" skips its shots and says so once. Siblings: gun,
/// lobTargetSource, placement, body, teamOwned. Pixels, seconds. Main thread.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoLobTargetSource;
class CoPlacement;
class CoTeamOwned;

class CoTimeBomber : public ComponentT<CoTimeBomber> {
public:
    static constexpr const char* className = "CoTimeBomber";
    struct MyDef : ComponentDefT<CoTimeBomber> {
        MyDef();
    };

    void start(int phase) override;
    /// One bomb.
    void onFire();

    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }
    void setFireEffectTempl(GoTempl* templ) { m_fireEffectTempl = templ; }

    CoGun* m_gun = nullptr;                          ///< sibling, wired at start
    CoLobTargetSource* m_lobTargetSource = nullptr;  ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoBody* m_body = nullptr;                        ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;              ///< sibling, wired at start

    StrongPtr<GoTempl> m_bulletTempl;      ///< "bulletTempl": the bomb; required
    StrongPtr<GoTempl> m_fireEffectTempl;  ///< "fireEffectTempl": kept, never made
    float m_fireVel = 700.0f;              ///< "fireVel": launch speed

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoTimeBomber = CoTemplT<CoTimeBomber>;
