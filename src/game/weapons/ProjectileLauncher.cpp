/*
 * Builds the shots and muzzle effects of a weapon and puts at most one line in the log about what
 * it lacks. A weapon asks `readyMuzzle` first and passes the muzzle on, since the make functions
 * dereference it unchecked. Each form of shot builds on the one before: `makeAtFireSpot` places
 * the object, `makeProjectile` adds speed, team and filter group, `makeLobbedProjectile` the
 * weapon's own motion, and `makeLobbedCharge` the damage. All reports share `m_reported`, so a
 * muzzle effect's complaint also uses up the line a shot would have had.
 */
#include "weapons/ProjectileLauncher.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/MadeObjectCheck.h"
#include "object/PropertyKind.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoLobChaser.h"
#include "weapons/GunAimFrame.h"

#include <cassert>

namespace {

// Whether the kind needs a component of class C: what the launcher reaches
// on a made object must be in the kind it was checked against.
template <class C>
bool kindNeeds(const PropertyKind& kind) {
    for (ComponentName (*need)() : kind.m_needs)
        if (need() == C::typeKey()) return true;
    return false;
}

// The first thing a shot lacks, or null when it can go; the muzzle is filled
// once the weapon has come that far.
const char* missingForShot(GameObject* weapon, const GoTempl* bulletTempl, const CoGun* gun, MuzzleFrame& muzzle) {
    // The order of the tests decides which lack is named when there are several. The muzzle is
    // looked up last, so an earlier failure leaves it at nulls.
    if (!bulletTempl) return "bulletTempl";
    if (!gun) return "gun";
    if (!aimJointOf(weapon)) return "\"joint\" child with a revoluteJoint";
    muzzle = muzzleOf(weapon);
    // `muzzleOf` fills both pointers or neither, so this one test also covers the fire spot and a
    // missing placement on either child.
    if (!muzzle.barrel) return "\"barrel\" child with a \"fireSpot\" child";
    return nullptr;
}

}  // namespace

// A weapon without a placement counts as unmirrored, which gives it the rest angle -0.05.
bool isMirroredWeapon(GameObject* weapon) {
    CoPlacement* placement = weapon->find<CoPlacement>();
    return placement && placement->getTransform().isMirrored();
}

bool setUpAimingJoint(GameObject* weapon) {
    CoRevoluteJoint* joint = aimJointOf(weapon);
    if (!joint) return false;
    joint->m_enableLimit = false;
    joint->setEnableMotor(true);
    joint->setTargetAngle(isMirroredWeapon(weapon) ? kAimRestAngle : -kAimRestAngle);
    joint->setEnableTargetAngle(true);
    // The gain turns aim error into motor speed: an error of 0.1 radians asks for 0.1 * 30 = 3
    // radians per second.
    joint->setTargetAngleGain(kAimGain);
    return true;
}

MuzzleFrame muzzleOf(GameObject* weapon) {
    MuzzleFrame muzzle;
    // A child killed in this frame stays findable until it is pruned.
    GameObject* barrel = weapon->findChild("barrel");
    if (barrel && barrel->isDead()) barrel = nullptr;
    GameObject* spot = barrel ? barrel->findChild("fireSpot") : nullptr;
    // Nothing is written to the muzzle before all checks pass, so callers never see a barrel
    // without its fire spot.
    if (!spot || spot->isDead() || !barrel->find<CoPlacement>() || !spot->find<CoPlacement>()) return muzzle;
    muzzle.barrel = barrel;
    muzzle.fireSpot = spot;
    return muzzle;
}

float oneShotDamage(const CoGun& gun) {
    const float rate = gun.effectiveFireRate();
    // With `m_dps` 20 and `m_fireRate` 4 a shot does 5. Ice that halves both gives 10 / 2, again
    // 5. When the effective rate falls to zero the quotient would be undefined, so the plain
    // values give the same 20 / 4.
    return rate > 0.0f ? gun.effectiveDps() / rate : gun.m_dps / gun.m_fireRate;
}

void setLobChaserShip(GameObject* projectile, GameObject* weapon) {
    // `m_ship` takes the object that carries the ship component, not the component itself.
    if (CoLobChaser* chaser = projectile->find<CoLobChaser>()) chaser->m_ship = ownerOf(weapon->findAncestor<CoShip>());
}

MuzzleFrame ProjectileLauncher::readyMuzzle(Component& weapon, const GoTempl* bulletTempl, const CoGun* gun) {
    MuzzleFrame muzzle;
    if (const char* missing = missingForShot(weapon.getOwner(), bulletTempl, gun, muzzle)) {
        reportOnce(weapon, missing);
        return MuzzleFrame();
    }
    return muzzle;
}

void ProjectileLauncher::reportOnce(Component& weapon, const char* missing) {
    // Tested here as well as in `reportLineOnce`, so that a weapon that keeps failing does not
    // build the message again at each skipped shot.
    if (m_reported) return;
    reportLineOnce(formatMessage("%s on %s has no %s: it does not shoot", weapon.getDef()->m_tagName.c_str(),
                                 templPathOf(weapon.getOwner()).c_str(), missing));
}

void ProjectileLauncher::reportLineOnce(const std::string& line) {
    if (m_reported) return;
    m_reported = true;
    logLine("error", line.c_str());
}

