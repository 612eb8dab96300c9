/*
 * Steers a lobbed shot sideways and leaves its vertical velocity alone. Once the delay has run
 * out, `update` asks `currentTarget` for an object, passes positions and velocities to the pure
 * function `wantedChange`, and applies the clamped answer to the body. `m_gaveUp` ends the chase
 * for good when a needed component is absent, whereas a missing target is looked for again on the
 * next think.
 */
#include "weapons/CoLobChaser.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "physics/RequireSibling.h"
#include "physics/WoPhysical.h"
#include "weapons/CoGunManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The same priority as the projectiles it steers.
const float kPriority = 2.0f;

}  // namespace

CoLobChaser::MyDef::MyDef() {
    componentRef(&CoLobChaser::m_placement);
    componentRef(&CoLobChaser::m_body);
    property("chaseDelay", &CoLobChaser::m_chaseDelay);
    property("maxAccel", &CoLobChaser::m_maxAccel, kNonNegative);
    property("target", &CoLobChaser::m_target);
    property("ship", &CoLobChaser::m_ship);
}

void CoLobChaser::start(int /*phase*/) {
    if (!m_ship) return;  // a plain projectile
    if (!requireSibling(m_placement, "lobChaser", "placement") || !requireSibling(m_body, "lobChaser", "body")) return;
    addThinker(kPriority);
}

void CoLobChaser::onKill() {
    m_target = nullptr;
    m_ship = nullptr;
}

GameObject* CoLobChaser::currentTarget() {
    if (m_target && !m_target->isDead()) return m_target.get();
    m_target = nullptr;
    if (!m_ship || m_ship->isDead()) return nullptr;
    CoGunManager* manager = m_ship->co<CoGunManager>();  // reports a ship without one
    if (!manager) {
        m_gaveUp = true;
        return nullptr;
    }
    if (!manager->m_target) return nullptr;
    m_target = manager->m_target;
    // The manager may still name a dead object; it is dropped at the next call.
    return m_target->isDead() ? nullptr : m_target.get();
}

float CoLobChaser::wantedChange(const Vec2& p, const Vec2& v, const Vec2& q, const Vec2& w, float gravityY) {
    const float a = gravityY * 0.5f;
    // Without vertical gravity the heights meet at no one time: nothing to aim for.
    if (!(a != 0.0f) || !std::isfinite(a)) return 0.0f;
    const float b = v.y() - w.y();
    const float c = p.y() - q.y();
    const float dx = q.x() - p.x();
    const float dvx = w.x() - v.x();
    // The heights meet where a*t*t + b*t + c = 0. With gravity 200, a still target 200 higher and
    // a rise of 300 per second, a = 100, b = -300, c = 200 and d = 10000, so t1 = 2 and t2 = 1. If
    // dx = 100 and dvx = -80, the misses are 60 and 20: t2 wins and the change is 20 / 1 = 20.
    const float d = b * b - 4.0f * a * c;
    float t;
    if (d < 0.0f) {
        t = -b / (2.0f * a);  // the heights never meet: their closest approach
    } else {
        const float s = std::sqrt(d);
        const float t1 = (s - b) / (2.0f * a);
        const float t2 = (-b - s) / (2.0f * a);
        if (std::min(t1, t2) < 0.0f) {
            t = t2 > t1 ? t2 : t1;
        } else {
            // Both ahead: the one the shot, flying on unchanged, misses by less.
            t = std::fabs(dx + dvx * t2) <= std::fabs(dx + dvx * t1) ? t2 : t1;
        }
    }
    // Written so that NaN is refused as well, along with meetings in the past.
    if (!(t >= kMinMeetingTime)) return 0.0f;
    const float u = (dx + dvx * t) / t;
    return std::isfinite(u) ? u : 0.0f;
}

void CoLobChaser::update(float dt) {
    if (m_chaseDelay > 0.0f) {
        m_chaseDelay -= dt;
        return;
    }
    if (m_gaveUp) return;
    GameObject* target = currentTarget();
    if (!target) return;
    GameObject* spot = target->findChild("aimSpot");
    GameObject* aim = spot ? spot : target;
    CoPlacement* aimPlacement = aim->co<CoPlacement>();  // reports an aim object without one
    if (!aimPlacement) {
        m_gaveUp = true;
        return;
    }
    Env* env = getOwner()->getEnv();
    WoPhysical* physics = env ? WoPhysical::of(*env) : nullptr;
    if (!physics) return;

    const Vec2 p = m_placement->getTransform().getPosition();
    const Vec2 v = m_body->getLinearVelocity();
    const Vec2 q = aimPlacement->getTransform().getPosition();
    CoBody* carrier = aim->findAncestor<CoBody>();
    const Vec2 w = carrier ? carrier->getVelocityAtPoint(q) : Vec2(0, 0);
    const float u = wantedChange(p, v, q, w, physics->getGravity().y());
    // 400 x 0.02 s allows 8 per think, so a wanted 20 becomes 8. The floor of 0 keeps the two
    // bounds in order for `clamp`.
    const float limit = std::max(0.0f, m_maxAccel * dt);
    const float change = std::clamp(u, -limit, limit);
    m_body->setLinearVelocity(Vec2(v.x() + change, v.y()));
}
