#include "physics/CoRevoluteJoint.h"

#include "core/EngError.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>

namespace {

// Resting servos in all worlds: a body's wake walks its joints only while there are some.
int g_restingServos = 0;

// Whether a float input changes, bit for bit: only then may the servo's speed change.
bool changes(float from, float to) { return std::memcmp(&from, &to, sizeof from) != 0; }

}  // namespace

CoRevoluteJoint::MyDef::MyDef() {
    property("body0", &CoRevoluteJoint::setBody0);
    property("body1", &CoRevoluteJoint::setBody1);
    property("lowerLimit", &CoRevoluteJoint::m_lowerLimit);
    property("upperLimit", &CoRevoluteJoint::m_upperLimit);
    property("enableLimit", &CoRevoluteJoint::m_enableLimit);
    property("maxMotorTorque", &CoRevoluteJoint::setMaxMotorTorque);
    property("motorSpeed", &CoRevoluteJoint::setMotorSpeed);
    property("enableMotor", &CoRevoluteJoint::setEnableMotor);
    property("targetAngle", &CoRevoluteJoint::setTargetAngle);
    property("targetAngleGain", &CoRevoluteJoint::setTargetAngleGain);
    property("maxTargetAngleSpeed", &CoRevoluteJoint::setMaxTargetAngleSpeed);
    property("enableTargetAngle", &CoRevoluteJoint::setEnableTargetAngle);
    property("noBrake", &CoRevoluteJoint::setNoBrake);
    componentRef(&CoRevoluteJoint::m_placement);
    componentRef(&CoRevoluteJoint::m_body);
}

CoRevoluteJoint::~CoRevoluteJoint() {
    if (m_resting) --g_restingServos;
}

b2RevoluteJoint* CoRevoluteJoint::getJoint() const { return static_cast<b2RevoluteJoint*>(m_link.joint()); }

bool CoRevoluteJoint::isRunning() const {
    GameObject* owner = getOwner();
    return owner && owner->getState() == GameObject::Started;
}

bool CoRevoluteJoint::isOwnerDead() const { return getOwner() && getOwner()->isDead(); }

float CoRevoluteJoint::mirrorSign() const {
    return m_placement && m_placement->getTransform().isMirrored() ? -1.0f : 1.0f;
}

void CoRevoluteJoint::start(int) {
    if (!m_body0 || !m_body1) return;
    CoBody* body0 = nullptr;
    CoBody* body1 = nullptr;
    if (!findJointEnds("revoluteJoint", m_body0.get(), m_body1.get(), body0, body1)) return;
    addThinker(1.0f);
    // Its mirroring turns the speed the servo gives.
    if (m_placement) m_placement->m_transformChangedEvent.subscribe(getOwner(), this, &CoRevoluteJoint::onWatchedStore);
    createJoint();
    m_link.link(
        getOwner(), *body0, *body1, [this] { cacheBeforeDestroy(); }, [this] { createJoint(); });
}

void CoRevoluteJoint::createJoint() {
    CoBody* body0 = liveBodyOf(m_body0.get());
    CoBody* body1 = liveBodyOf(m_body1.get());
    // Merged onto one body by welds, the two ends need no joint until they part.
    if (!body0 || !body1 || body0->getBody() == body1->getBody()) return;
    b2Body* a = body0->getBody();
    b2Body* b = body1->getBody();
    const Vec2 anchor = m_anchorCached ? m_cachedAnchor : positionOf(getOwner());
    b2RevoluteJointDef def;
    def.Initialize(a, b, toMetres(anchor));
    // Continue from the angle the joint had before a body move destroyed it.
    if (m_anchorCached) def.referenceAngle = b->GetAngle() - a->GetAngle() - m_cachedAngle;
    const float s = mirrorSign();
    def.enableLimit = m_enableLimit;
    def.lowerAngle = s < 0.0f ? -m_upperLimit : m_lowerLimit;
    def.upperAngle = s < 0.0f ? -m_lowerLimit : m_upperLimit;
    def.enableMotor = m_enableMotor;
    def.motorSpeed = s * m_motorSpeed;
    def.maxMotorTorque = m_maxMotorTorque;
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(getOwner());
    auto* joint = static_cast<b2RevoluteJoint*>(a->GetWorld()->CreateJoint(&def));
    m_link.setJoint(joint);
    stopResting();
    watchEnds(*body0, *body1);
    if ((toPixels(joint->GetAnchorA()) - toPixels(joint->GetAnchorB())).length() >= 0.1f)
        engError("revoluteJoint: the anchors on its two bodies disagree by 0.1 pixel or more");
}

void CoRevoluteJoint::cacheBeforeDestroy() {
    b2RevoluteJoint* joint = getJoint();
    m_cachedAnchor = toPixels(joint->GetAnchorA());
    m_cachedAngle = joint->GetJointAngle();
    m_anchorCached = true;
}

void CoRevoluteJoint::jointDestroyed(b2Joint* joint) {
    if (m_link.joint() == joint) m_link.setJoint(nullptr);
    stopResting();
}

void CoRevoluteJoint::watchEnds(CoBody& body0, CoBody& body1) {
    CoBody* const ends[2] = {&body0, &body1};
    for (int i = 0; i < 2; ++i) {
        if (m_endWatches[i]) m_endWatches[i]->cancel();
        m_endWatches[i] = nullptr;
        // A store there moves a body of its own (`CoBody::onPlacementChanged`).
        if (CoPlacement* placement = ends[i]->m_placement)
            m_endWatches[i] =
                placement->m_transformChangedEvent.subscribe(getOwner(), this, &CoRevoluteJoint::onWatchedStore);
    }
}

