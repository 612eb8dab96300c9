/*
 * Fires a canister that later splits, and loads it with all it needs for that. A shot checks the
 * muzzle and the sub-shell template first, then makes the canister, fills its split data, starts
 * it and shows the muzzle effect. A failed check or a canister that could not be made ends the
 * shot with no effect shown.
 */
#include "weapons/CoMirv.h"

#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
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

// The aim source gets the same m_fireVel that onFire launches with; were the two to differ, the
// solved arc would miss.
void CoMirv::start(int /*phase*/) { ProjectileLauncher::startLobbing(*this, m_gun, m_lobTargetSource, m_fireVel); }

void CoMirv::onFire() {
    const MuzzleFrame muzzle = m_launcher.readyMuzzle(*this, m_bulletTempl.get(), m_gun);
    if (!muzzle.barrel) return;
    // The sub-shells are made at the split, away from the gun: a template
    // that could not make them keeps the whole shot back, said as the gun's.
    if (m_subBulletTempl && m_numSubBullets > 0 &&
        !m_launcher.templDeclaresKind(*this, *m_subBulletTempl, mirvFragmentKind(), "sub-shell"))
        return;
    // The canister's own charge gets this whole amount, and the sub-shells divide the same amount
    // again: 600 with 6 sub-shells gives 100 each.
    const float damage = oneShotDamage(*m_gun);
    StrongPtr<GameObject> canister =
        m_launcher.makeLobbedCharge(*this, muzzle, m_bulletTempl.get(), mirvCanisterKind(), m_fireVel, damage);
    if (!canister) return;
    CoMirvCanister* split = canister->co<CoMirvCanister>();
    // Taken at the moment of firing, so a later change of target does not redirect this canister.
    split->m_target = m_lobTargetSource ? m_lobTargetSource->m_lastTarget : nullptr;
    split->m_numSubBullets = m_numSubBullets;
    split->m_subBulletTempl = m_subBulletTempl;
    // No sub-shells, no share to divide.
    split->m_subDamage = m_numSubBullets > 0 ? damage / float(m_numSubBullets) : 0.0f;
    // Started after its fields are set, because CoMirvCanister::start estimates the split time
    // from m_target.
    canister->start();
    m_launcher.startMuzzleEffect(*this, muzzle, m_fireEffectTempl.get());
}
