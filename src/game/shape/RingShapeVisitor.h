#pragma once
/// Turns a shape into an `OverlapRings` in world pixels: every convex piece
/// (of convex polygons, polygons, splines, through multi shapes) becomes a
/// ring, a circle becomes a 10-sided ring, lines give nothing. With small
/// circles a circle stands for a rivet: a ring of radius 3 whose centre is
/// kept as the area's point.

#include "shape/OverlapRings.h"
#include "shape/ShapeVisitor.h"

class GameObject;

class RingShapeVisitor : public ShapeVisitor {
public:
    /// Rings keyed by id, placed by transform (local to world pixels).
    RingShapeVisitor(GameObject* id, const Mat3& transform, bool smallCircles);
    /// Rings keyed by id, placed by object's placement as it is now; an object
    /// without a placement is reported and leaves the shape where it is.
    RingShapeVisitor(GameObject* id, GameObject* object, bool smallCircles);

    void visitConvexPoly(ShapeConvexPoly& poly) override;
    void visitCircle(ShapeCircle& circle) override;

    const StrongPtr<OverlapRings>& result() const { return m_result; }

private:
    /// Transforms the local points into a finished ring, counter-clockwise
    /// also under a mirroring transform, kept whatever it has left.
    void addRing(const VertexList& local);

    StrongPtr<OverlapRings> m_result;
    Mat3 m_transform;
    bool m_smallCircles;
};
