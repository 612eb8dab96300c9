#pragma once
/// `CoFlamer` (tag "flamer"): answers each shot of its gun with a burst of
/// "bulletsInBurst" lobbed flames, one every totalBurstTime / bulletsInBurst
/// seconds (the first in the first update after the shot; the spacing is
/// counted only in updates that do not fire). While the burst runs the
/// barrel loops "fire" and the aiming joint turns at most 1 rad/s; after the
/// last flame the barrel plays "idle" and the joint's speed is free again.
///
/// Each flame is launched like a cannon shell: from the fire spot at
/// "fireVel" along the barrel's x axis plus the gun body's velocity of that
/// moment, with the weapon's team and its body's filterGroup2, and its
/// "explosive" carries one shot's damage divided among the flames; a flame
/// with a "lobChaser" chases its ship's target. Aims with the gun's lob
/// target source, whose shot speed it sets to fireVel. Siblings: gun,
/// placement, teamOwned, body, lobTargetSource. Pixels, seconds, radians.
/// Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoLobTargetSource;
class CoPlacement;
class CoTeamOwned;

class CoFlamer : public ComponentT<CoFlamer> {
public:
    static constexpr const char* className = "CoFlamer";
    struct MyDef : ComponentDefT<CoFlamer> {
        MyDef();
    };

    /// The aiming joint's speed limit during a burst, radians per second.
    static constexpr float kBurstTurnSpeed = 1.0f;

    void start(int phase) override;
    /// Runs the flames of a burst.
    void update(float dt) override;
    /// Starts a burst: "fire" on the barrel, a full count, a slow joint.
    void onFire();
    /// One flame of the burst.
    void fireFlame();

    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }

    CoGun* m_gun = nullptr;                          ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;              ///< sibling, wired at start
    CoBody* m_body = nullptr;                        ///< sibling, wired at start
    CoLobTargetSource* m_lobTargetSource = nullptr;  ///< sibling, wired at start

    StrongPtr<GoTempl> m_bulletTempl;  ///< "bulletTempl": each flame; required
    float m_totalBurstTime = 0.8f;     ///< "totalBurstTime": with bulletsInBurst, the spacing
    int m_bulletsInBurst = 5;          ///< "bulletsInBurst": flames per burst
    float m_flameTimer = 0.0f;         ///< seconds until the next flame
    int m_flamesLeft = 0;              ///< flames still to come
    float m_fireVel = 1600.0f;         ///< "fireVel": launch speed

private:
    void playBarrel(const char* name, bool loop);
    void setJointSpeed(float speed);
    ProjectileLauncher m_launcher;  ///< says once per gun why its flames are skipped
};
using CoTemplCoFlamer = CoTemplT<CoFlamer>;
