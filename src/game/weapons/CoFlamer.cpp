#include "weapons/CoFlamer.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileWeapon.h"

CoFlamer::MyDef::MyDef() {
    componentRef(&CoFlamer::m_gun);
    componentRef(&CoFlamer::m_placement);
    componentRef(&CoFlamer::m_teamOwned);
    componentRef(&CoFlamer::m_body);
    componentRef(&CoFlamer::m_lobTargetSource);
    property("bulletTempl", &CoFlamer::setBulletTempl);
    property("totalBurstTime", &CoFlamer::m_totalBurstTime, kNonNegative);
    property("bulletsInBurst", &CoFlamer::m_bulletsInBurst);
    property("fireVel", &CoFlamer::m_fireVel, kFinite);
}

void CoFlamer::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (m_lobTargetSource) m_lobTargetSource->m_shotSpeed = m_fireVel;
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoFlamer::onFire);
    setUpAimingJoint(owner);
    addThinker(2.0f);
}

void CoFlamer::reportOnce(const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine(
        "error",
        formatMessage("flamer on %s has no %s: it does not shoot", templPathOf(getOwner()).c_str(), missing).c_str());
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

void CoFlamer::setJointSpeed(float speed) {
    if (CoRevoluteJoint* joint = aimJointOf(getOwner())) joint->m_maxTargetAngleSpeed = speed;
}

void CoFlamer::onFire() {
    playBarrel("fire", true);
    m_flameTimer = 0.0f;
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
    m_flamesLeft -= 1;
    if (m_flamesLeft == 0) {
        playBarrel("idle", false);
        setJointSpeed(0.0f);
        return;
    }
    m_flameTimer = m_totalBurstTime / float(m_bulletsInBurst);
}

void CoFlamer::fireFlame() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return reportOnce("bulletTempl");
    if (!m_gun) return reportOnce("gun");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return reportOnce("\"barrel\" child with a \"fireSpot\" child");
    StrongPtr<GameObject> flame = makeLobbedProjectile(owner, muzzle, m_bulletTempl.get(), m_fireVel);
    if (!flame) return;
    CoExplosive* explosive = flame->co<CoExplosive>();
    if (!explosive) {
        flame->kill();
        return;
    }
    explosive->m_maxDamage = oneShotDamage(*m_gun) / float(m_bulletsInBurst);
    setLobChaserShip(flame.get(), owner);
    flame->start();
}
