/*
 * Hands the cannon's siblings and templates to the shared launcher, which sets up the lobbed aim
 * at start and builds a shell for each shot. A shot runs from muzzle to shell to start to effect,
 * and ends early if the muzzle or the shell comes back empty.
 */
#include "weapons/CoCannon.h"

#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

CoCannon::MyDef::MyDef() {
    componentRef(&CoCannon::m_gun);
    componentRef(&CoCannon::m_lobTargetSource);
    componentRef(&CoCannon::m_placement);
    componentRef(&CoCannon::m_body);
    componentRef(&CoCannon::m_teamOwned);
    property("bulletTempl", &CoCannon::setBulletTempl, chargeKind());
    property("fireEffectTempl", &CoCannon::setFireEffectTempl, effectKind());
    property("fireVel", &CoCannon::m_fireVel, kFinite);
}

// Aim and launch must share one speed, or shells would miss the spot aimed at.
void CoCannon::start(int /*phase*/) { ProjectileLauncher::startLobbing(*this, m_gun, m_lobTargetSource, m_fireVel); }

void CoCannon::onFire() {
    GameObject* owner = getOwner();
    const MuzzleFrame muzzle = m_launcher.readyMuzzle(*this, m_bulletTempl.get(), m_gun);
    if (!muzzle.barrel) return;
    StrongPtr<GameObject> shell =
        m_launcher.makeLobbedCharge(*this, muzzle, m_bulletTempl.get(), chargeKind(), m_fireVel, oneShotDamage(*m_gun));
    if (!shell) return;
    // Set before the shell starts, so its components can already rely on it then.
    setLobChaserShip(shell.get(), owner);
    shell->start();
    m_launcher.startMuzzleEffect(*this, muzzle, m_fireEffectTempl.get());
}
