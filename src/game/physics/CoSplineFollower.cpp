/*
 * Moves an object along another object's vertex chain by arc length. `start` and `update` both go
 * through `setProgress`, which clamps and stores the progress, asks `pathPoint` for the world
 * point and writes it to the placement. `pathPoint` checks the path afresh on each call, so a path
 * object that changes or disappears is noticed while moving.
 */
#include "physics/CoSplineFollower.h"

#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "physics/RequireSibling.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapePolyLine.h"
#include "shape/ShapeSpline.h"

CoSplineFollower::MyDef::MyDef() {
    property("pathGo", &CoSplineFollower::m_pathGo);
    property("travelTime", &CoSplineFollower::m_travelTime, kNonNegative);
    componentRef(&CoSplineFollower::m_placement);
}

namespace {

// The shape's own vertex chain, or null for a shape that has none.
const VertexList* vertexChain(const Shape& shape) {
    switch (shape.typeId()) {
    case ShapeSpline::kTypeId: return &static_cast<const ShapeSpline&>(shape).vertices();
    case ShapePolyLine::kTypeId: return &static_cast<const ShapePolyLine&>(shape).vertices();
    // The polygon's closing edge, from last vertex to first, is not part of the chain, so the
    // follower stops at the last vertex.
    case ShapeConvexPoly::kTypeId: return &static_cast<const ShapeConvexPoly&>(shape).vertices();
    default: return nullptr;
    }
}

// The point at distance c along the chain; the last vertex beyond its end.
Vec2 pointAlong(const VertexList& v, float c) {
    // Uses up c segment by segment: with segments of 30 and 10, c = 35 leaves 5 for the second, so
    // d is 0.5 and the point is its middle.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        const float g = (v[i + 1] - v[i]).length();
        if (c <= g) {
            // Coinciding vertices give g = 0, where c / g could be 0 / 0.
            const float d = g > 0.0f ? c / g : 0.0f;
            return v[i + 1] * d + v[i] * (1.0f - d);
        }
        c -= g;
    }
    // Reached with a single vertex, or when rounding leaves c just above the last segment. The
    // list must not be empty, which `pathPoint` checks first.
    return v.back();
}

}  // namespace

void CoSplineFollower::start(int) {
    if (!requireSibling(m_placement, "splineFollower", "placement")) return;
    setProgress(0.0f);
    addThinker(1.0f);
}

void CoSplineFollower::onKill() { m_pathGo = nullptr; }

void CoSplineFollower::update(float dt) {
    // A travel time of 0 gives an infinite step, which the clamp turns into the end.
    setProgress(m_progress + dt / m_travelTime);
}

void CoSplineFollower::setProgress(float x) {
    if (!(x > 0.0f))
        m_progress = 0.0f;
    else if (!(x < 1.0f))
        m_progress = 1.0f;
    else
        m_progress = x;
    Vec2 p;
    // The progress is kept even when the path gives no point, so the object then stays put while
    // its progress runs on.
    if (m_placement && pathPoint(m_progress, p)) m_placement->setTransform(Mat3::translation(p));
}

bool CoSplineFollower::pathPoint(float t, Vec2& out) {
    const char* fault = nullptr;
    const VertexList* chain = nullptr;
    CoShapeSource* source = nullptr;
    if (!m_pathGo) {
        fault = "has no path object";
    } else if (!(source = m_pathGo->find<CoShapeSource>())) {
        fault = "has a path object without a shapeSource";
    } else if (!source->getShape() || !(chain = vertexChain(*source->getShape()))) {
        fault = "has a path object whose shape is no chain of vertices (spline, polyLine or convexPoly)";
    } else if (chain->empty()) {
        fault = "has a path object whose shape has no vertices";
    }
    if (fault) {
        if (!m_reported) engError(formatMessage("splineFollower %s: the object stays where it is", fault));
        // Never cleared, so a path that recovers and fails again stays silent.
        m_reported = true;
        return false;
    }

    float length = 0.0f;
    for (size_t i = 0; i + 1 < chain->size(); ++i) length += ((*chain)[i + 1] - (*chain)[i]).length();
    const Vec2 local = pointAlong(*chain, length * t);
    // Without a placement on the path object, its vertices count as world pixels.
    auto* path = m_pathGo->find<CoPlacement>();
    out = path ? path->getTransform().transformPoint(local) : local;
    return true;
}
