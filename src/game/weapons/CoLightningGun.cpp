#include "weapons/CoLightningGun.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoLightningRod.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

CoLightningGun::MyDef::MyDef() {
    componentRef(&CoLightningGun::m_gun);
    componentRef(&CoLightningGun::m_teamOwned);
    componentRef(&CoLightningGun::m_body);
    componentRef(&CoLightningGun::m_placement);
    property("fireVel", &CoLightningGun::m_fireVel, kFinite);
    property("bulletTempl", &CoLightningGun::setBulletTempl, lightningRodKind());
}

void CoLightningGun::start(int /*phase*/) { ProjectileLauncher::startAimed(*this, m_gun); }

void CoLightningGun::reportOnce(const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine("error",
            formatMessage("lightning gun on %s has no %s: it does not shoot", templPathOf(getOwner()).c_str(), missing)
                .c_str());
}

void CoLightningGun::onFire() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return reportOnce("bulletTempl");
    if (!m_gun) return reportOnce("gun");
    if (!aimJointOf(owner)) return reportOnce("\"joint\" child with a revoluteJoint");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return reportOnce("\"barrel\" child with a \"fireSpot\" child");
    StrongPtr<GameObject> rod = makeProjectile(owner, muzzle, m_bulletTempl.get(), m_fireVel);
    if (!rod) return;
    CoLightningRod* strike = rod->co<CoLightningRod>();
    if (!strike) {
        rod->kill();
        return;
    }
    // The rod keeps out of whatever the gun itself keeps out of.
    if (m_body) rod->co<CoBody>()->m_filterGroup2 = m_body->m_filterGroup2;
    strike->m_damage = oneShotDamage(*m_gun);
    rod->start();
}
