/*
 * Turns the gun's fire event into one launched shell. The start only prepares the target source
 * and the aiming; the work is done in the fire handler, which gets a muzzle, makes the projectile,
 * fills in its shell, starts it and then adds the effect. Each step that yields nothing ends the
 * shot there.
 */
#include "weapons/CoRifle.h"

#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoGun.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

CoRifle::MyDef::MyDef() {
    componentRef(&CoRifle::m_targetSource);
    componentRef(&CoRifle::m_gun);
    componentRef(&CoRifle::m_placement);
    componentRef(&CoRifle::m_teamOwned);
    componentRef(&CoRifle::m_body);
    property("fireEffectTempl", &CoRifle::setFireEffectTempl, effectKind());
    property("fireVel", &CoRifle::m_fireVel, kFinite);
    property("bulletTempl", &CoRifle::setBulletTempl, rifleBulletKind());
}

void CoRifle::start(int /*phase*/) {
    if (m_targetSource) m_targetSource->m_range = kRange;
    // The joint is checked again at each shot: a rifle without it could not aim.
    ProjectileLauncher::startAimed(*this, m_gun);
}

void CoRifle::onFire() {
    GameObject* owner = getOwner();
    const MuzzleFrame muzzle = m_launcher.readyMuzzle(*this, m_bulletTempl.get(), m_gun);
    if (!muzzle.barrel) return;
    StrongPtr<GameObject> projectile =
        m_launcher.makeProjectile(*this, muzzle, m_bulletTempl.get(), rifleBulletKind(), m_fireVel);
    if (!projectile) return;
    // Used without a null check: the template is held to the rifle bullet kind, which has to carry
    // a shell.
    CoCannonShell* shell = projectile->co<CoCannonShell>();
    shell->m_shooter = owner;
    shell->m_maxDamage = oneShotDamage(*m_gun);
    // Started only after shooter and damage are set, so the shell never runs with its template's
    // values.
    projectile->start();
    m_launcher.startMuzzleEffect(*this, muzzle, m_fireEffectTempl.get());
}
