#pragma once
/// A polygon with holes: counter-clockwise rings are outlines, all others are
/// holes. `rebuild` breaks it into convex pieces of at most 8 vertices, which
/// answer the point queries and become the physics fixtures.

#include "shape/PolygonAlgorithms.h"
#include "shape/Shape.h"
#include "shape/ShapeConvexPoly.h"

#include <vector>

class ShapePoly : public Shape {
public:
    static constexpr int kTypeId = 1;

    /// Copies the rings; the copy decomposes itself.
    StrongPtr<Shape> clone() const override;
    /// `area` = the area of the first ring alone (holes are not subtracted);
    /// the pieces are rebuilt from all rings. Rings that cannot be decomposed
    /// (crossing edges, coordinates that are not numbers) are reported on the
    /// "error" log channel and give no pieces.
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// p when it lies in some piece grown by margin, else the nearest point
    /// of the pieces' outlines.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    Vec2 randomPoint() const override;
    bool equals(const Shape& other) const override;
    /// The union of the pieces' boxes.
    ShapeBox bounds(const Mat3& m) const override;
    void accept(ShapeVisitor& visitor) override;

    const std::vector<VertexList>& rings() const { return m_rings; }
    void setRings(const std::vector<VertexList>& rings) { m_rings = rings; }
    /// Derived by `rebuild`; the pieces' own `area` is not computed.
    const std::vector<StrongPtr<ShapeConvexPoly>>& pieces() const { return m_pieces; }

private:
    std::vector<VertexList> m_rings;
    std::vector<StrongPtr<ShapeConvexPoly>> m_pieces;
};
