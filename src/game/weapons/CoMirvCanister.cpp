#include "weapons/CoMirvCanister.h"

#include "core/Random.h"
#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "object/MadeObjectCheck.h"
#include "physics/CoBody.h"
#include "physics/RequireSibling.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoExplosive.h"
#include "weapons/WeaponTemplKinds.h"

#include <cmath>

CoMirvCanister::MyDef::MyDef() {
    componentRef(&CoMirvCanister::m_body);
    componentRef(&CoMirvCanister::m_explosive);
}

void CoMirvCanister::onKill() { m_target = nullptr; }

float CoMirvCanister::targetX() { return m_target ? positionOf(m_target.get()).x() : 0.0f; }

void CoMirvCanister::start(int /*phase*/) {
    if (m_target && m_body) {
        const float vx = m_body->getLinearVelocity().x();
        // Without horizontal speed there is no time to estimate: the canister
        // keeps its default instead of dividing by zero.
        if (vx != 0.0f) m_splitTimer = (targetX() - positionOf(getOwner()).x()) / vx * kEstimateMargin;
    }
    addThinker(2.0f);
}

void CoMirvCanister::update(float dt) {
    if (m_splitTimer > 0.0f && std::fabs(positionOf(getOwner()).x() - targetX()) >= kSplitDistance) {
        m_splitTimer -= dt;
        return;
    }
    split();
}

void CoMirvCanister::split() {
    GameObject* owner = getOwner();
    if (owner->isDead()) return;
    ObjectKeepAlive keep(owner);
    const Vec2 at = positionOf(owner);
    if (requireSibling(m_explosive, "mirvCanister", "explosive")) m_explosive->explode();
    // The sub-shell template is the mirv's property, which a player's saved
    // ship may set to anything: what its shells lack is said once a split.
    bool said = false;
    for (int i = 0; i < m_numSubBullets && m_subBulletTempl; ++i) {
        StrongPtr<GameObject> shell =
            m_subBulletTempl->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
        if (!shell) continue;
        const float a = (float(gameRand()) / float(GAME_RAND_MAX) - 0.5f) * kFanSpan;
        const Vec2 d(-std::sin(a), std::cos(a));  // the world's +y turned by a
        if (!madeObjectIsOfKind(*shell, mirvFragmentKind(), *this, "sub-shell", "it is not fired", &said)) continue;
        CoPlacement* placement = shell->co<CoPlacement>();
        CoBody* body = shell->co<CoBody>();
        CoCannonShell* cannonShell = shell->co<CoCannonShell>();
        placement->setTransform(Mat3::translation(at + d * kSpawnOffset) * Mat3::rotation(std::atan2(d.y(), d.x())));
        body->setLinearVelocity(d * kSubShellSpeed);
        cannonShell->m_maxDamage = m_subDamage;
        shell->start();
    }
    owner->kill();
}