bool CoRevoluteJoint::onWatchedStore(const Mat3& /*transform*/) {
    stopResting();
    return false;
}

void CoRevoluteJoint::stopResting() {
    if (!m_resting) return;
    m_resting = false;
    --g_restingServos;
    setThinkIdle(false);
}

void CoRevoluteJoint::wakeServosOn(b2Body* body) {
    if (g_restingServos == 0) return;
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
        if (edge->joint->GetType() != e_revoluteJoint) continue;
        auto* owner = reinterpret_cast<GameObject*>(edge->joint->GetUserData().pointer);
        CoRevoluteJoint* servo = isLiveObject(owner) ? owner->find<CoRevoluteJoint>() : nullptr;
        if (servo && servo->getJoint() == edge->joint) servo->stopResting();
    }
}

void CoRevoluteJoint::update(float) {
    b2RevoluteJoint* joint = getJoint();
    if (!joint || !m_enableTargetAngle) return;
    // Single-precision constants a little below pi and 2 pi, so the error
    // never flips sign at exactly half a turn.
    float err = m_targetAngle - joint->GetJointAngle();
    while (err < -3.1415925f) err += 6.283185f;
    while (err > 3.1415925f) err -= 6.283185f;
    float v = err * m_targetAngleGain;
    if (m_maxTargetAngleSpeed != 0.0f)
        v = v > 0.0f ? std::min(v, m_maxTargetAngleSpeed) : std::max(v, -m_maxTargetAngleSpeed);
    // `setMotorSpeed` without its look at the owner: the thinker updates only
    // a live one, which started (it made the joint), so the owner's line is
    // not read; and the mirroring is read once.
    const float sign = mirrorSign();
    driveMotor(v * sign, *joint, sign);
    // Sleeping bodies keep the joint angle: every update gives this speed
    // again until something named in the header wakes the servo. A speed
    // that changed has woken a body that can move.
    if (!joint->GetBodyA()->IsAwake() && !joint->GetBodyB()->IsAwake()) {
        // Still marked when a new owner or a kill woke it without a word.
        if (!m_resting) ++g_restingServos;
        m_resting = true;
        setThinkIdle(true);
    }
}

void CoRevoluteJoint::driveMotor(float speed, b2RevoluteJoint& joint, float sign) {
    m_motorSpeed = speed;
    joint.SetMotorSpeed(speed * sign);
}

void CoRevoluteJoint::onKill() {
    stopResting();
    m_link.unlinkAndDestroy(bodyComponentOf(m_body0.get()), bodyComponentOf(m_body1.get()));
    // A joint under one of its own bodies would otherwise keep that body,
    // and so itself, alive for good.
    m_body0 = nullptr;
    m_body1 = nullptr;
}

void CoRevoluteJoint::setMotorSpeed(float speed) {
    if (isOwnerDead()) return;
    stopResting();
    b2RevoluteJoint* joint = isRunning() ? getJoint() : nullptr;
    if (joint)
        driveMotor(speed, *joint, mirrorSign());
    else
        m_motorSpeed = speed;
}

void CoRevoluteJoint::setTargetAngle(float angle) {
    if (changes(m_targetAngle, angle)) stopResting();
    m_targetAngle = angle;
}

void CoRevoluteJoint::setTargetAngleGain(float gain) {
    if (changes(m_targetAngleGain, gain)) stopResting();
    m_targetAngleGain = gain;
}

void CoRevoluteJoint::setMaxTargetAngleSpeed(float speed) {
    if (changes(m_maxTargetAngleSpeed, speed)) stopResting();
    m_maxTargetAngleSpeed = speed;
}

void CoRevoluteJoint::setEnableTargetAngle(bool on) {
    if (on != m_enableTargetAngle) stopResting();
    m_enableTargetAngle = on;
}

void CoRevoluteJoint::setEnableMotor(bool on) {
    if (isOwnerDead()) return;
    m_enableMotor = on;
    if (isRunning() && getJoint()) getJoint()->EnableMotor(on);
}

void CoRevoluteJoint::setMaxMotorTorque(float torque) {
    m_maxMotorTorque = torque;
    if (isRunning() && getJoint()) getJoint()->SetMaxMotorTorque(torque);
}

void CoRevoluteJoint::setNoBrake(bool on) {
    if (!getJoint()) return;
    m_noBrake = on;
    getJoint()->SetMotorNoBrake(on);
}

float CoRevoluteJoint::getMotorSpeed() const {
    if (!getOwner()) return m_motorSpeed;
    if (isOwnerDead()) return 0.0f;
    if (isRunning() && getJoint()) return getJoint()->GetMotorSpeed();
    return m_motorSpeed;
}

bool CoRevoluteJoint::isMotorEnabled() const {
    if (isOwnerDead()) return false;
    if (isRunning() && getJoint()) return getJoint()->IsMotorEnabled();
    return m_enableMotor;
}

float CoRevoluteJoint::getMaxMotorTorque() const {
    if (isRunning() && getJoint()) return getJoint()->GetMaxMotorTorque();
    return m_maxMotorTorque;
}

float CoRevoluteJoint::getJointAngle() const { return getJoint() ? getJoint()->GetJointAngle() : m_cachedAngle; }
