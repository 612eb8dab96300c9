/*
 * Spreads one shot of the gun over several updates as a burst of flames. onFire only loads the
 * counters and update spends them, launching through fireFlame. m_flamesLeft above 0 means that a
 * burst is running; when it reaches 0, update puts the barrel and the aiming joint back.
 */
#include "weapons/CoFlamer.h"

#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

CoFlamer::MyDef::MyDef() {
    componentRef(&CoFlamer::m_gun);
    componentRef(&CoFlamer::m_placement);
    componentRef(&CoFlamer::m_teamOwned);
    componentRef(&CoFlamer::m_body);
    componentRef(&CoFlamer::m_lobTargetSource);
    property("bulletTempl", &CoFlamer::setBulletTempl, chargeKind());
    property("totalBurstTime", &CoFlamer::m_totalBurstTime, kNonNegative);
    property("bulletsInBurst", &CoFlamer::m_bulletsInBurst);
    property("fireVel", &CoFlamer::m_fireVel, kFinite);
}

void CoFlamer::start(int /*phase*/) {
    ProjectileLauncher::startLobbing(*this, m_gun, m_lobTargetSource, m_fireVel);
    addThinker(2.0f);
}

void CoFlamer::playBarrel(const char* name, bool loop) {
    GameObject* barrel = getOwner()->findChild("barrel");
    if (!barrel) return;
    // A barrel without its animator is reported by the lookup; the burst
    // goes on without the look.
    CoAnimator* animator = barrel->co<CoAnimator>();
    if (!animator) return;
    AnimPlayRequest request(name);
    if (loop) request.setLoop(true);
    animator->playAnim(request.params());
}

// A speed of 0 lifts the limit, which is how update ends the slow turning. A gun without an aiming
// joint is passed over.
void CoFlamer::setJointSpeed(float speed) {
    if (CoRevoluteJoint* joint = aimJointOf(getOwner())) joint->setMaxTargetAngleSpeed(speed);
}

void CoFlamer::onFire() {
    playBarrel("fire", true);
    m_flameTimer = 0.0f;
    // A shot during a running burst sets the count back to full and does not add to it: with 2 of
    // 5 flames left, 5 are to come again.
    m_flamesLeft = m_bulletsInBurst;
    setJointSpeed(kBurstTurnSpeed);
}

void CoFlamer::update(float dt) {
    if (m_flamesLeft <= 0) return;
    if (m_flameTimer > 0.0f) {
        m_flameTimer -= dt;
        return;
    }
    fireFlame();
    // A flame that fireFlame had to skip is counted too, so the burst still ends and the joint is
    // released.
    m_flamesLeft -= 1;
    if (m_flamesLeft == 0) {
        playBarrel("idle", false);
        setJointSpeed(0.0f);
        return;
    }
    // By default 0.8 / 5 = 0.16 s. With steps of 0.05 s four updates count that down to -0.04 and
    // the fifth fires, so flames leave 0.25 s apart; the remainder is not carried over.
    m_flameTimer = m_totalBurstTime / float(m_bulletsInBurst);
}

void CoFlamer::fireFlame() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return m_launcher.reportOnce(*this, "bulletTempl");
    if (!m_gun) return m_launcher.reportOnce(*this, "gun");
    // Read anew for each flame, so the flames follow a barrel that turns during the burst.
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return m_launcher.reportOnce(*this, "\"barrel\" child with a \"fireSpot\" child");
    // A shot worth 50 damage in a burst of 5 gives each flame 10.
    StrongPtr<GameObject> flame = m_launcher.makeLobbedCharge(
        *this, muzzle, m_bulletTempl.get(), chargeKind(), m_fireVel, oneShotDamage(*m_gun) / float(m_bulletsInBurst));
    if (!flame) return;
    setLobChaserShip(flame.get(), owner);
    flame->start();
}
