#pragma once
/// `CollisionCallback`: a component's subscription to the contacts of an
/// object's body, by the categories of the object's own fixture (ownBits) and
/// of the other fixture (otherBits), with begin and end handlers.
///
/// The body never forwards the engine's contact events from inside the world
/// step. Once per frame, in its update, it scans the touching contacts of its
/// Box2D body (`CollisionCallbackList::scan`) and then delivers the queued
/// events (`CollisionCallbackList::deliver`). Each callback remembers the
/// objects it touches with a counter that every sighting sets to 3 and every
/// scan lowers by 1, so a contact that flickers for a step stays one touch: a
/// new touch is reported at once, an ended one after two scans without it.
/// Solid and non-solid contacts are reported alike. Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "object/GameObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class b2Body;
class b2Contact;
class CoBody;
class CollisionCallbackList;

/// What a begin handler learns of the contact. Copied when the body scans, so
/// it stays valid even when an earlier handler's kill destroyed the engine's
/// contact; handlers never see the engine's contact itself.
struct CollisionContact {
    int pointCount = 0;  ///< contact points, 0 to 2; 0 for a contact that is not solid
    Vec2 points[2];      ///< world positions of the points, pixels
    Vec2 normal;         ///< unit normal from the own fixture towards the other; zero without points
    /// Normal impulse of each point from the world step that reported the
    /// touch, in engine units (kg m/s). The engine's own begin event comes
    /// before the solver and always sees 0; the body's scan runs after the step.
    float normalImpulses[2] = {0.0f, 0.0f};
    uint32_t ownCategories = 0;    ///< category bits of the own object's fixture
    uint32_t otherCategories = 0;  ///< category bits of the other object's fixture
};

class CollisionCallback : public RefCounted {
public:
    /// other: the object touched; contact: non-null for a begin, null for an end.
    typedef std::function<void(GameObject* other, const CollisionContact* contact)> Handler;

    /// Subscribes to the body whose collision list is `list`. Events are
    /// delivered while the callback is enabled and `keepAlive` is alive; once
    /// it is missing or dead the body drops the callback at its next scan.
    CollisionCallback(CollisionCallbackList& list, uint32_t ownBits, uint32_t otherBits,
                      const StrongPtr<GameObject>& keepAlive, Handler onBegin = Handler(), Handler onEnd = Handler());
    /// The same on the body of `bodyOwner`, which must carry a `CoBody` (a
    /// missing one is reported, and the callback then hears nothing).
    CollisionCallback(GameObject* bodyOwner, uint32_t ownBits, uint32_t otherBits,
                      const StrongPtr<GameObject>& keepAlive, Handler onBegin = Handler(), Handler onEnd = Handler());

    /// Switching clears the tracked contacts without end events, so every
    /// object still touching gives a new begin at the next scan that sees it.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    /// Ends the subscription for good: it lets go of its keep-alive object,
    /// so it calls no handler again and the body drops it at its next scan.
    void endSubscription();

    uint32_t m_ownBits;
    uint32_t m_otherBits;
    Handler m_onBegin;
    Handler m_onEnd;

private:
    friend class CollisionCallbackList;
    /// Both public constructors: subscribes to the list when there is one.
    CollisionCallback(CollisionCallbackList* list, uint32_t ownBits, uint32_t otherBits,
                      const StrongPtr<GameObject>& keepAlive, Handler onBegin, Handler onEnd);

    struct Tracked {
        StrongPtr<GameObject> other;
        int counter;
    };

    bool m_enabled = true;
    StrongPtr<GameObject> m_keepAlive;
    std::vector<Tracked> m_tracked;
    CollisionCallbackList* m_list = nullptr;  ///< the list that holds it, null once dropped
};

/// A touching contact of a body with the scanning object on one side.
struct TouchingContact {
    b2Contact* contact;
    bool ownIsA;  ///< the object's fixture is the contact's fixture A
};

/// One queued delivery.
struct CollisionEvent {
    StrongPtr<CollisionCallback> callback;
    StrongPtr<GameObject> other;
    bool begin;                ///< begin of a touch, else its end
    CollisionContact contact;  ///< the sighting's contact, for a begin
};

