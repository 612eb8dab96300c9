#include "weapons/CoRifle.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoGun.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileWeapon.h"

CoRifle::MyDef::MyDef() {
    componentRef(&CoRifle::m_targetSource);
    componentRef(&CoRifle::m_gun);
    componentRef(&CoRifle::m_placement);
    componentRef(&CoRifle::m_teamOwned);
    componentRef(&CoRifle::m_body);
    property("fireEffectTempl", &CoRifle::setFireEffectTempl);
    property("fireVel", &CoRifle::m_fireVel, kFinite);
    property("bulletTempl", &CoRifle::setBulletTempl);
}

void CoRifle::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (m_targetSource) m_targetSource->m_range = kRange;
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoRifle::onFire);
    // Checked again at each shot: a rifle without its joint could not aim.
    setUpAimingJoint(owner);
}

void CoRifle::reportOnce(const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine(
        "error",
        formatMessage("rifle on %s has no %s: it does not shoot", templPathOf(getOwner()).c_str(), missing).c_str());
}

void CoRifle::onFire() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return reportOnce("bulletTempl");
    if (!m_gun) return reportOnce("gun");
    if (!aimJointOf(owner)) return reportOnce("\"joint\" child with a revoluteJoint");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return reportOnce("\"barrel\" child with a \"fireSpot\" child");
    StrongPtr<GameObject> projectile = makeProjectile(owner, muzzle, m_bulletTempl.get(), m_fireVel);
    if (!projectile) return;
    CoCannonShell* shell = projectile->co<CoCannonShell>();
    if (!shell) {
        projectile->kill();
        return;
    }
    shell->m_shooter = owner;
    // Both rates carry the same ice factor: ice slows the fire, not the shot.
    const float rate = m_gun->effectiveFireRate();
    shell->m_maxDamage = rate > 0.0f ? m_gun->effectiveDps() / rate : m_gun->m_dps / m_gun->m_fireRate;
    projectile->start();
    startMuzzleEffect(owner, muzzle, m_fireEffectTempl.get());
}
