#pragma once
/// A convex polygon, counter-clockwise (positive signed area) by convention:
/// the form every other area shape is broken into for the physics engine and
/// the ring code.

#include "shape/PolygonAlgorithms.h"
#include "shape/Shape.h"

class ShapeConvexPoly : public Shape {
public:
    static constexpr int kTypeId = 2;

    StrongPtr<Shape> clone() const override;
    /// `area` = the polygon's area.
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// p when it lies inside, on or within margin outside every edge line;
    /// otherwise the nearest point of the edges p lies outside of.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    Vec2 randomPoint() const override;
    bool equals(const Shape& other) const override;
    ShapeBox bounds(const Mat3& m) const override;
    void accept(ShapeVisitor& visitor) override;

    const VertexList& vertices() const { return m_vertices; }
    void setVertices(const VertexList& vertices) { m_vertices = vertices; }

private:
    VertexList m_vertices;
};
