#pragma once
/// `CoTransformAttach`: keeps its object glued to a target object without a
/// physics joint. Whenever the target's placement changes, the object's
/// placement becomes the target's transform times `m_offset` (or, with
/// `m_noAngle`, only the position follows). By default the object dies with
/// its target. It works through the target's events only and never thinks.
/// The object must have a placement; so must the target. A target that is
/// the object itself, or that follows the object through attachments, is
/// logged on "error" and dropped.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

#include <cstdint>

class CoPlacement;

class CoTransformAttach : public ComponentT<CoTransformAttach> {
public:
    static constexpr const char* className = "CoTransformAttach";
    struct MyDef : ComponentDefT<CoTransformAttach> {
        MyDef();
    };

    using TransformHandler = GoEvent<bool(const Mat3&)>::Handler;
    using KilledHandler = GoEvent<bool()>::Handler;

    void start(int phase) override;
    /// Lets go of the target: a child attached to its own parent would
    /// otherwise keep the pair alive for ever through the strong reference.
    void onKill() override;

    /// Follows `target` from now on (null: follows nothing). Before start only
    /// the target is stored; start attaches.
    void setTarget(GameObject* target);
    /// Sets the transform relative to the target's; moves the object at once
    /// when it has started and follows a target (unless `m_noAngle`).
    void setOffset(const Mat3& offset);
    void setLayerOffset(float layerOffset);
    /// Stops following the target's moves until `resume`, which catches up
    /// at once; the target's death still counts. For objects whose place is
    /// asked for only now and then, so that they cost nothing while the
    /// target moves.
    void suspend();
    void resume();
    /// For an object whose placement no one listens to and that is read only
    /// now and then (a weld on its piece): the placement follows the target on
    /// demand (`CoPlacement::followOnDemand`), so the target's moves cost
    /// nothing here, and every read still sees the target's last store times
    /// the offset. Falls back to following by events with `m_noAngle` or
    /// `m_layerOnly`, or while the placement has listeners.
    void setFollowOnDemand(bool onDemand);
    /// Follows by the target's event from now on (a listener came to the
    /// placement that followed on demand, which has caught up already).
    void followByEvents();
    /// Counts the changes of target or offset made to suspended attachments
    /// (and suspends and resumes): whoever keeps where suspended objects would
    /// be knows from it when to look again.
    static uint64_t suspendedChanges() { return s_suspendedChanges; }
    /// How many of the latest changes `changedAt` still knows.
    static constexpr uint64_t kChangesKept = 256;
    /// The attachment the n-th change counted by `suspendedChanges` was made
    /// to, while it is among the last `kChangesKept`; null before the first
    /// or once forgotten. Only an address to look up: the attachment may have
    /// been freed since.
    static const CoTransformAttach* changedAt(uint64_t n);

    bool onTargetTransformChanged(const Mat3& targetTransform);
    bool onTargetKilled();

    CoPlacement* m_placement = nullptr;  ///< the own object's placement, wired at start
    StrongPtr<GameObject> m_targetGo;    ///< the object followed; an object path in XML
    bool m_offsetSet = false;            ///< an offset was given (property or setOffset)
    Mat3 m_offset = Mat3::identity();    ///< own transform relative to the target's
    float m_layerOffset = 0;             ///< kept for the data; nothing depends on it
    bool m_layerOffsetSet = false;
    bool m_layerOnly = false;        ///< true: the transform never follows the target
    bool m_noAngle = false;          ///< true: only the position follows
    bool m_detachOnDestroy = false;  ///< true: the object survives its target
    bool m_started = false;
    bool m_suspended = false;  ///< set by `suspend`: the target's moves are not followed
    bool m_onDemand = false;   ///< set by `setFollowOnDemand`
    StrongPtr<TransformHandler> m_transformHandler;
    StrongPtr<KilledHandler> m_killedHandler;

private:
    static uint64_t s_suspendedChanges;
    static const CoTransformAttach* s_changed[kChangesKept];
    void noteChangeWhileSuspended() {
        if (m_suspended) noteChange();
    }
    void noteChange() { s_changed[s_suspendedChanges++ % kChangesKept] = this; }
    /// Whether following the target would lead back to this object.
    bool closesLoop() const;
    void detach();
    void attach();
    /// Subscribes to the target's moves (or follows on demand) and takes its transform once.
    void follow();
    bool mayFollowOnDemand() const;
    /// Ends following the target's moves, by event or on demand.
    void stopFollowing();
};
using CoTemplCoTransformAttach = CoTemplT<CoTransformAttach>;
