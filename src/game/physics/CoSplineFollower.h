#pragma once
/// `CoSplineFollower` (tag "splineFollower"): moves its object along a path at
/// constant speed and stops at the end. The path is the vertex chain of the
/// shape of another object (`m_pathGo`'s shape source: a spline's control
/// points as they stand, a poly-line's or convex polygon's vertices), taken in
/// that object's current transform, so the follower rides along when the path
/// object moves. The whole chain takes `m_travelTime` seconds however its
/// vertices are spaced. Every think the object's placement becomes the pure
/// translation to its point: rotation and scale are replaced.
///
/// A path of one vertex holds the object at that vertex. A path object that is
/// missing, has no shape source, or a shape without a vertex chain is reported
/// once and the object stays where it is. Needs a `placement` sibling.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"

class CoPlacement;

class CoSplineFollower : public ComponentT<CoSplineFollower> {
public:
    static constexpr const char* className = "CoSplineFollower";
    struct MyDef : ComponentDefT<CoSplineFollower> {
        MyDef();
    };

    /// Places the object at the start of the path, then thinks.
    void start(int phase) override;
    /// Advances the progress by dt / `m_travelTime`.
    void update(float dt) override;
    /// Lets go of the path object: a child following its parent's path would
    /// otherwise keep the pair alive for ever.
    void onKill() override;

    /// Clamps x into [0, 1] (anything not above 0, not a number included,
    /// gives 0), stores it and moves the object to that point of the path.
    void setProgress(float x);
    float getProgress() const { return m_progress; }

    /// The path point at progress t in world pixels; false (reported once) when
    /// the path is malformed.
    bool pathPoint(float t, Vec2& out);

    // Properties, in the order of the definition's table.
    StrongPtr<GameObject> m_pathGo;  ///< the path object; an object path in XML
    float m_travelTime = 1.0f;       ///< seconds from the start of the path to its end; not below 0

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the transform that is set

private:
    float m_progress = 0.0f;  ///< share of the path covered, [0, 1]
    bool m_reported = false;  ///< a malformed path has been reported
};
using CoTemplCoSplineFollower = CoTemplT<CoSplineFollower>;
