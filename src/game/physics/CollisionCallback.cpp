/*
 * Turns the touching contacts of a body into begin and end calls on subscribed handlers. A scan
 * matches contacts against each callback's category bits, updates its tracked objects and queues
 * events; delivery then runs the handlers from that queue, so no handler runs while contacts are
 * being walked. The list holds strong references to its callbacks, while each callback points back
 * with a raw pointer that is nulled whenever the list lets go of it.
 */
#include "physics/CollisionCallback.h"

#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"

#include <box2d/box2d.h>

namespace {

// Sightings set the counter to this; a touch ends when it reaches 0.
const int kTouchMemory = 3;

CollisionContact copyContact(b2Contact* contact, bool ownIsA) {
    const b2Fixture* own = ownIsA ? contact->GetFixtureA() : contact->GetFixtureB();
    const b2Fixture* other = ownIsA ? contact->GetFixtureB() : contact->GetFixtureA();
    CollisionContact out;
    out.ownCategories = own->GetFilterData().categoryBits;
    out.otherCategories = other->GetFilterData().categoryBits;
    out.pointCount = contact->GetManifold()->pointCount;
    // Without points Box2D leaves the world manifold unfilled, so it must not be read; `out` then
    // keeps its zero normal.
    if (out.pointCount > 0) {
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        // The engine's normal points from A to B.
        b2Vec2 normal = ownIsA ? world.normal : -world.normal;
        out.normal = Vec2(normal.x, normal.y);
        for (int i = 0; i < out.pointCount; ++i) {
            out.points[i] = toPixels(world.points[i]);
            out.normalImpulses[i] = contact->GetManifold()->points[i].normalImpulse;
        }
    }
    return out;
}

// The collision list of the object's body; null (reported by co) without one.
CollisionCallbackList* collisionListOf(GameObject* bodyOwner) {
    CoBody* body = bodyOwner->co<CoBody>();
    return body ? &body->collisions() : nullptr;
}

}  // namespace

CollisionCallback::CollisionCallback(CollisionCallbackList* list, uint32_t ownBits, uint32_t otherBits,
                                     const StrongPtr<GameObject>& keepAlive, Handler onBegin, Handler onEnd)
    : m_ownBits(ownBits),
      m_otherBits(otherBits),
      m_onBegin(std::move(onBegin)),
      m_onEnd(std::move(onEnd)),
      m_keepAlive(keepAlive) {
    // From here the list holds a strong reference, so the creator may let go of its own without
    // ending the subscription.
    if (list) list->add(this);
}

CollisionCallback::CollisionCallback(CollisionCallbackList& list, uint32_t ownBits, uint32_t otherBits,
                                     const StrongPtr<GameObject>& keepAlive, Handler onBegin, Handler onEnd)
    : CollisionCallback(&list, ownBits, otherBits, keepAlive, std::move(onBegin), std::move(onEnd)) {}

CollisionCallback::CollisionCallback(GameObject* bodyOwner, uint32_t ownBits, uint32_t otherBits,
                                     const StrongPtr<GameObject>& keepAlive, Handler onBegin, Handler onEnd)
    : CollisionCallback(collisionListOf(bodyOwner), ownBits, otherBits, keepAlive, std::move(onBegin),
                        std::move(onEnd)) {}

void CollisionCallback::setEnabled(bool enabled) {
    // Enabling an enabled callback must not clear its touches, or each object still touching would
    // be reported as a new begin.
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Scans go on tracking touches while the callback is disabled, so the list is cleared on
    // enabling too; otherwise those touches would never give a begin.
    m_tracked.clear();
}

void CollisionCallback::endSubscription() {
    m_keepAlive = nullptr;
    // A quiet list skips scans that have no contacts to walk, and would keep this callback instead
    // of dropping it.
    if (m_list) m_list->m_quiet = false;
}

CollisionCallbackList::~CollisionCallbackList() {
    // A callback can outlive the list through references held elsewhere; a later `endSubscription`
    // must not follow a dangling pointer.
    for (const StrongPtr<CollisionCallback>& c : m_callbacks) c->m_list = nullptr;
}

void CollisionCallbackList::add(CollisionCallback* callback) {
    callback->m_list = this;
    m_callbacks.push_back(StrongPtr<CollisionCallback>(callback));
    m_quiet = false;
    if (m_body) m_body->stopResting();
}

// The back pointer goes first because the erase may release the last reference. Later callbacks
// move down one place, so the scan loop does not advance its index after a drop.
void CollisionCallbackList::drop(size_t index) {
    m_callbacks[index]->m_list = nullptr;
    m_callbacks.erase(m_callbacks.begin() + long(index));
}

