/*
 * Answers queries on a polygon through its edges and their outward normals. The vertices must run
 * counter-clockwise, because the opposite order would flip the normals and make inside points
 * count as outside.
 */
#include "shape/ShapeConvexPoly.h"

#include "shape/ShapeVisitor.h"

#include <cfloat>

StrongPtr<Shape> ShapeConvexPoly::clone() const {
    StrongPtr<ShapeConvexPoly> copy(new ShapeConvexPoly);
    copy->m_vertices = m_vertices;
    copy->rebuild();
    return copy;
}

void ShapeConvexPoly::rebuild() { m_area = polygonArea(m_vertices); }

Vec2 ShapeConvexPoly::closestPoint(const Vec2& p, float margin) const {
    // This stays the answer when no edge has p beyond its margin, and also for a polygon without
    // vertices.
    Vec2 result = p;
    float best = FLT_MAX;
    const size_t n = m_vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = m_vertices[i];
        const Vec2& b = m_vertices[(i + 1) % n];
        const Vec2 nrm = outwardNormal(a, b);
        if (Vec2::dot(p, nrm) > Vec2::dot(a, nrm) + margin) {
            // Beyond a corner several edges qualify and the nearest segment point wins. For a
            // square from 0 to 10 and p at (13, 14), the right and top edges both give (10, 10).
            const Vec2 c = closestPointOnSegment(p, a, b);
            const float d = (c - p).lengthSquared();
            if (d < best) {
                result = c;
                best = d;
            }
        }
    }
    return result;
}

Vec2 ShapeConvexPoly::randomPoint() const {
    if (m_vertices.empty()) return Vec2();
    return rejectionSample(*this, m_vertices[0]);
}

bool ShapeConvexPoly::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    // The comparison is by position in the list, so the same outline started from another vertex
    // is not equal.
    return m_vertices == static_cast<const ShapeConvexPoly&>(other).m_vertices;
}

ShapeBox ShapeConvexPoly::bounds(const Mat3& m) const {
    ShapeBox box = ShapeBox::empty();
    for (const Vec2& v : m_vertices) box.add(m.transformPoint(v));
    return box;
}

void ShapeConvexPoly::accept(ShapeVisitor& visitor) { visitor.visitConvexPoly(*this); }
