/*
 * Sets up a weapon's aiming joint and launches its projectiles through free functions that keep no
 * state between calls. `muzzleOf` supplies the barrel and fire spot, and the make functions need
 * both to be non-null. `makeProjectile` creates, places and launches the object;
 * `makeLobbedProjectile` then adjusts its speed and filter group. A shot that cannot be completed
 * comes back as null, and a finished one is returned without being started here.
 */
#include "weapons/ProjectileWeapon.h"

#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobChaser.h"
#include "weapons/GunAimFrame.h"

bool setUpAimingJoint(GameObject* weapon) {
    CoRevoluteJoint* joint = aimJointOf(weapon);
    if (!joint) return false;
    CoPlacement* placement = weapon->find<CoPlacement>();
    // Read before the joint is changed, because the sign of the rest angle depends on it: 0.05
    // when mirrored, -0.05 otherwise or without a placement.
    const bool mirrored = placement && placement->getTransform().isMirrored();
    joint->m_enableLimit = false;
    joint->setEnableMotor(true);
    joint->m_targetAngle = mirrored ? kAimRestAngle : -kAimRestAngle;
    joint->m_enableTargetAngle = true;
    joint->m_targetAngleGain = kAimGain;
    return true;
}

MuzzleFrame muzzleOf(GameObject* weapon) {
    MuzzleFrame muzzle;
    // A child killed in this frame stays findable until it is pruned.
    GameObject* barrel = weapon->findChild("barrel");
    if (barrel && barrel->isDead()) barrel = nullptr;
    GameObject* spot = barrel ? barrel->findChild("fireSpot") : nullptr;
    // A null barrel leaves `spot` null, so the first test ends the condition before `barrel` is
    // dereferenced.
    if (!spot || spot->isDead() || !barrel->find<CoPlacement>() || !spot->find<CoPlacement>()) return muzzle;
    muzzle.barrel = barrel;
    muzzle.fireSpot = spot;
    return muzzle;
}

namespace {

StrongPtr<GameObject> makeAtFireSpot(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ) {
    StrongPtr<GameObject> made = templ->instantiate(weapon->m_envDir.get(), nullptr, false, nullptr, true);
    if (!made) return made;
    CoPlacement* placement = made->co<CoPlacement>();
    if (!placement) return nullptr;
    placement->setTransform(muzzle.fireSpot->co<CoPlacement>()->getTransform());
    return made;
}

}  // namespace

StrongPtr<GameObject> makeProjectile(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ, float fireVel,
                                     bool setFilterGroup) {
    // Read before anything is made: a new object may not disturb the barrel.
    const Mat3 barrel = muzzle.barrel->co<CoPlacement>()->getTransform();
    StrongPtr<GameObject> projectile = makeAtFireSpot(weapon, muzzle, templ);
    if (!projectile) return projectile;
    CoBody* body = projectile->co<CoBody>();
    CoTeamOwned* team = projectile->co<CoTeamOwned>();
    // Both components are fetched before either is written, so an object lacking one is killed
    // instead of being returned half set up.
    if (!body || !team) {
        projectile->kill();
        return nullptr;
    }
    // The launch direction comes from the barrel, while the position came from the fire spot. An
    // axis of (0, 1) at `fireVel` 250 gives (0, 250); the axis length scales the speed.
    body->setLinearVelocity(Vec2(barrel(0, 0), barrel(1, 0)) * fireVel);
    const CoTeamOwned* weaponTeam = weapon->find<CoTeamOwned>();
    team->m_teamId = weaponTeam ? weaponTeam->m_teamId : findTeamId(weapon);
    // The weapon's `m_filterGroup` goes into the projectile's `m_filterGroup2`, leaving the
    // projectile's own first group alone.
    if (const CoBody* weaponBody = weapon->find<CoBody>(); weaponBody && setFilterGroup)
        body->m_filterGroup2 = weaponBody->m_filterGroup;
    return projectile;
}

void startMuzzleEffect(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ) {
    if (!templ) return;
    if (StrongPtr<GameObject> effect = makeAtFireSpot(weapon, muzzle, templ)) effect->start();
}

float oneShotDamage(const CoGun& gun) {
    const float rate = gun.effectiveFireRate();
    // A gun with effective dps 30 and rate 6 does 5 per shot. A rate of zero falls back to the
    // unmodified fields instead of dividing by it.
    return rate > 0.0f ? gun.effectiveDps() / rate : gun.m_dps / gun.m_fireRate;
}

StrongPtr<GameObject> makeLobbedProjectile(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ, float fireVel,
                                           bool setFilterGroup) {
    StrongPtr<GameObject> projectile = makeProjectile(weapon, muzzle, templ, fireVel, setFilterGroup);
    if (!projectile) return projectile;
    CoBody* body = projectile->co<CoBody>();
    // `setLinearVelocity` replaces the old value, so the launch speed is read back and the
    // weapon's motion added to it.
    body->setLinearVelocity(body->getLinearVelocity() + bodyVelocityOf(weapon));
    // Has to follow `makeProjectile`, which writes the same field from `m_filterGroup` and would
    // otherwise undo this choice.
    if (const CoBody* weaponBody = weapon->find<CoBody>(); weaponBody && setFilterGroup)
        body->m_filterGroup2 = weaponBody->m_filterGroup2;
    return projectile;
}

void setLobChaserShip(GameObject* projectile, GameObject* weapon) {
    // The ancestor walk is made for chasers alone; other lobbed shots skip it.
    if (CoLobChaser* chaser = projectile->find<CoLobChaser>())
        chaser->m_ship = weapon->findAncestorWithComponent(CoShip::typeName());
}
