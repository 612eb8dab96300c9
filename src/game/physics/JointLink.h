#pragma once
/// How the bodies know the joints and welds attached to them.
///
/// `JointLink`: a joint that must survive a change of Box2D body (revolute,
/// prismatic, jointed weld) carries one. When either of its bodies moves to
/// another Box2D body (a weld merge or split), the body calls `m_beforeDestroy`,
/// destroys the joint and clears `m_joint`; the next world step calls `m_rebuild`
/// to make it again. When either body dies, the body destroys the joint and
/// kills the link's owner object.
///
/// `RelinkableJoint` is the part every such joint component shares: the link
/// and its two hooks, one in each body's joint-link list, linked at start and
/// unlinked at kill.
///
/// `MergeLink`: one side of a merged weld, an entry in a `CoBody`'s merge-link
/// list naming the other `CoBody`. A split follows these, not Box2D bodies.
///
/// Every hook unlinks itself when destroyed, and a list that is destroyed only
/// unlinks its entries, so a body or a joint freed first leaves no dangling
/// entry behind. Main thread only.

#include "core/RefCounted.h"

#include <boost/intrusive/list.hpp>

#include <functional>

class b2Joint;
class b2World;
class CoBody;
class GameObject;

using AutoUnlinkHook = boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

struct JointLink {
    WeakPtr<GameObject> m_owner;            ///< the joint's own object (not owning; cleared if it is freed)
    b2Joint* m_joint = nullptr;             ///< the live joint as the bodies know it
    std::function<void()> m_beforeDestroy;  ///< may be empty: save what the rebuild needs
    std::function<void()> m_rebuild;        ///< makes the Box2D joint again
};

/// One side of a `JointLink` in one body's joint-link list.
struct JointLinkHook : AutoUnlinkHook {
    JointLink* m_link = nullptr;
    int m_side = 0;  ///< 0 in body0's list, 1 in body1's; for reference only
};
using JointLinkList = boost::intrusive::list<JointLinkHook, boost::intrusive::constant_time_size<false>>;

/// One side of a merged weld in one body's merge-link list.
struct MergeLink : AutoUnlinkHook {
    CoBody* m_other = nullptr;  ///< kept alive by the weld, which holds both objects
};
using MergeLinkList = boost::intrusive::list<MergeLink, boost::intrusive::constant_time_size<false>>;

/// The link and hooks of a joint component that follows its bodies' moves.
class RelinkableJoint {
public:
    /// Enters the joint in both bodies' joint-link lists (at the end).
    void link(GameObject* owner, CoBody& body0, CoBody& body1, std::function<void()> beforeDestroy,
              std::function<void()> rebuild);
    /// Leaves both lists; then destroys the joint if the link still holds it
    /// and both bodies still have Box2D bodies (otherwise a body already did).
    void unlinkAndDestroy(CoBody* body0, CoBody* body1);
    /// The joint was made or lost: both the component and its bodies see it here.
    void setJoint(b2Joint* joint);
    b2Joint* joint() const { return m_link.m_joint; }

private:
    JointLink m_link;
    JointLinkHook m_hooks[2];
};

/// Components that hold a Box2D joint implement this, so that a joint Box2D
/// destroys together with a body is never used again.
class JointHolder {
public:
    /// Box2D is about to free `joint` (its body is being destroyed).
    virtual void jointDestroyed(b2Joint* joint) = 0;

protected:
    ~JointHolder() = default;
};

/// Makes sure the world tells the joint holders of joints it destroys with
/// their bodies (idempotent; the listener is shared by every world).
void watchJointDestruction(b2World& world);

/// The `CoBody` of a live object while it has a Box2D body; null when the
/// object is missing or dead, has no body component or no Box2D body.
CoBody* liveBodyOf(GameObject* object);

/// The `CoBody` of an object whether or not it still has a Box2D body; null
/// without an object or body component.
CoBody* bodyComponentOf(GameObject* object);

/// Checks the two ends of a joint at its start: both objects alive, distinct,
/// each with a `CoBody` that has its Box2D body. On success fills body0 and
/// body1; otherwise reports what is wrong (naming the joint's tag) and the
/// joint is not made.
bool findJointEnds(const char* tag, GameObject* object0, GameObject* object1, CoBody*& body0, CoBody*& body1);
