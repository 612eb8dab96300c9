#include "physics/BodyMembers.h"

#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

BodyMembers* BodyMembers::of(b2Body* body) { return reinterpret_cast<BodyMembers*>(body->GetUserData().pointer); }

void BodyMembers::attachTo(b2Body* body) {
    m_body = body;
    m_touchingStep = UINT64_MAX;
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

uint64_t BodyMembers::s_touchesEnded = 0;

void BodyMembers::markTouching(uint64_t step) {
    static uint64_t lastPass = 0;
    m_touchingStep = step;
    m_touchPass = ++lastPass;
    m_touchesEndedAtPass = s_touchesEnded;
    if (!m_body) return;
    // Both sides, whoever's member the object is now: a piece that joined this
    // body in this frame keeps its fixtures on the body it left until the
    // next step, and those may touch this one. Only this body's members get
    // the contact listed: the others list their own body's.
    auto note = [this, step](const GameObject* object, b2Contact* contact, bool ownIsA) {
        CoBody* body = object ? object->find<CoBody>() : nullptr;
        if (!body) return;
        BodyMembership& member = body->membership();
        member.m_touchStep = step;
        if (member.m_members.get() != this) return;
        if (member.m_touchingPass != m_touchPass) {
            member.m_touchingPass = m_touchPass;
            member.m_touching.clear();
        }
        member.m_touching.push_back({contact, ownIsA});
    };
    for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        if (!contact->IsTouching()) continue;
        const GameObject* a = fixtureObject(contact->GetFixtureA());
        const GameObject* b = fixtureObject(contact->GetFixtureB());
        note(a, contact, true);
        if (b != a) note(b, contact, false);
    }
}

BodyMembers* BodyMembers::mergeTop() const {
    BodyMembers* top = const_cast<BodyMembers*>(this);
    while (top->m_mergedInto) top = top->m_mergedInto;
    // Every group on the way now points at the top: the next look-up is one step.
    for (const BodyMembers* g = this; g->m_mergedInto && g->m_mergedInto != top;) {
        const BodyMembers* next = g->m_mergedInto;
        g->m_mergedInto = top;
        g = next;
    }
    return top;
}

void BodyMembers::add(BodyMembership& member) {
    remove(member);
    m_list.push_back(member);
    member.m_members = this;
}

void BodyMembers::remove(BodyMembership& member) {
    if (member.m_hook.is_linked()) member.m_hook.unlink();
    member.m_members = nullptr;
}

uint64_t floodMergeLinks(CoBody* from) {
    // A mark per flood instead of a set of the reached: a weld rebuild floods
    // the ship's whole group at every weld it removes.
    static uint64_t lastMark = 0;
    const uint64_t mark = ++lastMark;
    // A ship is a few hundred pieces at most, but a stack keeps deep chains off the call stack.
    std::vector<CoBody*> open{from};
    from->membership().m_floodMark = mark;
    while (!open.empty()) {
        CoBody* c = open.back();
        open.pop_back();
        for (MergeLink& link : c->mergeLinks()) {
            BodyMembership& other = link.m_other->membership();
            if (other.m_floodMark == mark) continue;
            other.m_floodMark = mark;
            open.push_back(link.m_other);
        }
    }
    return mark;
}

b2Body* splitMergedBodies(b2World& world, b2Body* body) {
    StrongPtr<BodyMembers> members(BodyMembers::of(body));
    if (!members || members->empty()) return nullptr;
    members->first()->settleMerges();
    const uint64_t reached = floodMergeLinks(members->first());

    b2Body* result = nullptr;
    StrongPtr<BodyMembers> resultMembers;
    for (auto it = members->list().begin(); it != members->list().end();) {
        CoBody* member = it->m_self;
        const bool connected = it->m_floodMark == reached;
        ++it;  // attaching takes the member off this list
        if (connected) continue;
        if (!result) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.allowSleep = true;
            def.awake = true;
            result = world.CreateBody(&def);
            resultMembers = new BodyMembers;
            resultMembers->attachTo(result);
            Mat3 t = member->m_placement->getTransform();
            t.setMirrored(false);
            const b2Transform xf = matrixToBody(t);
            result->SetTransform(xf.p, xf.q.GetAngle());
            // The broken-off group keeps moving as it moved while welded on: the
            // old body's motion at the new origin. Box2D carries that to the new
            // centre of mass when the fixtures arrive at the next step, so the
            // parts' momenta sum to the whole's.
            result->SetLinearVelocity(body->GetLinearVelocityFromWorldPoint(xf.p));
            result->SetAngularVelocity(body->GetAngularVelocity());
        }
        member->attachToBody(result);
    }
    return result;
}
