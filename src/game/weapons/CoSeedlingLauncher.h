#pragma once
/// `CoSeedlingLauncher` (tag "seedlingLauncher"): the weapon of a catapult
/// gun piece that throws seedlings. While loaded, a display seedling from
/// "preFireSeedlingTempl" rides the arm's "attachPoint". In the aiming state
/// the launcher follows its gun manager's target, turns the barrel to face
/// its side and holds the loaded arm at rest. On the gun's fire event it
/// solves for the launch velocity that lobs a body from the top of the arm's
/// swing onto the target (a bisection on the power along (±1, −2), of at
/// most `kMaxPowerPasses` passes), swings the arm with its joint motor and,
/// when the arm is within two frames of the release angle, throws a
/// "seedlingTempl" seedling with that velocity. It
/// then holds the gun, waits "waitDelay" seconds and swings the arm back to
/// rest at "returnSpeed". The gun resumes, and the arm is loaded again, once
/// the seedling has come back or died in any other way; a launcher that is
/// killed or shot off its ship kills its seedling at once. Needs the children
/// "barrel" (with "attachPoint") and "joint", and a "gunManager" ancestor.
/// A seedling template whose seedling lacks a placement, body, teamOwned or
/// seedling, or a loaded one without a transformAttach or renderLayer, is
/// said once on "error" and never made again. Pixels, seconds, radians.
/// Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoBody;
class CoGun;
class CoPlacement;
class CoRevoluteJoint;
class CoTeamOwned;

class CoSeedlingLauncher : public ComponentT<CoSeedlingLauncher> {
public:
    static constexpr const char* className = "CoSeedlingLauncher";
    struct MyDef : ComponentDefT<CoSeedlingLauncher> {
        MyDef();
    };

    enum State { kAiming = 0, kSwinging = 1, kWaiting = 2 };

    /// The release angle's quarter turn, as the arm has always used it.
    static constexpr float kQuarterTurn = 1.5707963f;
    /// The narrowest bracket of the power search.
    static constexpr float kPowerTolerance = 0.01f;
    /// Passes of the power search at most: where floats are coarser than the
    /// tolerance (a "maxPower" above about 131072) the bracket stops narrowing.
    static constexpr int kMaxPowerPasses = 64;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;

    /// The gun's fire handler: solves the throw and starts the swing.
    void onFire();
    /// The thrown seedling is back (or gone): resumes the gun and loads the arm.
    void onSeedlingReturned();
    /// The launch point and velocity for the current target (see the class note).
    void computeLaunch(Vec2& launchPoint, Vec2& velocity);
    /// Loads the arm with a display seedling unless one is there.
    void ensurePreFireSeedling();

    void setSeedlingTempl(GoTempl* templ) { m_seedlingTempl = templ; }
    void setPreFireSeedlingTempl(GoTempl* templ) { m_preFireSeedlingTempl = templ; }

    CoGun* m_gun = nullptr;              ///< sibling, wired at start
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start
    StrongPtr<GameObject> m_target;      ///< the gun manager's target, refreshed while aiming
    StrongPtr<GameObject> m_gunManagerObject;
    float m_armLength = 0;  ///< barrel to attach point, measured at each fire
    StrongPtr<GoTempl> m_seedlingTempl;
    StrongPtr<GoTempl> m_preFireSeedlingTempl;
    StrongPtr<GameObject> m_preFireSeedling;
    float m_maxPower = 1700.0f;
    Vec2 m_defaultLaunchDir = Vec2(1.0f, -2.0f);  ///< read and kept; the throw is always along (±1, −2)
    int m_state = kAiming;
    float m_waitDelay = 0.5f;
    float m_returnSpeed = 3.1415925f;
    float m_waitTimer = 0;
    Vec2 m_launchVel;
    /// The seedling in flight; weak, since the seedling holds the launcher.
    WeakPtr<GameObject> m_seedling;
    /// Between a throw and the seedling's return: the gun is held.
    bool m_awaitingSeedling = false;

private:
    void aim();
    void swing(float dt);
    void wait(float dt);
    void release();
    void enterWait();
    /// The arm's pivot joint, or null.
    CoRevoluteJoint* armJoint() const;
    /// θ: the launcher object's own rotation.
    float ownAngle() const;
    /// Kills the seedling in flight, if any.
    void killSeedling();
    bool onSeedlingKilled();
    void onPieceDisconnected();
    /// Says once on "error" what the launcher lacks; false when it lacks it.
    bool require(bool present, const char* what);

    bool m_reported = false;
};
using CoTemplCoSeedlingLauncher = CoTemplT<CoSeedlingLauncher>;
