#include "physics/CoDistanceJoint.h"

#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"

#include <box2d/box2d.h>

#include <cfloat>

CoDistanceJoint::MyDef::MyDef() {
    property("body0", &CoDistanceJoint::setBody0);
    property("body1", &CoDistanceJoint::setBody1);
    property("frequency", &CoDistanceJoint::m_frequency);
    property("damping", &CoDistanceJoint::m_damping);
    componentRef(&CoDistanceJoint::m_placement);
    componentRef(&CoDistanceJoint::m_body);
}

void CoDistanceJoint::start(int) {
    if (!m_body0 || !m_body1) return;
    CoBody* body0 = nullptr;
    CoBody* body1 = nullptr;
    if (!findJointEnds("distanceJoint", m_body0.get(), m_body1.get(), body0, body1)) return;
    b2Body* a = body0->getBody();
    b2Body* b = body1->getBody();
    if (a == b) return;  // welded onto one body already: nothing to join
    const b2Vec2 anchor = toMetres(positionOf(getOwner()));
    b2DistanceJointDef def;
    def.Initialize(a, b, anchor, anchor);
    if (m_frequency > 0.0f) {
        // Box2D 2.1 took frequency and damping ratio; 2.4 takes stiffness and
        // damping, converted here from the bodies' masses at creation. The
        // spring needs room to stretch: a 2.1 joint had no maximum length.
        b2LinearStiffness(def.stiffness, def.damping, m_frequency, m_damping, a, b);
        def.maxLength = FLT_MAX;
    }
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(getOwner());
    b2World* world = a->GetWorld();
    // Box2D destroys the joint with either body; we must hear of it.
    watchJointDestruction(*world);
    m_joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));
}

void CoDistanceJoint::jointDestroyed(b2Joint* joint) {
    if (joint == m_joint) m_joint = nullptr;
}

void CoDistanceJoint::onKill() {
    if (!m_joint) return;
    CoBody* body0 = bodyComponentOf(m_body0.get());
    CoBody* body1 = bodyComponentOf(m_body1.get());
    if (body0 && body0->getBody() && body1 && body1->getBody()) m_joint->GetBodyA()->GetWorld()->DestroyJoint(m_joint);
    m_joint = nullptr;
}
