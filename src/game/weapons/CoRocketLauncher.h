#pragma once
/// `CoRocketLauncher` (tag "rocketLauncher"): the weapon of a rocket gun
/// piece. On each shot of its gun it makes one "rocketTempl" rocket at the
/// barrel's fire spot with the spot's full transform and launches it along
/// the spot's own x axis (not the barrel's) at the maxSpeed of the rocket's
/// target chaser, which it points at its ship's gun manager, so the rocket
/// homes on whatever that ship aims at while it flies. The rocket gets the
/// launcher's team, its body's filterGroup2 and one shot's damage in its
/// "explosive". It uses no target source: its start frees the joint's
/// limits and switches its motor on, and on a mirrored launcher negates the
/// joint's target angle (the template's, written for an unmirrored mount), so
/// the barrel stands as the mirror image; nothing more, and its aiming routine
/// is not run (`aim`, kept for a launcher that wants it). Every launcher
/// made writes "create" on channel "rocketLauncher".
///
/// A launcher with no gun manager above it gives its rockets no source; the
/// chaser reports that and the rocket flies straight. Pixels, seconds.
/// Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"
#include "weapons/ProjectileLauncher.h"

class CoBody;
class CoGun;
class CoPlacement;
class CoTeamOwned;

class CoRocketLauncher : public ComponentT<CoRocketLauncher> {
public:
    static constexpr const char* className = "CoRocketLauncher";
    struct MyDef : ComponentDefT<CoRocketLauncher> {
        MyDef();
    };

    CoRocketLauncher();

    /// Frees the joint, finds the gun manager and listens to the gun.
    void start(int phase) override;
    /// The aiming routine; no thinker is registered for it.
    void update(float dt) override;
    /// Lets go of the last target.
    void onKill() override;
    /// One rocket.
    void onFire();
    /// Points the joint 45 degrees above the horizontal toward the side of
    /// the gun manager's target.
    void aim();

    void setRocketTempl(GoTempl* templ) { m_rocketTempl = templ; }

    CoGun* m_gun = nullptr;              ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;  ///< sibling, wired at start

    StrongPtr<GoTempl> m_rocketTempl;          ///< "rocketTempl": the rocket; required
    GameObject* m_gunManagerObject = nullptr;  ///< itself or its nearest ancestor with a gunManager; not owning
    StrongPtr<GameObject> m_target;            ///< the last target the aiming routine saw

private:
    ProjectileLauncher m_launcher;  ///< says once per gun why its shots are skipped
};
using CoTemplCoRocketLauncher = CoTemplT<CoRocketLauncher>;
