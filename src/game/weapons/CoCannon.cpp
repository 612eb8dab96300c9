#include "weapons/CoCannon.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileWeapon.h"

CoCannon::MyDef::MyDef() {
    componentRef(&CoCannon::m_gun);
    componentRef(&CoCannon::m_lobTargetSource);
    componentRef(&CoCannon::m_placement);
    componentRef(&CoCannon::m_body);
    componentRef(&CoCannon::m_teamOwned);
    property("bulletTempl", &CoCannon::setBulletTempl);
    property("fireEffectTempl", &CoCannon::setFireEffectTempl);
    property("fireVel", &CoCannon::m_fireVel, kFinite);
}

void CoCannon::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoCannon::onFire);
    if (m_lobTargetSource) m_lobTargetSource->m_shotSpeed = m_fireVel;
    setUpAimingJoint(owner);
}

void CoCannon::reportOnce(const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine(
        "error",
        formatMessage("cannon on %s has no %s: it does not shoot", templPathOf(getOwner()).c_str(), missing).c_str());
}

void CoCannon::onFire() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return reportOnce("bulletTempl");
    if (!m_gun) return reportOnce("gun");
    if (!aimJointOf(owner)) return reportOnce("\"joint\" child with a revoluteJoint");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return reportOnce("\"barrel\" child with a \"fireSpot\" child");
    StrongPtr<GameObject> shell = makeLobbedProjectile(owner, muzzle, m_bulletTempl.get(), m_fireVel);
    if (!shell) return;
    CoExplosive* explosive = shell->co<CoExplosive>();
    if (!explosive) {
        shell->kill();
        return;
    }
    explosive->m_maxDamage = oneShotDamage(*m_gun);
    setLobChaserShip(shell.get(), owner);
    shell->start();
    startMuzzleEffect(owner, muzzle, m_fireEffectTempl.get());
}
