/*
 * Applies a damped spring force between two attachment points. `physicsStep` builds the offset and
 * relative velocity, optionally reduces both to one axis, decides from the length whether the
 * spring acts, and applies opposite forces to the two bodies.
 */
#include "physics/CoSpring.h"

#include "core/EngError.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/CoBody.h"
#include "physics/JointLink.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

#include <cmath>

CoSpring::MyDef::MyDef() {
    property("body0", &CoSpring::setBody0);
    property("body1", &CoSpring::setBody1);
    property("scale", &CoSpring::m_scale);
    property("localAttach0", &CoSpring::m_localAttach0);
    property("localAttach1", &CoSpring::m_localAttach1);
    property("resistCompress", &CoSpring::m_resistCompress);
    property("resistStretch", &CoSpring::m_resistStretch);
    property("targetLength", &CoSpring::m_targetLength);
    property("damping", &CoSpring::m_damping);
    property("axis", &CoSpring::m_axis);
}

void CoSpring::start(int) {
    // With either object missing the spring never joins the step and stays idle, without a report.
    if (!m_body0 || !m_body1) return;
    joinPhysicsStep(*this);
}

void CoSpring::onKill() {
    m_body0 = nullptr;
    m_body1 = nullptr;
}

namespace {

// Turns v by -angle (into the frame), or by angle (out of it) when `back`.
Vec2 turn(const Vec2& v, float angle, bool back) {
    const float c = std::cos(angle);
    const float s = back ? std::sin(angle) : -std::sin(angle);
    return Vec2(c * v.x() - s * v.y(), s * v.x() + c * v.y());
}

}  // namespace

void CoSpring::physicsStep() {
    CoBody* body0 = liveBodyOf(m_body0.get());
    CoBody* body1 = liveBodyOf(m_body1.get());
    if (!body0 || !body1 || !body0->m_placement || !body1->m_placement) return;
    const Mat3& m0 = body0->m_placement->getTransform();
    const Mat3& m1 = body1->m_placement->getTransform();
    const Vec2 p0 = m0.transformPoint(m_localAttach0);
    const Vec2 p1 = m1.transformPoint(m_localAttach1);
    Vec2 d = p1 - p0;
    Vec2 w = body1->getLinearVelocity() - body0->getLinearVelocity();
    if (m_axis >= 0) {
        // The axis belongs to a frame turned by the average of both angles. Offset and velocity
        // are turned into it, lose one component and are turned back: at mean 0 and axis 0, an
        // offset of (30, 40) becomes (30, 0), so the length compared below is 30, not 50.
        const float mean = (m0.getAngle() + m1.getAngle()) * 0.5f;
        d = turn(d, mean, false);
        w = turn(w, mean, false);
        if (m_axis == 0) {
            d.y() = 0.0f;
            w.y() = 0.0f;
        } else {
            d.x() = 0.0f;
            w.x() = 0.0f;
        }
        d = turn(d, mean, true);
        w = turn(w, mean, true);
    }
    const float len = d.length();
    // Damping is switched off together with the spring, also at exactly the target length.
    const bool acts = (len > m_targetLength && m_resistStretch) || (len < m_targetLength && m_resistCompress);
    if (!acts) return;
    // At zero length there is no direction: n stays zero and only damping can act.
    const Vec2 n = len > 0.0f ? d / len : d;
    // Positive pulls body0 towards body1: length 120, target 100 and scale 2 give 40. A shorter
    // length flips the sign and pushes them apart.
    const Vec2 f = n * ((len - m_targetLength) * m_scale) + w * m_damping;
    body0->getBody()->ApplyForce(toMetres(f), toMetres(p0), true);
    body1->getBody()->ApplyForce(toMetres(-f), toMetres(p1), true);
}