/// The collision side of a body: its callbacks and the events of the last scan.
class CollisionCallbackList {
public:
    /// `body`, when given, is the component whose update scans this list: a
    /// callback that comes stops its rest (`CoBody::stopResting`), so that it
    /// sees the touches already there.
    explicit CollisionCallbackList(CoBody* body = nullptr) : m_body(body) {}
    /// Its callbacks know it by address: it is neither copied nor moved.
    CollisionCallbackList(const CollisionCallbackList&) = delete;
    CollisionCallbackList& operator=(const CollisionCallbackList&) = delete;
    ~CollisionCallbackList();

    /// Queues the begins and ends seen in the touching contacts of `body` whose
    /// fixture belongs to `self` (fixtures of other objects sharing the body
    /// are skipped). Drops callbacks whose keep-alive object is gone.
    /// `mayTouch` false says no touching contact of `body` has `self` on
    /// either side: the contacts are not walked, the ends still come. Such a
    /// scan costs nothing when the last one left every callback tracking no
    /// touch and keeping only `self` alive, and none has come or ended its
    /// subscription since: it would find nothing to do. `touching`, when
    /// given, is the list of `body`'s touching contacts with `self` on one
    /// side, in the body's contact order, as they are now: the scan then
    /// walks it instead of all of the body's contacts. `selfKnownLive` says
    /// the caller knows `self` live without reading it.
    void scan(b2Body* body, GameObject* self, bool mayTouch = true,
              const std::vector<TouchingContact>* touching = nullptr, bool selfKnownLive = false) {
        // Most members of a ship touch nothing and their callbacks remember no
        // touch: without contacts to walk, each callback would be looked at
        // only to learn that. Here, so that such a scan is not even a call.
        // A dead `self` takes the full scan, which drops the callbacks it kept.
        if (!mayTouch && m_quiet && m_quietFor == self && (selfKnownLive || isLiveObject(self))) {
            if (m_queued) clearQueue();
            return;
        }
        scanCallbacks(body, self, mayTouch, touching);
    }
    /// Calls the handlers of the queued events in queue order: for each
    /// callback in list order its begins in contact order, then its ends.
    void deliver() {
        // Most scans queue nothing.
        if (m_queued) deliverQueued();
    }

    /// Drops every callback and queued event. A callback usually keeps its own
    /// object alive while that object holds the body: a dying body lets go here.
    void clear();

    bool empty() const { return m_callbacks.empty(); }
    /// Whether the last scan, for `self`, left every callback tracking no touch
    /// and keeping only `self` alive, with nothing come or ended since: until a
    /// contact of the body starts touching, a scan would find nothing to do.
    bool isQuietFor(const GameObject* self) const { return m_quiet && m_quietFor == self; }
    const std::vector<StrongPtr<CollisionCallback>>& callbacks() const { return m_callbacks; }
    void add(CollisionCallback* callback);

private:
    friend class CollisionCallback;
    /// Lets go of the callback at `index`, which then no longer knows the list.
    void drop(size_t index);
    /// `scan` past its quiet case.
    void scanCallbacks(b2Body* body, GameObject* self, bool mayTouch, const std::vector<TouchingContact>* touching);
    /// `deliver` of a queue that is not empty.
    void deliverQueued();
    /// Appends to the queue, made at the first event.
    void queue(CollisionEvent event);
    void clearQueue();

    // What a quiet scan reads first: a body's update reads it every step,
    // and `CoBody` keeps it with the rest of what its update reads, so all
    // of it is small: the queue lies elsewhere, made at the first event.
    /// Set by a scan that left every callback tracking nothing and keeping
    /// only `m_quietFor` alive; cleared when a callback comes or ends.
    bool m_quiet = false;
    bool m_queued = false;  ///< `m_events` holds events not yet delivered
    const GameObject* m_quietFor = nullptr;
    std::vector<StrongPtr<CollisionCallback>> m_callbacks;
    CoBody* const m_body;
    std::unique_ptr<std::vector<CollisionEvent>> m_events;
};
