/*
 * Turns a gun's fire event into one lightning rod. `start` hands the setup to
 * `ProjectileLauncher`; on a shot `onFire` takes a muzzle and then a rod from `m_launcher`, and
 * stops if either is lacking. The rod is filled in before it starts.
 */
#include "weapons/CoLightningGun.h"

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

void CoLightningGun::onFire() {
    const MuzzleFrame muzzle = m_launcher.readyMuzzle(*this, m_bulletTempl.get(), m_gun);
    if (!muzzle.barrel) return;
    StrongPtr<GameObject> rod =
        m_launcher.makeProjectile(*this, muzzle, m_bulletTempl.get(), lightningRodKind(), m_fireVel);
    if (!rod) return;
    CoLightningRod* strike = rod->co<CoLightningRod>();
    // The rod keeps out of whatever the gun itself keeps out of.
    if (m_body) rod->co<CoBody>()->m_filterGroup2 = m_body->m_filterGroup2;
    strike->m_damage = oneShotDamage(*m_gun);
    // Started last, so the rod's components find the filter group and the damage already written.
    rod->start();
}
