#include "weapons/CoMirv.h"

#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoMirvCanister.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

CoMirv::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoMirv::m_gun);
    componentRef(&CoMirv::m_lobTargetSource);
    componentRef(&CoMirv::m_placement);
    componentRef(&CoMirv::m_body);
    componentRef(&CoMirv::m_teamOwned);
    property("bulletTempl", &CoMirv::setBulletTempl, mirvCanisterKind());
    property("subBulletTempl", &CoMirv::setSubBulletTempl, mirvFragmentKind());
    property("numSubBullets", &CoMirv::m_numSubBullets);
    property("fireEffectTempl", &CoMirv::setFireEffectTempl, effectKind());
    property("fireVel", &CoMirv::m_fireVel, kFinite);
}

void CoMirv::start(int /*phase*/) { ProjectileLauncher::startLobbing(*this, m_gun, m_lobTargetSource, m_fireVel); }

void CoMirv::onFire() {
    GameObject* owner = getOwner();
    const MuzzleFrame muzzle = m_launcher.readyMuzzle(*this, m_bulletTempl.get(), m_gun);
    if (!muzzle.barrel) return;
    const float damage = oneShotDamage(*m_gun);
    StrongPtr<GameObject> canister = makeLobbedCharge(owner, muzzle, m_bulletTempl.get(), m_fireVel, damage);
    if (!canister) return;
    CoMirvCanister* split = canister->co<CoMirvCanister>();
    if (!split) {
        canister->kill();
        return;
    }
    split->m_target = m_lobTargetSource ? m_lobTargetSource->m_lastTarget : nullptr;
    split->m_numSubBullets = m_numSubBullets;
    split->m_subBulletTempl = m_subBulletTempl;
    // No sub-shells, no share to divide.
    split->m_subDamage = m_numSubBullets > 0 ? damage / float(m_numSubBullets) : 0.0f;
    canister->start();
    startMuzzleEffect(owner, muzzle, m_fireEffectTempl.get());
}
