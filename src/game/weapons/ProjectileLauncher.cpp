#include "weapons/ProjectileLauncher.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "weapons/CoExplosive.h"
#include "weapons/GunAimFrame.h"

namespace {

// The first thing a shot lacks, or null when it can go; the muzzle is filled
// once the weapon has come that far.
const char* missingForShot(GameObject* weapon, const GoTempl* bulletTempl, const CoGun* gun, MuzzleFrame& muzzle) {
    if (!bulletTempl) return "bulletTempl";
    if (!gun) return "gun";
    if (!aimJointOf(weapon)) return "\"joint\" child with a revoluteJoint";
    muzzle = muzzleOf(weapon);
    if (!muzzle.barrel) return "\"barrel\" child with a \"fireSpot\" child";
    return nullptr;
}

}  // namespace

MuzzleFrame ProjectileLauncher::readyMuzzle(Component& weapon, const GoTempl* bulletTempl, const CoGun* gun) {
    MuzzleFrame muzzle;
    if (const char* missing = missingForShot(weapon.getOwner(), bulletTempl, gun, muzzle)) {
        reportOnce(weapon, missing);
        return MuzzleFrame();
    }
    return muzzle;
}

void ProjectileLauncher::reportOnce(Component& weapon, const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine("error", formatMessage("%s on %s has no %s: it does not shoot", weapon.getDef()->m_tagName.c_str(),
                                   templPathOf(weapon.getOwner()).c_str(), missing)
                         .c_str());
}

StrongPtr<GameObject> makeLobbedCharge(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ, float fireVel,
                                       float damage, bool setFilterGroup) {
    StrongPtr<GameObject> charge = makeLobbedProjectile(weapon, muzzle, templ, fireVel, setFilterGroup);
    if (!charge) return charge;
    CoExplosive* explosive = charge->co<CoExplosive>();
    if (!explosive) {
        charge->kill();
        return nullptr;
    }
    explosive->m_maxDamage = damage;
    return charge;
}
