/*
 * Answers every query on a disc directly from its centre and radius. Only the area is derived, so
 * it alone goes stale when a setter is not followed by rebuild.
 */
#include "shape/ShapeCircle.h"

#include "shape/PolygonAlgorithms.h"
#include "shape/ShapeVisitor.h"

StrongPtr<Shape> ShapeCircle::clone() const {
    StrongPtr<ShapeCircle> copy(new ShapeCircle);
    copy->m_center = m_center;
    copy->m_radius = m_radius;
    copy->rebuild();
    return copy;
}

void ShapeCircle::rebuild() { m_area = m_radius * m_radius * 3.1415925f; }

Vec2 ShapeCircle::closestPoint(const Vec2& p, float margin) const {
    const float d = (p - m_center).length();
    const float reach = m_radius + margin;
    // With radius 10, margin 2 and p 24 away, reach / d is 0.5 and the answer lies 12 from the
    // centre.
    if (d > reach) return m_center + (p - m_center) * (reach / d);
    return p;
}

// Two separate statements fix which draw becomes x and which y; as constructor arguments their
// evaluation order would be unspecified.
Vec2 ShapeCircle::randomPoint() const {
    const float u = randomUnit();
    const float v = randomUnit();
    return m_center + Vec2((u - 0.5f) * m_radius * 2.0f, (v - 0.5f) * m_radius * 2.0f);
}

bool ShapeCircle::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    const auto& o = static_cast<const ShapeCircle&>(other);
    return m_center == o.m_center && m_radius == o.m_radius;
}

ShapeBox ShapeCircle::bounds(const Mat3& m) const {
    const Vec2 c = m.transformPoint(m_center);
    return {c.x() - m_radius, c.y() - m_radius, c.x() + m_radius, c.y() + m_radius};
}

void ShapeCircle::accept(ShapeVisitor& visitor) { visitor.visitCircle(*this); }
