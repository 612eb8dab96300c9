/*
 * Holds two bodies to a sliding axis through a Box2D prismatic joint that can be made more than
 * once. `start` resolves the two ends, builds the joint and hands `createJoint` to `m_link` as the
 * rebuild step. The current joint is kept in `m_link` and may be null, so `update` tests it on
 * each think. `jointDestroyed` clears that pointer, and `onKill` gives up the link before the body
 * references.
 */
#include "physics/CoPrismaticJoint.h"

#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"

#include <box2d/box2d.h>

#include <algorithm>

CoPrismaticJoint::MyDef::MyDef() {
    property("body0", &CoPrismaticJoint::setBody0);
    property("body1", &CoPrismaticJoint::setBody1);
    property("rotationOnly", &CoPrismaticJoint::m_rotationOnly);
    property("lowerLimit", &CoPrismaticJoint::m_lowerLimit);
    property("upperLimit", &CoPrismaticJoint::m_upperLimit);
    property("enableLimit", &CoPrismaticJoint::m_enableLimit);
    property("maxMotorForce", &CoPrismaticJoint::m_maxMotorForce);
    property("motorSpeed", &CoPrismaticJoint::m_motorSpeed);
    property("enableMotor", &CoPrismaticJoint::m_enableMotor);
    property("targetTranslation", &CoPrismaticJoint::m_targetTranslation);
    property("targetTranslationGain", &CoPrismaticJoint::m_targetTranslationGain);
    property("maxTargetTranslationSpeed", &CoPrismaticJoint::m_maxTargetTranslationSpeed);
    property("enableTargetTranslation", &CoPrismaticJoint::m_enableTargetTranslation);
    property("localAnchor0", &CoPrismaticJoint::setLocalAnchor0);
    property("localAnchor1", &CoPrismaticJoint::setLocalAnchor1);
    property("collideConnected", &CoPrismaticJoint::m_collideConnected);
    componentRef(&CoPrismaticJoint::m_placement);
    componentRef(&CoPrismaticJoint::m_body);
}

b2PrismaticJoint* CoPrismaticJoint::getJoint() const { return static_cast<b2PrismaticJoint*>(m_link.joint()); }

void CoPrismaticJoint::setLocalAnchor0(const Vec2& anchor) {
    m_localAnchor0 = anchor;
    m_anchorsGiven = true;
}

void CoPrismaticJoint::setLocalAnchor1(const Vec2& anchor) {
    m_localAnchor1 = anchor;
    m_anchorsGiven = true;
}

void CoPrismaticJoint::start(int) {
    if (!m_body0) return;
    CoBody* body0 = nullptr;
    CoBody* body1 = nullptr;
    if (!findJointEnds("prismaticJoint", m_body0.get(), m_body1.get(), body0, body1)) return;
    // Registered even if no joint gets made below; `update` then returns early.
    if (m_enableTargetTranslation) addThinker(0.0f);
    createJoint();
    // Nothing is cached before a move: the rebuild takes the placement of that time.
    m_link.link(getOwner(), *body0, *body1, nullptr, [this] { createJoint(); });
}

void CoPrismaticJoint::createJoint() {
    CoBody* body0 = liveBodyOf(m_body0.get());
    CoBody* body1 = liveBodyOf(m_body1.get());
    // Tested again on each rebuild, since both ends may by then share one Box2D body, which cannot
    // be jointed to itself.
    if (!body0 || !body1 || body0->getBody() == body1->getBody() || !m_placement) return;
    b2Body* a = body0->getBody();
    b2Body* b = body1->getBody();
    const Mat3& t = m_placement->getTransform();
    b2PrismaticJointDef def;
    // The axis is the transform's second column, (0, 1) when unrotated. `Initialize` also takes
    // the bodies' present relative angle as the reference; the anchors it derives are replaced
    // below.
    def.Initialize(a, b, toMetres(t.getPosition()), b2Vec2(t(0, 1), t(1, 1)));
    // Box2D 2.4 wants a unit axis; a zero one constrains only the relative rotation.
    if (m_rotationOnly) def.localAxisA.SetZero();
    def.userData.pointer = reinterpret_cast<uintptr_t>(getOwner());
    // One flag covers both anchors: setting just one makes the other use its stored value, not the
    // centre of mass.
    if (m_anchorsGiven) {
        def.localAnchorA = toMetres(m_localAnchor0);
        def.localAnchorB = toMetres(m_localAnchor1);
    } else {
        def.localAnchorA = a->GetLocalCenter();
        def.localAnchorB = b->GetLocalCenter();
    }
    def.enableLimit = m_enableLimit;
    def.lowerTranslation = m_lowerLimit * kMetresPerPixel;
    def.upperTranslation = m_upperLimit * kMetresPerPixel;
    def.enableMotor = m_enableMotor;
    def.maxMotorForce = m_maxMotorForce;
    def.motorSpeed = m_motorSpeed;
    def.collideConnected = m_collideConnected;
    m_link.setJoint(a->GetWorld()->CreateJoint(&def));
}

void CoPrismaticJoint::jointDestroyed(b2Joint* joint) {
    // The comparison keeps a late notice about an earlier joint from clearing its replacement.
    if (m_link.joint() == joint) m_link.setJoint(nullptr);
}

void CoPrismaticJoint::update(float) {
    b2PrismaticJoint* joint = getJoint();
    if (!joint) return;
    const float err = m_targetTranslation - joint->GetJointTranslation() * kPixelsPerMetre;
    // The error in pixels serves directly as pixels per second. With target 100, translation 40
    // and a limit of 20, the error 60 is clamped to 20; a limit of 0 holds the speed at 0.
    const float v = std::max(-m_maxTargetTranslationSpeed, std::min(err, m_maxTargetTranslationSpeed));
    joint->SetMotorSpeed(v * kMetresPerPixel);
}

void CoPrismaticJoint::onKill() {
    // Must come before the references are cleared, as both body components are looked up through
    // them.
    m_link.unlinkAndDestroy(bodyComponentOf(m_body0.get()), bodyComponentOf(m_body1.get()));
    // A joint under one of its own bodies would otherwise keep that body,
    // and so itself, alive for good.
    m_body0 = nullptr;
    m_body1 = nullptr;
}
