#include "weapons/CoMirv.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoMirvCanister.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileWeapon.h"

CoMirv::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoMirv::m_gun);
    componentRef(&CoMirv::m_lobTargetSource);
    componentRef(&CoMirv::m_placement);
    componentRef(&CoMirv::m_body);
    componentRef(&CoMirv::m_teamOwned);
    property("bulletTempl", &CoMirv::setBulletTempl);
    property("subBulletTempl", &CoMirv::setSubBulletTempl);
    property("numSubBullets", &CoMirv::m_numSubBullets);
    property("fireEffectTempl", &CoMirv::setFireEffectTempl);
    property("fireVel", &CoMirv::m_fireVel, kFinite);
}

void CoMirv::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoMirv::onFire);
    if (m_lobTargetSource) m_lobTargetSource->m_shotSpeed = m_fireVel;
    setUpAimingJoint(owner);
}

void CoMirv::reportOnce(const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine("error",
            formatMessage("mirv on %s has no %s: it does not shoot", templPathOf(getOwner()).c_str(), missing).c_str());
}

void CoMirv::onFire() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return reportOnce("bulletTempl");
    if (!m_gun) return reportOnce("gun");
    if (!aimJointOf(owner)) return reportOnce("\"joint\" child with a revoluteJoint");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return reportOnce("\"barrel\" child with a \"fireSpot\" child");
    StrongPtr<GameObject> canister = makeLobbedProjectile(owner, muzzle, m_bulletTempl.get(), m_fireVel);
    if (!canister) return;
    CoExplosive* explosive = canister->co<CoExplosive>();
    CoMirvCanister* split = canister->co<CoMirvCanister>();
    if (!explosive || !split) {
        canister->kill();
        return;
    }
    const float damage = oneShotDamage(*m_gun);
    explosive->m_maxDamage = damage;
    split->m_target = m_lobTargetSource ? m_lobTargetSource->m_lastTarget : nullptr;
    split->m_numSubBullets = m_numSubBullets;
    split->m_subBulletTempl = m_subBulletTempl;
    // No sub-shells, no share to divide.
    split->m_subDamage = m_numSubBullets > 0 ? damage / float(m_numSubBullets) : 0.0f;
    canister->start();
    startMuzzleEffect(owner, muzzle, m_fireEffectTempl.get());
}
