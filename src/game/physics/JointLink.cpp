/*
 * Connects joint components with the bodies of the two pieces they join. `findJointEnds` checks a
 * pair of objects and yields bodies fit for `link`, which hooks one shared link record into the
 * joint list of each; `setJoint` then records the Box2D joint, and `unlinkAndDestroy` undoes both.
 * When Box2D frees a joint along with a body, a destruction listener passes the news to the
 * joint's component through the object stored in its user data.
 */
#include "physics/JointLink.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

namespace {

// Box2D frees the joints of a body it destroys; their components must forget them.
class JointDestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override {
        auto* object = reinterpret_cast<GameObject*>(joint->GetUserData().pointer);
        if (!object) return;
        for (const auto& entry : object->components()) {
            // Each joint holder on the object is called, including those that did not make this
            // joint, so a holder has to compare the pointer with its own.
            if (auto* holder = dynamic_cast<JointHolder*>(entry.second.get())) holder->jointDestroyed(joint);
        }
    }
    void SayGoodbye(b2Fixture*) override {}
};

// The world keeps only a pointer to its listener, so this must outlive every world; having no
// state, one instance serves them all.
JointDestructionListener g_jointDestructionListener;

}  // namespace

void watchJointDestruction(b2World& world) { world.SetDestructionListener(&g_jointDestructionListener); }

CoBody* liveBodyOf(GameObject* object) {
    if (!isLiveObject(object)) return nullptr;
    auto* body = object->find<CoBody>();
    return body && body->getBody() ? body : nullptr;
}

void RelinkableJoint::link(GameObject* owner, CoBody& body0, CoBody& body1, std::function<void()> beforeDestroy,
                           std::function<void()> rebuild) {
    // The joint is made on the bodies its pieces are on from now on.
    body0.settleMerges();
    body1.settleMerges();
    m_link.m_owner = owner;
    m_link.m_beforeDestroy = std::move(beforeDestroy);
    m_link.m_rebuild = std::move(rebuild);
    CoBody* bodies[2] = {&body0, &body1};
    for (int side = 0; side < 2; ++side) {
        m_hooks[side].m_link = &m_link;
        m_hooks[side].m_side = side;
        // A hook can sit in only one list at a time, so linking again first takes it out of the
        // old body's list.
        if (m_hooks[side].is_linked()) m_hooks[side].unlink();
        bodies[side]->jointLinks().push_back(m_hooks[side]);
    }
}

void RelinkableJoint::setJoint(b2Joint* joint) {
    m_link.m_joint = joint;
    // Should Box2D ever free it with a body, the component hears of it.
    if (joint) watchJointDestruction(*joint->GetBodyA()->GetWorld());
}

void RelinkableJoint::unlinkAndDestroy(CoBody* body0, CoBody* body1) {
    // The hooks come off even when no joint was made, so neither body's list is left pointing at
    // this link.
    for (JointLinkHook& hook : m_hooks) {
        if (hook.is_linked()) hook.unlink();
    }
    if (!m_link.m_joint) return;
    // A body that is gone destroyed the joint with it already.
    if (body0 && body0->getBody() && body1 && body1->getBody()) {
        b2World* world = body0->getBody()->GetWorld();
        world->DestroyJoint(m_link.m_joint);
    }
    // Box2D does not notify the destruction listener of an explicit `DestroyJoint`, so the pointer
    // is cleared here; a second call then finds nothing to destroy.
    m_link.m_joint = nullptr;
}

CoBody* bodyComponentOf(GameObject* object) { return object ? object->find<CoBody>() : nullptr; }

bool findJointEnds(const char* tag, GameObject* object0, GameObject* object1, CoBody*& body0, CoBody*& body1) {
    // Both outputs are set only on success, so a caller never gets just one body.
    body0 = body1 = nullptr;
    if (!isLiveObject(object0) || !isLiveObject(object1)) {
        engError(formatString("%s: body0 or body1 is already dead; no joint made", tag));
        return false;
    }
    if (object0 == object1) {
        engError(formatString("%s: body0 and body1 are the same object; no joint made", tag));
        return false;
    }
    CoBody* b0 = liveBodyOf(object0);
    CoBody* b1 = liveBodyOf(object1);
    if (!b0 || !b1) {
        engError(formatString("%s: body0 or body1 has no physics body; no joint made", tag));
        return false;
    }
    body0 = b0;
    body1 = b1;
    return true;
}
