#pragma once
/// An open chain of segments, in local pixels. It encloses nothing: its
/// `area` is its length.

#include "shape/PolygonAlgorithms.h"
#include "shape/Shape.h"

class ShapePolyLine : public Shape {
public:
    static constexpr int kTypeId = 5;

    StrongPtr<Shape> clone() const override;
    /// `area` = the sum of the segment lengths.
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// The nearest point of the chain (the first vertex when there is one
    /// vertex, p when there is none); the margin plays no part.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    /// Uniform along the chain's length; the origin when there are no vertices.
    Vec2 randomPoint() const override;
    bool equals(const Shape& other) const override;
    ShapeBox bounds(const Mat3& m) const override;
    void accept(ShapeVisitor& visitor) override;

    const VertexList& vertices() const { return m_vertices; }
    void setVertices(const VertexList& vertices) { m_vertices = vertices; }

private:
    VertexList m_vertices;
};
