#include "physics/CoWeldJoint.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/BodyMembers.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

CoWeldJoint::MyDef::MyDef() {
    property("body0", &CoWeldJoint::setBody0);
    property("body1", &CoWeldJoint::setBody1);
    componentRef(&CoWeldJoint::m_placement);
    componentRef(&CoWeldJoint::m_body);
}

void CoWeldJoint::start(int) {
    if (!m_body0 || !m_body1) return;
    CoBody* body0 = nullptr;
    CoBody* body1 = nullptr;
    if (!findJointEnds("weldJoint", m_body0.get(), m_body1.get(), body0, body1)) return;
    m_started = true;
    if (body0->m_mergeable && body1->m_mergeable) {
        merge(*body0, *body1);
        return;
    }
    m_jointed = true;
    m_link.link(
        getOwner(), *body0, *body1, [this] { cacheAnchor(); }, [this] { createJoint(); });
    createJoint();
}

void CoWeldJoint::merge(CoBody& body0, CoBody& body1) {
    m_mergeLinks[0].m_other = &body1;
    body0.mergeLinks().push_back(m_mergeLinks[0]);
    m_mergeLinks[1].m_other = &body0;
    body1.mergeLinks().push_back(m_mergeLinks[1]);

    // A body is made only in an environment's world.
    WoPhysical::of(*body1.getOwner()->getEnv())->mergeBatch().merge(body0, body1);
}

void CoWeldJoint::createJoint() {
    CoBody* body0 = liveBodyOf(m_body0.get());
    CoBody* body1 = liveBodyOf(m_body1.get());
    // Two pieces merged onto one body by other welds need no joint until they part.
    if (!body0 || !body1 || body0->getBody() == body1->getBody()) return;
    const Vec2 anchor = m_anchorCached ? m_cachedAnchor : positionOf(getOwner());
    // Box2D 2.1's weld definition maps directly: 2.4's stiffness 0 is the rigid weld.
    b2WeldJointDef def;
    def.Initialize(body0->getBody(), body1->getBody(), toMetres(anchor));
    def.collideConnected = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(getOwner());
    m_link.setJoint(body0->getBody()->GetWorld()->CreateJoint(&def));
}

void CoWeldJoint::cacheAnchor() {
    m_cachedAnchor = toPixels(m_link.joint()->GetAnchorA());
    m_anchorCached = true;
}

void CoWeldJoint::jointDestroyed(b2Joint* joint) {
    if (m_link.joint() == joint) m_link.setJoint(nullptr);
}

void CoWeldJoint::onKill() {
    if (!m_started) return;
    CoBody* body0 = bodyComponentOf(m_body0.get());
    CoBody* body1 = bodyComponentOf(m_body1.get());
    if (m_jointed) {
        m_link.unlinkAndDestroy(body0, body1);
        return;
    }
    for (MergeLink& link : m_mergeLinks)
        if (link.is_linked()) link.unlink();
    if (!isLiveObject(m_body0.get()) && !isLiveObject(m_body1.get())) return;
    // In the environment's teardown both pieces die before any step: the split
    // would never be seen, and flooding the whole group at each of its welds
    // made closing a large ship quadratic.
    Env* env = getOwner()->getEnv();
    if (env && env->isTearingDown()) return;
    // The split starts from body1's body; when body1 has died with its weld
    // still standing, body0's group may have come apart all the same, so its
    // body is split instead.
    b2Body* body = body1 && body1->getBody() ? body1->getBody() : (body0 ? body0->getBody() : nullptr);
    if (!body) return;
    b2World& world = *body->GetWorld();
    while (body) body = splitMergedBodies(world, body);
}
