#pragma once
/// `CoPlacement`: an object's place in the 2D world — one 3x3 transform
/// (position, rotation, scale, mirroring), the graphics space it lives in, a
/// parallax shift that moves far or fixed objects with that space's view, and
/// the offset that places it relative to its parent when it starts. Components
/// that follow the object subscribe to `m_transformChangedEvent`, which fires
/// on every store of the transform. The component has no hooks of its own.
/// A placement that nobody listens to may instead follow another on demand
/// (`followOnDemand`): it then works out where it is when it is read.
///
/// This is the model component class: copy its shape for a new one.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

#include <cstdint>
#include <memory>
#include <string>

class CoPlacement;
class CoTransformAttach;

/// The placement's event: a subscription first tells the placement, which
/// stops following on demand, since a listener must hear each move as it is made.
/// It also keeps its handler while it has only one, so that a store by that
/// handler's writer (most stores) finds no one else to call without reading
/// the list's own storage.
class PlacementEvent : public GoEvent<bool(const Mat3&)> {
public:
    explicit PlacementEvent(CoPlacement* placement) : m_placement(placement) {}
    template <class... Args>
    StrongPtr<Handler> subscribe(Args&&... args);
    bool fireSkipping(const GoEventHandlerBase* skipped, const Mat3& transform) {
        const size_t before = handlerCount();
        const bool stopped = GoEvent::fireSkipping(skipped, transform);
        // A handler dropped (or one added) under the firing: ask the list again.
        if (handlerCount() != before) m_sole = handlerCount() == 1 ? firstHandler() : nullptr;
        return stopped;
    }
    bool fire(const Mat3& transform) { return fireSkipping(nullptr, transform); }
    bool reachesNoneBut(const GoEventHandlerBase* skipped) const {
        return handlerCount() == 0 || (skipped && handlerCount() == 1 && m_sole == skipped);
    }

private:
    CoPlacement* m_placement;
    /// The only handler on the list (dead or alive); null when the list
    /// holds another number.
    const GoEventHandlerBase* m_sole = nullptr;
};

class CoPlacement : public ComponentT<CoPlacement> {
public:
    static constexpr const char* className = "CoPlacement";
    struct MyDef : ComponentDefT<CoPlacement> {
        MyDef();
    };

    CoPlacement();

    /// The effective transform: the stored one, shifted by `parallaxOffset`
    /// when the parallax scale is not 0 (position only). Renderers, bodies and
    /// attachments read the object's transform here.
    const Mat3& getTransform();
    /// The stored transform, without parallax.
    const Mat3& getStoredTransform() const {
        if (m_follow) catchUp();
        return m_transform;
    }
    /// Stores the transform and fires the event with it.
    void setTransform(const Mat3& transform);
    /// The same, but the event passes over `writer`, the handler of the
    /// component that writes (which hears its own write as no news).
    void setTransformFrom(const Mat3& transform, const GoEventHandlerBase* writer);
    /// Stores the transform that, with the current parallax shift, looks like
    /// `transform`; fires the event with what it stored.
    void setParallaxedTransform(const Mat3& transform);
    /// The share `m_parallaxScale` of the space's view centre, limited to one
    /// axis by `m_parallaxAxis`; (0, 0) for an object outside an environment.
    Vec2 parallaxOffset() const;
    /// The inverse of the stored transform (not of the parallaxed one).
    const Mat3& getInverseTransform();

    /// Follows `source` on demand, for `follower`: from now on the stored
    /// transform is the source's stored one times `offset`, as of the source's
    /// last store, worked out when it is read rather than at each store of the
    /// source; a store here holds until the source's next one. No event fires
    /// for those moves: a subscription to this placement ends the following
    /// and has the follower follow by the source's event again. For a
    /// placement that no one listens to when it starts following.
    void followOnDemand(CoPlacement* source, const Mat3& offset, CoTransformAttach* follower);
    /// The offset of the following from now on; where the source's last store
    /// put the placement stays.
    void setFollowOffset(const Mat3& offset);
    /// Ends following on demand; the transform stays where the source's last store put it.
    void stopFollowing();
    bool followsOnDemand() const { return m_follow != nullptr; }
    /// Counts the stores of the transform (those worked out on demand included).
    uint64_t storeCount() const { return m_stores; }
    /// `storeCount` when it vouches for `getTransform`, else `kNoVouching`:
    /// the effective transform changes only by a store, which counts, unless
    /// the placement follows another on demand (its catch-up waits for a
    /// read) or shifts with the view (parallax). A reader that keeps what it
    /// worked out of the transform with this may trust it while it holds.
    uint64_t vouchingStoreCount() const { return m_follow || m_parallaxScale != 0 ? kNoVouching : m_stores; }
    static constexpr uint64_t kNoVouching = ~uint64_t(0);