// Checks the template's declarations without making an object. The answer does not depend on the
// report: it is still false when the launcher has already used up its line.
bool ProjectileLauncher::templDeclaresKind(Component& weapon, GoTempl& templ, const PropertyKind& kind,
                                           const char* role) {
    const char* missing = firstUndeclaredOfKind(templ, kind);
    if (missing) reportLineOnce(describeMadeWithout(weapon, role, templ.getPath(), missing, kSkippedShot));
    return !missing;
}

StrongPtr<GameObject> ProjectileLauncher::makeAtFireSpot(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                                         const PropertyKind& kind, const char* role,
                                                         const char* outcome) {
    // The `co` lookup on the made object below is not tested for null; it relies on the kind
    // requiring a placement. The assert catches a caller passing too weak a kind in debug builds.
    assert(kindNeeds<CoPlacement>(kind));
    StrongPtr<GameObject> made = templ->instantiate(weapon.getOwner()->m_envDir.get(), nullptr, false, nullptr, true);
    // The address of `m_reported` goes along so that this check and the launcher's own reports
    // count against the same single line.
    if (!made || !madeObjectIsOfKind(*made, kind, weapon, role, outcome, &m_reported)) return nullptr;
    made->co<CoPlacement>()->setTransform(muzzle.fireSpot->co<CoPlacement>()->getTransform());
    return made;
}

StrongPtr<GameObject> ProjectileLauncher::makeProjectile(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                                         const PropertyKind& kind, float fireVel, bool setFilterGroup) {
    assert(kindNeeds<CoBody>(kind) && kindNeeds<CoTeamOwned>(kind));
    GameObject* owner = weapon.getOwner();
    // Read before anything is made: a new object may not disturb the barrel.
    const Mat3 barrel = muzzle.barrel->co<CoPlacement>()->getTransform();
    StrongPtr<GameObject> projectile = makeAtFireSpot(weapon, muzzle, templ, kind, "shot", kSkippedShot);
    if (!projectile) return nullptr;
    CoBody* body = projectile->co<CoBody>();
    // The two matrix elements are the barrel's x axis and are not normalised. An axis of (1, 0) at
    // `fireVel` 300 gives (300, 0), a mirrored one of (-1, 0) gives (-300, 0), and a barrel scaled
    // by 2 would double the speed.
    body->setLinearVelocity(Vec2(barrel(0, 0), barrel(1, 0)) * fireVel);
    const CoTeamOwned* weaponTeam = owner->find<CoTeamOwned>();
    // The weapon's own team component wins; `findTeamId` is asked when it has none.
    projectile->co<CoTeamOwned>()->m_teamId = weaponTeam ? weaponTeam->m_teamId : findTeamId(owner);
    // The fields cross over on purpose of the rule for plain shots: the weapon's first group
    // becomes the projectile's second.
    if (const CoBody* weaponBody = owner->find<CoBody>(); weaponBody && setFilterGroup)
        body->m_filterGroup2 = weaponBody->m_filterGroup;
    return projectile;
}

StrongPtr<GameObject> ProjectileLauncher::makeLobbedProjectile(Component& weapon, const MuzzleFrame& muzzle,
                                                               GoTempl* templ, const PropertyKind& kind, float fireVel,
                                                               bool setFilterGroup) {
    StrongPtr<GameObject> projectile = makeProjectile(weapon, muzzle, templ, kind, fireVel, setFilterGroup);
    if (!projectile) return projectile;
    GameObject* owner = weapon.getOwner();
    CoBody* body = projectile->co<CoBody>();
    // Adds to the speed `makeProjectile` set, so it must come after it: (300, 0) from a weapon
    // moving at (40, -10) leaves at (340, -10). A weapon without a body adds nothing.
    body->setLinearVelocity(body->getLinearVelocity() + bodyVelocityOf(owner));
    // Replaces the group that `makeProjectile` just copied from `m_filterGroup`; a lobbed shot
    // takes the weapon's second group instead.
    if (const CoBody* weaponBody = owner->find<CoBody>(); weaponBody && setFilterGroup)
        body->m_filterGroup2 = weaponBody->m_filterGroup2;
    return projectile;
}

StrongPtr<GameObject> ProjectileLauncher::makeLobbedCharge(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ,
                                                           const PropertyKind& kind, float fireVel, float damage,
                                                           bool setFilterGroup) {
    assert(kindNeeds<CoExplosive>(kind));
    StrongPtr<GameObject> charge = makeLobbedProjectile(weapon, muzzle, templ, kind, fireVel, setFilterGroup);
    if (!charge) return nullptr;
    // Overrides whatever damage the template gave the explosive.
    charge->co<CoExplosive>()->m_maxDamage = damage;
    return charge;
}

void ProjectileLauncher::startMuzzleEffect(Component& weapon, const MuzzleFrame& muzzle, GoTempl* templ) {
    if (!templ) return;
    // The effect is not handed back to the caller, so it has to be started here, after it has been
    // placed.
    if (StrongPtr<GameObject> effect =
            makeAtFireSpot(weapon, muzzle, templ, effectKind(), "muzzle effect", "it shows none"))
        effect->start();
}
