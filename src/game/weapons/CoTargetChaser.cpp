/*
 * Steers a body by small velocity changes, one each think, towards a course that meets a moving
 * target. Once the delay has run out, update fetches the target afresh through the source's gun
 * manager and hands positions and velocities to steeringChange, which only computes; update alone
 * writes the body's velocity. When a link in that chain is missing the velocity is left as it is.
 */
#include "weapons/CoTargetChaser.h"

#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/RequireSibling.h"
#include "weapons/CoGunManager.h"

#include <cmath>

CoTargetChaser::MyDef::MyDef() {
    property("chaseDelay", &CoTargetChaser::m_chaseDelay);
    property("maxSpeed", &CoTargetChaser::m_maxSpeed, kNonNegative);
    property("maxAccel", &CoTargetChaser::m_maxAccel, kPositive);  // the search divides by it
    componentRef(&CoTargetChaser::m_placement);
    componentRef(&CoTargetChaser::m_body);
}

void CoTargetChaser::start(int) {
    if (!requireSibling(m_placement, "targetChaser", "placement") || !requireSibling(m_body, "targetChaser", "body"))
        return;
    addThinker(2.0f);
}

void CoTargetChaser::onKill() {
    m_source = nullptr;
    m_aim = nullptr;
}

void CoTargetChaser::reportOnce(const char* fault) {
    if (!m_reported) engError(formatMessage("targetChaser %s: it flies on unsteered", fault));
    m_reported = true;
}

void CoTargetChaser::update(float dt) {
    if (m_chaseDelay > 0.0f) {
        m_chaseDelay -= dt;
        return;
    }
    if (!m_source) return reportOnce("has no source object");
    auto* guns = m_source->find<CoGunManager>();
    if (!guns) return reportOnce("has a source object without a gunManager");
    GameObject* target = guns->m_target.get();
    if (!target) return;  // no target: coast

    GameObject* aimSpot = target->findChild("aimSpot");
    m_aim = aimSpot ? aimSpot : target;
    // The aim spot gives the position, but the velocity is that of the target's own body.
    auto* targetBody = target->find<CoBody>();
    auto* aimPlacement = m_aim->find<CoPlacement>();
    if (!targetBody || !aimPlacement) return reportOnce("has a target without a body or placement");

    const Vec2 v = m_body->getLinearVelocity();
    const Vec2 change = steeringChange(m_placement->getTransform().getPosition(), v,
                                       aimPlacement->getTransform().getPosition(), targetBody->getLinearVelocity(), dt);
    m_body->setLinearVelocity(v + change);
}

Vec2 CoTargetChaser::steeringChange(const Vec2& p, const Vec2& v, const Vec2& q, const Vec2& w, float dt) const {
    float lo = 0.0f;
    // The time a full reversal from top speed takes, the longest change expected: 2 x 1700 / 400 =
    // 8.5 s. A maximum speed of 0 makes it 0, and the chaser then never steers.
    float hi = 2.0f * m_maxSpeed / m_maxAccel;
    Vec2 change;
    if (!(dt < hi - lo)) return change;
    for (bool first = true;; first = false) {
        const float t = (lo + hi) * 0.5f;
        // With dt at or near 0 the halving runs out of float precision before
        // the interval shrinks below dt: stop once the midpoint no longer moves.
        if (!first && (t == lo || t == hi)) break;
        const Vec2 a = q + w * t;  // where the target will be at t
        Vec2 n = a - p;
        const float distance = n.length();
        // Exactly on the aim point n stays zero, so the desired velocity is zero and the chaser
        // brakes.
        if (distance > 0.0f) n = n * (1.0f / distance);
        const float across = n.x() * w.y() - n.y() * w.x();  // target speed across the line of sight
        const Vec2 k(-n.y(), n.x());
        const float along2 = m_maxSpeed * m_maxSpeed - across * across;
        // With a line of sight along x and a target crossing at 300, a top speed of 1700 leaves
        // about 1673 for closing in. A target crossing faster than the top speed leaves nothing,
        // and the course is purely sideways.
        const float along = along2 > 0.0f ? std::sqrt(along2) : 0.0f;
        // Matching the crossing speed keeps the line of sight from turning.
        const Vec2 desired = n * along + k * across;
        change = desired - v;
        const float size = change.length();
        // Compares t with the time the change would take at full acceleration; the search settles
        // where the two agree. The size is taken before the limit below cuts the change.
        if (t > size / m_maxAccel)
            hi = t;
        else
            lo = t;
        // At 400 and a dt of 0.02 a think may change the velocity by 8 at most; the direction is
        // kept.
        if (size > dt * m_maxAccel) change = change * (dt * m_maxAccel / size);
        if (!(std::fabs(hi - lo) > dt)) break;
    }
    return change;
}