void CollisionCallbackList::scanCallbacks(b2Body* body, GameObject* self, bool mayTouch,
                                          const std::vector<TouchingContact>* touching) {
    // Events not delivered since the last scan are lost, and their touches stay tracked without a
    // second begin, so `deliver` belongs between two scans.
    if (m_queued) clearQueue();
    bool quiet = true;
    for (size_t i = 0; i < m_callbacks.size();) {
        CollisionCallback* c = m_callbacks[i].get();
        if (!isLiveObject(c->m_keepAlive.get())) {
            drop(i);
            continue;
        }
        // Touches are counted per other object, not per contact: a second matching contact with
        // the same object only refreshes the counter, and the begin carries the data of the first
        // one. Bits match when the masks share at least one, so ownBits 6 accepts a fixture of
        // category 2.
        auto sight = [this, c, i](b2Contact* contact, bool ownIsA) {
            b2Fixture* own = ownIsA ? contact->GetFixtureA() : contact->GetFixtureB();
            b2Fixture* other = ownIsA ? contact->GetFixtureB() : contact->GetFixtureA();
            if (!(own->GetFilterData().categoryBits & c->m_ownBits)) return;
            if (!(other->GetFilterData().categoryBits & c->m_otherBits)) return;
            GameObject* otherObject = fixtureObject(other);
            if (!otherObject) return;  // a fixture made outside the game's bodies

            for (CollisionCallback::Tracked& t : c->m_tracked) {
                if (t.other.get() == otherObject) {
                    t.counter = kTouchMemory;
                    return;
                }
            }
            c->m_tracked.push_back({StrongPtr<GameObject>(otherObject), kTouchMemory});
            // The event holds strong references to the callback and the other object, so both
            // outlast whatever earlier handlers do before its turn.
            queue({m_callbacks[i], c->m_tracked.back().other, true, copyContact(contact, ownIsA)});
        };
        if (touching && mayTouch) {
            for (const TouchingContact& t : *touching) sight(t.contact, t.ownIsA);
        } else {
            for (b2ContactEdge* edge = body && mayTouch ? body->GetContactList() : nullptr; edge; edge = edge->next) {
                b2Contact* contact = edge->contact;
                if (!contact->IsTouching()) continue;
                bool ownIsA = fixtureObject(contact->GetFixtureA()) == self;
                if (!ownIsA && fixtureObject(contact->GetFixtureB()) != self) continue;
                sight(contact, ownIsA);
            }
        }
        // Runs after the sightings, in the same scan: a touch seen now goes from 3 to 2, the next
        // scan without it leaves 1, and the one after reaches 0 and queues the end.
        for (size_t t = 0; t < c->m_tracked.size();) {
            if (--c->m_tracked[t].counter >= 1) {
                ++t;
                continue;
            }
            queue({m_callbacks[i], c->m_tracked[t].other, false, CollisionContact()});
            // The last entry fills the gap, so `t` stays put to examine it; the order of the
            // tracked objects is not kept.
            c->m_tracked[t] = c->m_tracked.back();
            c->m_tracked.pop_back();
        }
        // The quiet path checks only whether `self` is alive, so a callback kept by another object
        // rules it out: that object's death would go unnoticed.
        quiet = quiet && c->m_tracked.empty() && c->m_keepAlive.get() == self;
        ++i;
    }
    m_quiet = quiet;
    m_quietFor = self;
}

void CollisionCallbackList::clear() {
    for (const StrongPtr<CollisionCallback>& c : m_callbacks) c->m_list = nullptr;
    m_callbacks.clear();
    if (m_queued) clearQueue();
    m_quiet = false;
}

void CollisionCallbackList::queue(CollisionEvent event) {
    if (!m_events) m_events = std::make_unique<std::vector<CollisionEvent>>();
    m_events->push_back(std::move(event));
    m_queued = true;
}

// Call only while `m_queued` is set: `m_events` is null until the first event.
void CollisionCallbackList::clearQueue() {
    m_events->clear();
    m_queued = false;
}

void CollisionCallbackList::deliverQueued() {
    // Handlers may subscribe, switch callbacks or kill objects; the queue they
    // see is the one this scan made.
    std::vector<CollisionEvent> events;
    // With the queue moved into a local vector, a handler that clears or rescans this list cannot
    // disturb the loop.
    events.swap(*m_events);
    m_queued = false;
    for (const CollisionEvent& e : events) {
        CollisionCallback* c = e.callback.get();
        // Tested again for each event, since an earlier handler may have disabled this callback or
        // killed its keep-alive object. The other object is not tested, so a handler can be given
        // one that is already dead.
        if (!c->m_enabled || !isLiveObject(c->m_keepAlive.get())) continue;
        if (e.begin) {
            if (c->m_onBegin) c->m_onBegin(e.other.get(), &e.contact);
        } else if (c->m_onEnd) {
            c->m_onEnd(e.other.get(), nullptr);
        }
    }
}
