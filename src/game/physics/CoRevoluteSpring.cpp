/*
 * Pulls two objects back to their starting relative angle with equal and opposite torques. `start`
 * records that angle before it joins the physics step, and `physicsStep` takes angles from the
 * placements and spin from the bodies.
 */
#include "physics/CoRevoluteSpring.h"

#include "core/EngError.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/CoBody.h"
#include "physics/JointLink.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

CoRevoluteSpring::MyDef::MyDef() {
    property("springScale", &CoRevoluteSpring::m_springScale);
    property("dampScale", &CoRevoluteSpring::m_dampScale);
    property("body0", &CoRevoluteSpring::setBody0);
    property("body1", &CoRevoluteSpring::setBody1);
}

void CoRevoluteSpring::start(int) {
    if (!m_body0 || !m_body1) {
        engError("revoluteSpring needs body0 and body1: it never acts");
        return;
    }
    CoPlacement* p0 = m_body0->co<CoPlacement>();
    CoPlacement* p1 = m_body1->co<CoPlacement>();
    if (!p0 || !p1) return;  // reported by co
    // Stored unwrapped, because `physicsStep` wraps the error instead: a0 = -3, a1 = 3 and a rest
    // angle of 0 give 6, which becomes about -0.283, so the spring turns the short way.
    m_restAngle = p1->getTransform().getAngle() - p0->getTransform().getAngle();
    joinPhysicsStep(*this);
}

void CoRevoluteSpring::physicsStep() {
    CoBody* body0 = liveBodyOf(m_body0.get());
    CoBody* body1 = liveBodyOf(m_body1.get());
    if (!body0 || !body1 || !body0->m_placement || !body1->m_placement) return;
    const float a0 = body0->m_placement->getTransform().getAngle();
    const float a1 = body1->m_placement->getTransform().getAngle();
    // Single-precision constants a little below pi and 2 pi.
    float f = a1 - a0 - m_restAngle;
    while (f > 3.1415925f) f -= 6.283185f;
    while (f < -3.1415925f) f += 6.283185f;
    // The sign closes the error: with body1 0.2 radians ahead, a spring scale of 10 and no
    // relative spin, body0 gets +2 and body1 -2.
    const float torque = (body1->getAngularVelocity() - body0->getAngularVelocity()) * m_dampScale + f * m_springScale;
    // Box2D applies torques to dynamic bodies only, waking them.
    body0->getBody()->ApplyTorque(torque, true);
    body1->getBody()->ApplyTorque(-torque, true);
}
