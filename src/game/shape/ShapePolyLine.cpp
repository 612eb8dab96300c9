/*
 * Handles an open chain of segments: the last vertex is not joined to the first. The cached area
 * is the total length, which randomPoint uses to spread its draws evenly along the chain, so
 * rebuild must follow any change of vertices.
 */
#include "shape/ShapePolyLine.h"

#include "shape/ShapeVisitor.h"

StrongPtr<Shape> ShapePolyLine::clone() const {
    StrongPtr<ShapePolyLine> copy(new ShapePolyLine);
    copy->m_vertices = m_vertices;
    copy->rebuild();
    return copy;
}

void ShapePolyLine::rebuild() {
    m_area = 0.0f;
    // Writing i + 1 < size avoids size - 1, which would wrap around to a huge value for an empty
    // list.
    for (size_t i = 0; i + 1 < m_vertices.size(); ++i) m_area += (m_vertices[i + 1] - m_vertices[i]).length();
}

Vec2 ShapePolyLine::closestPoint(const Vec2& p, float) const {
    if (m_vertices.empty()) return p;
    // Starting from the first vertex gives a chain of one point an answer although it has no
    // segments.
    Vec2 result = m_vertices[0];
    float best = (result - p).lengthSquared();
    for (size_t i = 0; i + 1 < m_vertices.size(); ++i) {
        const Vec2 c = closestPointOnSegment(p, m_vertices[i], m_vertices[i + 1]);
        const float d = (c - p).lengthSquared();
        if (d < best) {
            result = c;
            best = d;
        }
    }
    return result;
}

Vec2 ShapePolyLine::randomPoint() const {
    if (m_vertices.empty()) return Vec2();
    // The fallback at the end reads the second vertex, so a single point must return here.
    if (m_vertices.size() == 1) return m_vertices[0];
    // With segments of 3 and 5 pixels, a draw of 0.5 makes c 4: the first segment uses up 3 and
    // the point lies 1 pixel along the second.
    float c = randomUnit() * m_area;
    for (size_t i = 0; i + 1 < m_vertices.size(); ++i) {
        const Vec2 e = m_vertices[i + 1] - m_vertices[i];
        const float g = e.length();
        if (c <= g) return m_vertices[i] + normaliseOrKeep(e) * c;
        c -= g;
    }
    // Rounding left c beyond the last segment.
    return m_vertices[0] + (m_vertices[1] - m_vertices[0]) * randomUnit();
}

bool ShapePolyLine::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    return m_vertices == static_cast<const ShapePolyLine&>(other).m_vertices;
}

ShapeBox ShapePolyLine::bounds(const Mat3& m) const {
    ShapeBox box = ShapeBox::empty();
    for (const Vec2& v : m_vertices) box.add(m.transformPoint(v));
    return box;
}

void ShapePolyLine::accept(ShapeVisitor& visitor) { visitor.visitPolyLine(*this); }
