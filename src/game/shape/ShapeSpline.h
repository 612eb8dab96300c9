#pragma once
/// A curve of cubic Bézier segments. Control points come in triplets, one per
/// knot: in-handle, anchor, out-handle; each segment runs from one anchor to
/// the next through the first's out-handle and the second's in-handle, and a
/// cyclic spline closes back to its first anchor. `rebuild` flattens the curve
/// and gives it a solid band 100 pixels wide made of convex pieces: inside a
/// counter-clockwise closed curve, to the right of anything else.

#include "shape/PolygonAlgorithms.h"
#include "shape/Shape.h"
#include "shape/ShapeConvexPoly.h"

#include <vector>

class ShapeSpline : public Shape {
public:
    static constexpr int kTypeId = 7;
    /// Maximum distance in pixels between the curve and its flattened chords.
    static constexpr float kFlattenTolerance = 1.0f;
    /// Width of the solid band, pixels.
    static constexpr float kBandThickness = 100.0f;

    /// Copies only the control points: the copy is open and has no handle types.
    StrongPtr<Shape> clone() const override;
    /// Rebuilds the band pieces; `area` is not computed (stays 0).
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// As a polygon over the band pieces.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    /// A point of the band for a cyclic spline; for an open one, a point of
    /// the bounds moved onto the nearest band piece.
    Vec2 randomPoint() const override;
    /// Compares the control points only.
    bool equals(const Shape& other) const override;
    /// The box of the transformed control points, handles included.
    ShapeBox bounds(const Mat3& m) const override;
    void accept(ShapeVisitor& visitor) override;

    /// The curve as a point list, each segment split where it strays from its
    /// chord by at least tolerance; anchors shared once, a cyclic curve ending
    /// on its first anchor; reversed when not counter-clockwise.
    VertexList flattenSpline(float tolerance) const;
    /// (n − 3) / 3 segments for n control points, one more when cyclic; 0 when
    /// that is not positive.
    int segmentCount() const;

    const VertexList& vertices() const { return m_vertices; }
    const std::vector<int>& handleTypes() const { return m_handleTypes; }
    bool cyclic() const { return m_cyclic; }
    const std::vector<StrongPtr<ShapeConvexPoly>>& pieces() const { return m_pieces; }
    void setVertices(const VertexList& vertices) { m_vertices = vertices; }
    /// Stored and written back for the editors; no shape operation reads it.
    void setHandleTypes(const std::vector<int>& types) { m_handleTypes = types; }
    void setCyclic(bool cyclic) { m_cyclic = cyclic; }

private:
    VertexList m_vertices;
    std::vector<int> m_handleTypes;
    bool m_cyclic = false;
    std::vector<StrongPtr<ShapeConvexPoly>> m_pieces;
};