    /// What a listener that only needs to know whether the placement stored
    /// since it last looked keeps instead of a handler: every store sets
    /// `heard`, and the first since it was cleared counts up `heardCount`
    /// (when set). A store then costs the listener one write, not a call.
    struct StoreMark {
        bool heard = false;
        int* heardCount = nullptr;
    };
    /// Has every store from now on set `mark` (before any handler is called),
    /// until `clearStoreMark`. One mark at a time: false, and nothing changes,
    /// when another is set or the placement follows on demand.
    bool setStoreMark(StoreMark* mark);
    /// Ends `setStoreMark(mark)`; nothing when another mark is set.
    void clearStoreMark(const StoreMark* mark) {
        if (m_storeMark == mark) m_storeMark = nullptr;
    }
    /// Whether anyone hears the stores: a handler on the event (live or
    /// not yet dropped) or a store mark. A placement listened to does not
    /// start following on demand.
    bool isListenedTo() const { return m_storeMark != nullptr || m_transformChangedEvent.handlerCount() != 0; }

    /// Fired with the newly stored transform.
    PlacementEvent m_transformChangedEvent{this};

private:
    friend class PlacementEvent;
    struct Follow {
        StrongPtr<CoPlacement> source;
        Mat3 offset;
        uint64_t seen = 0;  ///< the source's store count when last worked out
        WeakPtr<CoTransformAttach> follower;
    };
    /// Works out the transform from the source when it has stored since.
    void catchUp() const;
    void onSubscribe();

    // What a store writes and a read of the transform reads, the parallax
    // scale below included, lie side by side after the event: a ship's
    // pieces are stored and read by the hundred at every step, and so touch
    // one or two lines of each placement rather than four.
    mutable Mat3 m_transform = Mat3::identity();
    mutable uint64_t m_stores = 0;
    std::unique_ptr<Follow> m_follow;
    StoreMark* m_storeMark = nullptr;
    mutable bool m_inverseStale = true;

public:
    float m_parallaxScale = 0;              ///< share of the view centre added to the position; 0 is off
    int m_parallaxAxis = -1;                ///< parallax on: negative both axes, 0 only x, positive only y
    Mat3 m_childOffset = Mat3::identity();  ///< transform relative to the parent, applied when it starts
    std::string m_spaceName = "default";    ///< graphics space (render layer) the object lives in

private:
    Mat3 m_inverse;
    Mat3 m_parallaxed;
};

template <class... Args>
StrongPtr<PlacementEvent::Handler> PlacementEvent::subscribe(Args&&... args) {
    m_placement->onSubscribe();
    StrongPtr<Handler> handler = GoEvent<bool(const Mat3&)>::subscribe(std::forward<Args>(args)...);
    // A subscription outside a firing drops the dead handlers first: a
    // list of one is then the new handler alone. Inside one, the list
    // keeps the firing's handlers and so holds more than one.
    m_sole = handlerCount() == 1 ? handler.get() : nullptr;
    return handler;
}
using CoTemplCoPlacement = CoTemplT<CoPlacement>;

/// The parallax rule, for placements and for the spaces that draw them: the
/// share `scale` of the view centre, on both axes for a negative axis, x only
/// for 0, y only for a positive one.
Vec2 parallaxShift(float scale, int axis, const Vec2& viewCentre);

/// The position of the object's effective transform; (0, 0) for null. A
/// missing placement is reported (`GameObject::co`) and gives (0, 0).
Vec2 positionOf(GameObject* object);

/// Puts a child made after its parent started where its offset places it
/// under the parent, in the parent's graphics space, as the parent's start
/// does for the children it starts with. Nothing when either has no placement.
void placeUnderParent(GameObject* child);
/// The same for a child's placement and its parent's: the child takes the
/// parent's space and the parent's stored transform times its offset. When
/// that product is not usable (`isUsableTransform`) under a usable parent,
/// as offsets nested deep enough make it, the child is reported on "error"
/// and takes the parent's transform, as it would without an offset.
void placeChildUnder(CoPlacement& child, const CoPlacement& parent);
