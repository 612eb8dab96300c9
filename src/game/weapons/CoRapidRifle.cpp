#include "weapons/CoRapidRifle.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

#include <cmath>
#include <limits>

CoRapidRifle::MyDef::MyDef() {
    componentRef(&CoRapidRifle::m_gun);
    componentRef(&CoRapidRifle::m_teamOwned);
    componentRef(&CoRapidRifle::m_body);
    property("bulletTempl", &CoRapidRifle::setBulletTempl, shotKind());
    property("fireVel", &CoRapidRifle::m_fireVel, kFinite);
    property("maxAngleOffset", &CoRapidRifle::m_maxAngleOffset, kFinite);
    property("shotsInBurst", &CoRapidRifle::m_shotsInBurst);
    property("burstLength", &CoRapidRifle::m_burstLength, kPositive);
}

CoRapidRifle::CoRapidRifle() : m_fireVel(std::numeric_limits<float>::quiet_NaN()) {}

void CoRapidRifle::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (std::isnan(m_fireVel)) {
        logLine("error", formatMessage("rapidRifle on %s has no fireVel: it launches at %g", templPathOf(owner).c_str(),
                                       double(kDefaultFireVel))
                             .c_str());
        m_fireVel = kDefaultFireVel;
    }
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoRapidRifle::onFire);
    // Only pointed: the joint's drive stays as its template made it. Up and
    // forward on either side: a mirrored rifle's joint takes the mirror image.
    if (CoRevoluteJoint* joint = aimJointOf(owner))
        joint->setTargetAngle(isMirroredWeapon(owner) ? -kRestAngle : kRestAngle);
    m_burstLeft = 0.0f;
    addThinker(1.0f);
}

void CoRapidRifle::onFire() {
    CoRevoluteJoint* joint = aimJointOf(getOwner());
    if (!joint) return m_launcher.reportOnce(*this, "\"joint\" child with a revoluteJoint");
    m_sweepStart = joint->m_targetAngle + m_maxAngleOffset;
    m_sweepSpan = 2.0f * m_maxAngleOffset;
    m_burstLeft = 1.0f;
    m_shotTimer = 0.0f;
}

void CoRapidRifle::update(float dt) {
    if (!(m_burstLeft > 0.0f)) return;
    m_burstLeft -= dt / m_burstLength;
    // After the target sources: the sweep overrides their aim while it runs.
    if (CoRevoluteJoint* joint = aimJointOf(getOwner()))
        joint->setTargetAngle(m_sweepStart - m_burstLeft * m_sweepSpan);
    m_shotTimer -= dt;
    if (m_shotTimer < 0.0f) {
        fireShot();
        // The full spacing, not added to what is left: rounded up to updates.
        // A burst of one shot never fires a second.
        m_shotTimer =
            m_shotsInBurst > 1 ? m_burstLength / float(m_shotsInBurst - 1) : std::numeric_limits<float>::infinity();
    }
}

void CoRapidRifle::fireShot() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return m_launcher.reportOnce(*this, "bulletTempl");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return m_launcher.reportOnce(*this, "\"barrel\" child with a \"fireSpot\" child");
    StrongPtr<GameObject> projectile =
        m_launcher.makeProjectile(*this, muzzle, m_bulletTempl.get(), shotKind(), m_fireVel);
    if (projectile) projectile->start();
}
