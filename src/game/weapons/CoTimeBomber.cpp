#include "weapons/CoTimeBomber.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileWeapon.h"

CoTimeBomber::MyDef::MyDef() {
    componentRef(&CoTimeBomber::m_gun);
    componentRef(&CoTimeBomber::m_lobTargetSource);
    componentRef(&CoTimeBomber::m_placement);
    componentRef(&CoTimeBomber::m_body);
    componentRef(&CoTimeBomber::m_teamOwned);
    property("bulletTempl", &CoTimeBomber::setBulletTempl);
    property("fireEffectTempl", &CoTimeBomber::setFireEffectTempl);
    property("fireVel", &CoTimeBomber::m_fireVel, kFinite);
}

void CoTimeBomber::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoTimeBomber::onFire);
    if (m_lobTargetSource) m_lobTargetSource->m_shotSpeed = m_fireVel;
    setUpAimingJoint(owner);
}

void CoTimeBomber::reportOnce(const char* missing) {
    if (m_reported) return;
    m_reported = true;
    logLine("error",
            formatMessage("timeBomber on %s has no %s: it does not shoot", templPathOf(getOwner()).c_str(), missing)
                .c_str());
}

void CoTimeBomber::onFire() {
    GameObject* owner = getOwner();
    if (!m_bulletTempl) return reportOnce("bulletTempl");
    if (!m_gun) return reportOnce("gun");
    if (!aimJointOf(owner)) return reportOnce("\"joint\" child with a revoluteJoint");
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.barrel) return reportOnce("\"barrel\" child with a \"fireSpot\" child");
    // The bomb's own filter group, no chaser's ship, no muzzle effect.
    StrongPtr<GameObject> bomb = makeProjectile(owner, muzzle, m_bulletTempl.get(), m_fireVel, false);
    if (!bomb) return;
    CoExplosive* explosive = bomb->co<CoExplosive>();
    if (!explosive) {
        bomb->kill();
        return;
    }
    CoBody* body = bomb->co<CoBody>();
    body->setLinearVelocity(body->getLinearVelocity() + bodyVelocityOf(owner));
    explosive->m_maxDamage = oneShotDamage(*m_gun);
    bomb->start();
}
