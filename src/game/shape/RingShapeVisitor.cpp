/*
 * Collects a shape's convex pieces as world-pixel rings in one result object. Polygons and sampled
 * circles both pass through addRing, which applies the transform fixed at construction, so the
 * result is complete once the shape has accepted the visitor.
 */
#include "shape/RingShapeVisitor.h"

#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"

#include <algorithm>
#include <cmath>

namespace {
// A rivet's ring radius, pixels.
constexpr float kRivetRadius = 3.0f;
// Ten steps of 0.6283185 radian make one full turn, so changing either constant alone leaves the
// ring open or overlapping.
constexpr int kCircleSides = 10;
constexpr float kCircleStep = 0.6283185f;
}  // namespace

RingShapeVisitor::RingShapeVisitor(GameObject* id, const Mat3& transform, bool smallCircles)
    : m_result(new OverlapRings(StrongPtr<OverlapKey>(new OverlapKey(id)))),
      m_transform(transform),
      m_smallCircles(smallCircles) {}

namespace {
Mat3 placementOf(GameObject* object) {
    // A null object gives the identity, which leaves the points at their local coordinates.
    CoPlacement* placement = object ? object->co<CoPlacement>() : nullptr;
    return placement ? placement->getTransform() : Mat3::identity();
}
}  // namespace

RingShapeVisitor::RingShapeVisitor(GameObject* id, GameObject* object, bool smallCircles)
    : RingShapeVisitor(id, placementOf(object), smallCircles) {}

void RingShapeVisitor::visitConvexPoly(ShapeConvexPoly& poly) { addRing(poly.vertices()); }

void RingShapeVisitor::visitCircle(ShapeCircle& circle) {
    // The radius is applied in local pixels, before the transform, so a scaling transform would
    // resize the rivet's ring as well.
    const float r = m_smallCircles ? kRivetRadius : circle.radius();
    VertexList points;
    for (int i = 0; i < kCircleSides; ++i) {
        const float a = static_cast<float>(i) * kCircleStep;
        points.push_back(circle.center() + Vec2(std::cos(a), std::sin(a)) * r);
    }
    addRing(points);
    m_result->setMark(m_transform.transformPoint(circle.center()), m_smallCircles);
}

void RingShapeVisitor::addRing(const VertexList& local) {
    VertexList world;
    world.reserve(local.size());
    for (const Vec2& v : local) world.push_back(m_transform.transformPoint(v));
    // Mirroring turns a counter-clockwise outline clockwise. The order must be restored before
    // finish, or the computed normals would point inward and clipping would keep the wrong side.
    if (m_transform.isMirrored()) std::reverse(world.begin(), world.end());
    StrongPtr<Ring> ring(new Ring(world));
    ring->finish();
    m_result->addRing(ring);
}
