#pragma once
/// What every projectile weapon does the same way: the start-up of its aiming
/// joint and the launch of one projectile from the barrel's fire spot.
///
/// A gun piece is laid out as: the weapon's object with "placement", "body",
/// "teamOwned" and "gun"; its direct child "joint" with the "revoluteJoint"
/// that turns the barrel; its direct child "barrel" with a "placement" and,
/// under it, "fireSpot", where projectiles and muzzle effects appear.
/// Pixels per second and radians. Main thread only.

#include "core/RefCounted.h"

class CoGun;
class GameObject;
class GoTempl;

/// The resting tilt of an aiming joint before the ship has a target; its sign
/// follows the weapon's mirroring.
constexpr float kAimRestAngle = 0.05f;
/// Motor speed per radian of aim error of an aiming joint.
constexpr float kAimGain = 30.0f;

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

/// An unstarted instance of `templ` in the weapon's directory with no parent,
/// placed at the fire spot's full transform, moving at fireVel along the
/// barrel's x axis, on the weapon's team and in its body's filter group
/// (filterGroup2). Null when it could not be made or lacks placement, body or
/// teamOwned (the lookup reports those). Without `setFilterGroup` the
/// projectile keeps the filterGroup2 its template gives it.
StrongPtr<GameObject> makeProjectile(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ, float fireVel,
                                     bool setFilterGroup = true);

/// Makes and starts a muzzle effect at the fire spot; nothing without a template.
void startMuzzleEffect(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ);

/// The damage of one shot of the gun: effectiveDps / effectiveFireRate, which
/// carry the same ice factor, so ice slows the fire but not the shot.
float oneShotDamage(const CoGun& gun);

/// A lobbed projectile: `makeProjectile`, plus the current velocity of the
/// weapon's own body (so it inherits the ship's motion), and the weapon
/// body's filterGroup2 as its filterGroup2. Without `setFilterGroup` the
/// projectile keeps the filterGroup2 its template gives it.
StrongPtr<GameObject> makeLobbedProjectile(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ, float fireVel,
                                           bool setFilterGroup = true);

/// A lobbed projectile with a "lobChaser" chases the target of the weapon's
/// ship: the nearest object from the weapon up that has a "ship". Nothing
/// happens to a projectile without one.
void setLobChaserShip(GameObject* projectile, GameObject* weapon);
