#pragma once
/// `CoRapidRifle` (tag "rapidRifle"): answers each shot of its gun with a
/// burst of straight shots while it sweeps its barrel across the aim. The
/// fire event centres a sweep on the joint's target angle of that moment;
/// for "burstLength" seconds its update (priority 1.0, after the target
/// sources) drives the joint's target angle linearly from the aim minus
/// "maxAngleOffset" to the aim plus it, and fires a shot in the first update
/// after the event and again whenever burstLength / (shotsInBurst - 1)
/// seconds have run out since the last (rounded up to whole updates, so a
/// half-second burst of 5 fires 4 shots at 60 updates per second; a burst
/// of 1 fires one). Each shot leaves the fire spot at "fireVel" along the
/// barrel's x axis of that moment, with the weapon's team and filter group.
///
/// The shots keep the damage their template gives them and carry no
/// shooter; the joint is not made a servo here (its template decides), only
/// pointed at -pi/4 until the first burst (+pi/4 when the rifle's placement
/// is mirrored: up and forward on either side). A rapid rifle without "fireVel"
/// says so and launches at 700; one without "bulletTempl", "barrel",
/// "fireSpot" or "joint" skips its shots and says so once. Pixels, seconds,
/// radians. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoTeamOwned;

class CoRapidRifle : public ComponentT<CoRapidRifle> {
public:
    static constexpr const char* className = "CoRapidRifle";
    struct MyDef : ComponentDefT<CoRapidRifle> {
        MyDef();
    };

    /// Launch speed of a rapid rifle whose template gives none.
    static constexpr float kDefaultFireVel = 700.0f;
    /// The joint's target angle until the first burst: atan2(-1, 1); negated
    /// on a mirrored rifle.
    static constexpr float kRestAngle = -0.78539816f;

    CoRapidRifle();

    void start(int phase) override;
    /// Runs the sweep and the shots of a burst.
    void update(float dt) override;
    /// Starts a burst centred on the joint's current target angle.
    void onFire();
    /// One shot of the burst along the barrel.
    void fireShot();

    void setBulletTempl(GoTempl* templ) { m_bulletTempl = templ; }
    bool isBursting() const { return m_burstLeft > 0.0f; }

    CoGun* m_gun = nullptr;              ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start

    float m_sweepStart = 0.0f;  ///< aim at the fire event plus maxAngleOffset
    float m_sweepSpan = 0.0f;   ///< twice maxAngleOffset
    float m_burstLeft = 0.0f;   ///< share of the sweep still to run; bursting while above 0
    float m_shotTimer = 0.0f;   ///< seconds until the next shot

    StrongPtr<GoTempl> m_bulletTempl;  ///< "bulletTempl": each shot; required
    float m_fireVel;                   ///< "fireVel": launch speed; not-a-number until set
    float m_maxAngleOffset = 0.201f;   ///< "maxAngleOffset": half the sweep
    int m_shotsInBurst = 5;            ///< "shotsInBurst": sets the shot spacing
    float m_burstLength = 0.5f;        ///< "burstLength": seconds of the sweep

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoRapidRifle = CoTemplT<CoRapidRifle>;
