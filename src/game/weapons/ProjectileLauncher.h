#pragma once
/// `ProjectileLauncher`: what the weapons of gun pieces share, so that each
/// states only its own launch: the start-up of the aiming joint, the launch
/// of one projectile from the barrel's fire spot, and the one report of why a
/// weapon does not shoot.
///
/// A gun piece is laid out as: the weapon's object with "placement", "body",
/// "teamOwned" and "gun"; its direct child "joint" with the "revoluteJoint"
/// that turns the barrel; its direct child "barrel" with a "placement" and,
/// under it, "fireSpot", where projectiles and muzzle effects appear.
///
/// A weapon component holds one launcher, which says once, on "error", why
/// the weapon's shots are skipped: "<tag> on <template path> has no <what>:
/// it does not shoot", one line per weapon however many shots it skips (<tag>
/// is the weapon's component tag). Its static helpers start a weapon on its
/// gun and aiming joint (rifle, cannon, time bomber, mirv, flamer);
/// `readyMuzzle` checks what a shot needs (rifle, cannon, time bomber, mirv);
/// `makeProjectile` and its lobbed forms make the shots, `makeLobbedCharge`
/// the charge of the lobbing weapons (cannon, time bomber, mirv, flamer).
/// What a shot or muzzle effect made from the weapon's template lacks is said
/// in the same one line. Pixels, pixels per second, radians, seconds.
/// Main thread only.

#include "core/RefCounted.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"

#include <string>

class Component;
class GameObject;
class GoTempl;
class PropertyKind;

/// The resting tilt of an aiming joint before the ship has a target; its sign
/// follows the weapon's mirroring.
constexpr float kAimRestAngle = 0.05f;
/// Motor speed per radian of aim error of an aiming joint.
constexpr float kAimGain = 30.0f;

/// Whether the weapon's placement is mirrored (it faces left). A joint's
/// target angle is Box2D's, so a rest angle written for an unmirrored weapon
/// is negated on a mirrored one to stand as its mirror image.
bool isMirroredWeapon(GameObject* weapon);

/// Turns the weapon's "joint" child into a servo the target source drives:
/// no limits, motor on, target angle -0.05 (+0.05 when the weapon's
/// placement is mirrored), target angle on, gain 30. Call it last in the
/// weapon's start, before the joint child starts. False without such a joint.
bool setUpAimingJoint(GameObject* weapon);

/// Where and how the weapon's barrel launches: the barrel's and the fire
/// spot's world transforms, read before anything is made.
struct MuzzleFrame {
    GameObject* barrel = nullptr;
    GameObject* fireSpot = nullptr;
};

/// The weapon's "barrel" and its "fireSpot", or nulls when one is missing.
MuzzleFrame muzzleOf(GameObject* weapon);

/// The damage of one shot of the gun: effectiveDps / effectiveFireRate, which
/// carry the same ice factor, so ice slows the fire but not the shot.
float oneShotDamage(const CoGun& gun);

/// A lobbed projectile with a "lobChaser" chases the target of the weapon's
/// ship: the nearest object from the weapon up that has a "ship". Nothing
/// happens to a projectile without one.
void setLobChaserShip(GameObject* projectile, GameObject* weapon);

class ProjectileLauncher {
public:
    /// The weapon's `onFire` on every shot of its gun (none without a gun),
    /// then the aiming joint set up (`setUpAimingJoint`). Call it last in the
    /// weapon's start.
    template <class W>
    static void startAimed(W& weapon, CoGun* gun) {
        GameObject* owner = weapon.getOwner();
        if (gun) gun->m_fireEvent->subscribe(owner, &weapon, &W::onFire);
        setUpAimingJoint(owner);
    }
    /// A lobbing weapon's start: the lob target source's shot speed set to
    /// the weapon's launch speed, then `startAimed`.
    template <class W>
    static void startLobbing(W& weapon, CoGun* gun, CoLobTargetSource* lobTargetSource, float fireVel) {
        if (lobTargetSource) lobTargetSource->m_shotSpeed = fireVel;
        startAimed(weapon, gun);
    }

    /// The weapon's muzzle when a shot can go: the weapon has its projectile
    /// template ("bulletTempl"), its gun, its aiming joint and a barrel with
    /// a fire spot. Otherwise a muzzle of nulls, and the first of those found
    /// missing said once.
    MuzzleFrame readyMuzzle(Component& weapon, const GoTempl* bulletTempl, const CoGun* gun);

    /// Says once per launcher why the weapon's shots are skipped: `missing`
    /// names what it lacks.
    void reportOnce(Component& weapon, const char* missing);

    // The shots and effects below are made from templates that the weapon's
    // properties name, which a player's saved ship may set to anything. Each
    // is checked against `kind`, the kind the naming property declares (a
    // muzzle effect against `effectKind`): what it lacks is said once per
    // launcher (with `reportOnce`'s), on "error", and the made object is
    // dropped (`madeObjectIsOfKind`). The weapon may then reach on it every
    // class its kind needs.

    /// An unstarted instance of `templ` in the weapon's directory with no
    /// parent, placed at the fire spot's full transform, moving at fireVel
    /// along the barrel's x axis, on the weapon's team and in its body's
    /// filter group (filterGroup2). Null when it could not be made or is not
    /// of `kind`, which needs a shot's classes (`shotKind`) at least. Without
    /// `setFilterGroup` the projectile keeps the filterGroup2 its template
    /// gives it.
    StrongPtr<GameObject> makeProjectile(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                         const PropertyKind& kind, float fireVel, bool setFilterGroup = true);
    /// A lobbed projectile: `makeProjectile`, plus the current velocity of
    /// the weapon's own body (so it inherits the ship's motion), and the
    /// weapon body's filterGroup2 as its filterGroup2. Without
    /// `setFilterGroup` the projectile keeps the filterGroup2 its template
    /// gives it.
    StrongPtr<GameObject> makeLobbedProjectile(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                               const PropertyKind& kind, float fireVel, bool setFilterGroup = true);
    /// One lobbed charge: `makeLobbedProjectile` (without `setFilterGroup`,
    /// the charge keeps its template's filterGroup2) whose "explosive"
    /// carries `damage`; `kind` needs a charge's classes (`chargeKind`) at
    /// least. Unstarted. Null, and nothing left alive, when it could not be
    /// made or is not of `kind`.
    StrongPtr<GameObject> makeLobbedCharge(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                           const PropertyKind& kind, float fireVel, float damage,
                                           bool setFilterGroup = true);
    /// Makes and starts a muzzle effect at the fire spot; nothing without a
    /// template, or when what it makes is not an effect (`effectKind`).
    void startMuzzleEffect(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ);
    /// Whether objects made later from `templ` for the weapon (a shot's
    /// parts, made away from the gun) would be of `kind`, the kind of the
    /// property that names `templ`; when not, said once as a made shot's
    /// lack is said.
    bool templDeclaresKind(Component& weapon, GoTempl& templ, const PropertyKind& kind, const char* role);

private:
    void reportLineOnce(const std::string& line);

    static constexpr const char* kSkippedShot = "it does not shoot";

    StrongPtr<GameObject> makeAtFireSpot(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                         const PropertyKind& kind, const char* role, const char* outcome);

    bool m_reported = false;
};
