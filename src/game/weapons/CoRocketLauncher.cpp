/*
 * Makes a homing rocket for each fire event and hands it the launcher's gun manager as its source
 * of targets. The start must find that manager before the first shot, since the rocket gets the
 * stored object and not a target. A rocket is made at rest, then given its speed, filter group and
 * damage, and is started last.
 */
#include "weapons/CoRocketLauncher.h"

#include "core/Log.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoTargetChaser.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

#include <cmath>

CoRocketLauncher::MyDef::MyDef() {
    componentRef(&CoRocketLauncher::m_gun);
    componentRef(&CoRocketLauncher::m_placement);
    componentRef(&CoRocketLauncher::m_body);
    componentRef(&CoRocketLauncher::m_teamOwned);
    property("rocketTempl", &CoRocketLauncher::setRocketTempl, rocketKind());
}

CoRocketLauncher::CoRocketLauncher() { logLine("rocketLauncher", "create"); }

void CoRocketLauncher::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (CoRevoluteJoint* joint = aimJointOf(owner)) {
        joint->m_enableLimit = false;
        joint->setEnableMotor(true);
        // The template's servo angle is written for an unmirrored mount: a
        // mirrored launcher holds its barrel at the mirror image, not into its hull.
        if (isMirroredWeapon(owner)) joint->setTargetAngle(-joint->m_targetAngle);
    }
    // The owning object is stored, not the component; aiming looks the component up again, and
    // rockets take the object as their source.
    m_gunManagerObject = ownerOf(owner->findAncestor<CoGunManager>());
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoRocketLauncher::onFire);
}

void CoRocketLauncher::onKill() { m_target = nullptr; }

void CoRocketLauncher::update(float /*dt*/) { aim(); }

void CoRocketLauncher::aim() {
    if (!m_gunManagerObject || !m_placement) return;
    GameObject* target = m_gunManagerObject->co<CoGunManager>()->m_target.get();
    // Without a target the joint keeps its angle and the earlier target stays referenced.
    if (!target) return;
    m_target = target;
    const Mat3& own = m_placement->getTransform();
    const float lx = own.getPosition().x();
    const float tx = positionOf(target).x();
    GameObject* parent = getOwner()->getParent();
    CoPlacement* parentPlacement = parent ? parent->find<CoPlacement>() : nullptr;
    const float s1 = parentPlacement && parentPlacement->getTransform().isMirrored() ? -1.0f : 1.0f;
    // A target straight above or below counts as being on the right.
    const float s2 = tx - lx < 0.0f ? -1.0f : 1.0f;
    // Unmirrored, a target on the right gives atan2(-1, 1) = -45 degrees and one on the left -135.
    // Under a mirrored parent the left gives +45 and the right +135, the same directions written
    // in the mirrored frame.
    const float a = s1 * std::atan2(-1.0f, s1 * s2);
    if (CoRevoluteJoint* joint = aimJointOf(getOwner())) joint->setTargetAngle(a - rotationOf(own));
}

void CoRocketLauncher::onFire() {
    GameObject* owner = getOwner();
    if (!m_rocketTempl) return m_launcher.reportOnce(*this, "rocketTempl");
    // Checked because the damage of the shot is worked out from the gun further down.
    if (!m_gun) return m_launcher.reportOnce(*this, "gun");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return m_launcher.reportOnce(*this, "\"barrel\" child with a \"fireSpot\" child");
    const Mat3 spot = muzzle.fireSpot->co<CoPlacement>()->getTransform();
    // Launched at speed 0, because the real speed is read from the chaser, which exists only once
    // the rocket is made.
    StrongPtr<GameObject> rocket = m_launcher.makeProjectile(*this, muzzle, m_rocketTempl.get(), rocketKind(), 0.0f);
    if (!rocket) return;
    CoTargetChaser* chaser = rocket->co<CoTargetChaser>();
    CoExplosive* explosive = rocket->co<CoExplosive>();
    chaser->m_source = m_gunManagerObject;
    CoBody* body = rocket->co<CoBody>();
    if (m_body) body->m_filterGroup2 = m_body->m_filterGroup2;
    // Along the fire spot's own x axis, at the chaser's speed: the launcher
    // adds nothing of its own, not even its ship's motion.
    body->setLinearVelocity(Vec2(spot(0, 0), spot(1, 0)) * chaser->m_maxSpeed);
    explosive->m_maxDamage = oneShotDamage(*m_gun);
    rocket->start();
}
