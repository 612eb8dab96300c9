#pragma once
/// Welded pieces share one Box2D body. `BodyMembers` is the list of the
/// `CoBody` components on one Box2D body, in the order they joined; the body's
/// user data points to it and every member holds a reference, so the list
/// lives as long as any member does, also after the world is gone. The last
/// member rebuilds the body's fixtures and joints at the start of a world step;
/// the first member's group keeps the body when it is split.
///
/// `BodyMembership` is the part of a `CoBody` that this model needs: its entry
/// in the member list and its joint-link and merge-link lists ("physics/JointLink.h").
///
/// A split follows merge links from `CoBody` to `CoBody`, whichever Box2D body
/// they are on, and moves every group it does not reach to a new body that
/// moves as the old one did at that point. Main thread only.

#include "core/RefCounted.h"
#include "physics/CollisionCallback.h"
#include "physics/JointLink.h"

#include <boost/intrusive/list.hpp>

#include <cstdint>
#include <vector>

class b2Body;
class b2World;
class GameObject;
class BodyMembers;
class CoBody;

/// A body's entry in the member list of its Box2D body.
using MemberListHook = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

struct BodyMembership {
    explicit BodyMembership(CoBody* self) : m_self(self) {}
    BodyMembership(const BodyMembership&) = delete;
    BodyMembership& operator=(const BodyMembership&) = delete;

    // What a body's update reads every step first (`CoBody` keeps it with the
    // rest of what its update reads), then what the changes of the lists read.
    StrongPtr<BodyMembers> m_members;  ///< the list this entry is on; null when on none
    /// The last world step (`WoPhysical::stepsTaken`) at which a body's
    /// contact pass found the object on a side of a touching contact.
    uint64_t m_touchStep = UINT64_MAX;
    uint64_t m_touchingPass = 0;
    /// The touching contacts of its body with the object on a side, in the
    /// body's contact order, as the body's contact pass `m_touchingPass` found them.
    std::vector<TouchingContact> m_touching;
    MemberListHook m_hook;       ///< its place in the member list
    CoBody* const m_self;        ///< the component this is part of
    JointLinkList m_jointLinks;  ///< relinkable joints attached to this body
    MergeLinkList m_mergeLinks;  ///< merged welds joining this body to others
    uint64_t m_floodMark = 0;    ///< the last `floodMergeLinks` that reached this body
};

class BodyMembers : public RefCounted {
public:
    using List =
        boost::intrusive::list<BodyMembership,
                               boost::intrusive::member_hook<BodyMembership, MemberListHook, &BodyMembership::m_hook>,
                               boost::intrusive::constant_time_size<false>>;

    /// The member list of a Box2D body; null for a body made outside this model.
    static BodyMembers* of(b2Body* body);
    /// Makes `body`'s user data point to this list.
    void attachTo(b2Body* body);
    /// The Box2D body this list was attached to.
    b2Body* body() const { return m_body; }

    /// Appends the membership at the end (taking it off any list it is on).
    void add(BodyMembership& member);
    /// Takes the membership off this list.
    static void remove(BodyMembership& member);

    bool empty() const { return m_list.empty(); }
    CoBody* first() const { return m_list.front().m_self; }
    CoBody* last() const { return m_list.back().m_self; }
    List& list() { return m_list; }

    /// Whether the object of `member`, a member of this body, may be on
    /// either side of a touching contact of this body, as of the world step
    /// `step` counts (`WoPhysical::stepsTaken`): false only when it is on
    /// none. Contacts are made and start touching only in a step, so one pass
    /// over them per step serves every member: it marks the objects it finds,
    /// and each member asks for its own mark instead of walking all of the
    /// body's contacts. A mark that another body's pass left in the same step
    /// answers true as well, which only costs the member a walk.
    bool mayTouch(const BodyMembership& member, uint64_t step) {
        if (m_touchingStep != step) markTouching(step);
        return member.m_touchStep == step;
    }

    /// The touching contacts of this body with the object of `member` on a
    /// side, in the body's contact order, as this step's pass of `mayTouch`
    /// found them; null when they may no longer be what the body holds (a
    /// touching contact ended since, anywhere) or the pass did not list the
    /// member: the body's contacts are then to be walked. Ask `mayTouch` first.
    const std::vector<TouchingContact>* touchingContactsOf(const BodyMembership& member) const {
        return member.m_touchingPass == m_touchPass && m_touchesEndedAtPass == s_touchesEnded ? &member.m_touching
                                                                                              : nullptr;
    }
    /// A touching contact ended or was destroyed (the world's contact listener
    /// says so): the lists of `touchingContactsOf` no longer hold.
    static void noteTouchEnded() { ++s_touchesEnded; }

    /// How many members rest (`CoBody::stopResting`): a wake of the body with
    /// none need not walk the list.
    int m_resting = 0;

    /// Whether a merge held back by an open `WeldMergeBatch` names this group.
    bool inMergeBatch() const { return m_inBatch; }
    /// The group whose body this group's members end on once the batch
    /// settles: this one unless a held-back merge put it onto another.
    BodyMembers* mergeTop() const;

private:
    friend class WeldMergeBatch;

    /// The contact pass of `mayTouch` for step `step`.
    void markTouching(uint64_t step);

    List m_list;
    b2Body* m_body = nullptr;
    /// The step of the body's last contact pass, the pass's number (unique
    /// over all bodies) and `s_touchesEnded` then.
    uint64_t m_touchingStep = UINT64_MAX;
    uint64_t m_touchPass = 0;
    uint64_t m_touchesEndedAtPass = 0;
    static uint64_t s_touchesEnded;
    bool m_inBatch = false;
    /// The group this one was merged onto, while the batch holds the move
    /// back; shortened to the top as it is looked up.
    mutable BodyMembers* m_mergedInto = nullptr;
    /// The groups merged onto this one while the batch holds the moves back,
    /// in merge order; each brings its own merged groups after its members.
    std::vector<BodyMembers*> m_mergedGroups;
};

/// Marks every `CoBody` reachable from `from` through merge links with a
/// mark no earlier flood used, and returns it: a body was reached when its
/// membership's `m_floodMark` equals it.
uint64_t floodMergeLinks(CoBody* from);

/// Peels one group off `body`: the members not reached from its first member
/// through merge links all move onto one new dynamic body. Returns that body,
/// or null when every member is connected. Repeating on each returned body
/// gives every connected group a body of its own.
b2Body* splitMergedBodies(b2World& world, b2Body* body);
