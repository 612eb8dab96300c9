#include "physics/CoSurfaceWalker.h"

#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "physics/RequireSibling.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

CoSurfaceWalker::MyDef::MyDef() {
    property("targetWalkVel", &CoSurfaceWalker::m_targetWalkVel);
    property("enabled", &CoSurfaceWalker::m_enabled);
    // The airborne change is clamped to [-airAccel, +airAccel]: a negative bound has no meaning.
    property("airAccel", &CoSurfaceWalker::m_airAccel, kNonNegative);
    property("groundFriction", &CoSurfaceWalker::m_groundFriction, kNonNegative);
    property("onGround", &CoSurfaceWalker::m_onGround);
    componentRef(&CoSurfaceWalker::m_body);
}

void CoSurfaceWalker::start(int) {
    if (!requireSibling(m_body, "surfaceWalker", "body")) return;
    joinPhysicsStep(*this);
    m_onGround = false;
    m_body->setInertia(0.0f);
}

void CoSurfaceWalker::physicsStep() {
    b2Body* body = m_body->getBody();
    if (!m_enabled || !body) return;
    if (m_targetWalkVel != 0.0f) body->SetAwake(true);

    m_onGround = false;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        if (!contact->IsTouching()) continue;
        if (contact->GetManifold()->pointCount == 0) continue;  // not solid: no normal to judge by
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        // The normal points from A's body to B's; turn it to point into the walker.
        const b2Vec2 u = contact->GetFixtureA()->GetBody() == body ? -manifold.normal : manifold.normal;
        if (u.y <= -0.7f) {
            // One sign serves both sides: the solver's tangent (n.y, -n.x) flips with n.
            contact->SetTangentSpeed(-(m_targetWalkVel * kMetresPerPixel));
            contact->SetFriction(m_groundFriction);
            m_onGround = true;
        } else {
            contact->SetFriction(0.0f);
        }
    }
    if (m_onGround || body->GetType() == b2_staticBody) return;

    // Airborne: steer the horizontal speed by a bounded amount.
    b2Vec2 v = body->GetLinearVelocity();
    const float vx = v.x * kPixelsPerMetre;
    const float change = std::clamp(m_targetWalkVel - vx, -m_airAccel, m_airAccel);
    v.x = (vx + change) * kMetresPerPixel;
    body->SetLinearVelocity(v);  // wakes the body when v is not zero
}

void CoSurfaceWalker::jump(float height) {
    b2Body* body = m_body ? m_body->getBody() : nullptr;
    if (!body) return;
    const float rise = 2.0f * body->GetWorld()->GetGravity().y * height * kMetresPerPixel;
    b2Vec2 v = body->GetLinearVelocity();
    v.y = rise > 0.0f ? -std::sqrt(rise) : 0.0f;
    body->SetLinearVelocity(v);
}
