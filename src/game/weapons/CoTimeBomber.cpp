/*
 * Fires lobbed bombs by passing its template, speed and siblings to the shared projectile
 * launcher, which is set up once in start and then used for each shot in onFire.
 */
#include "weapons/CoTimeBomber.h"

#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

CoTimeBomber::MyDef::MyDef() {
    componentRef(&CoTimeBomber::m_gun);
    componentRef(&CoTimeBomber::m_lobTargetSource);
    componentRef(&CoTimeBomber::m_placement);
    componentRef(&CoTimeBomber::m_body);
    componentRef(&CoTimeBomber::m_teamOwned);
    property("bulletTempl", &CoTimeBomber::setBulletTempl, chargeKind());
    property("fireEffectTempl", &CoTimeBomber::setFireEffectTempl, effectKind());
    property("fireVel", &CoTimeBomber::m_fireVel, kFinite);
}

void CoTimeBomber::start(int /*phase*/) {
    // The speed given here for aiming is the one onFire launches with; if the two differed, bombs
    // would miss the solved spot.
    ProjectileLauncher::startLobbing(*this, m_gun, m_lobTargetSource, m_fireVel);
}

void CoTimeBomber::onFire() {
    const MuzzleFrame muzzle = m_launcher.readyMuzzle(*this, m_bulletTempl.get(), m_gun);
    // A frame without a barrel means the shot cannot be made, so it is dropped before any bomb
    // exists.
    if (!muzzle.barrel) return;
    // The bomb's own filter group, no chaser's ship, no muzzle effect.
    StrongPtr<GameObject> bomb = m_launcher.makeLobbedCharge(*this, muzzle, m_bulletTempl.get(), chargeKind(),
                                                             m_fireVel, oneShotDamage(*m_gun), false);
    if (bomb) bomb->start();
}
