/*
 * Answers shape queries for one segment from its two end points; rebuild must follow a change of
 * either end to keep the cached length current.
 */
#include "shape/ShapeLine.h"

#include "shape/PolygonAlgorithms.h"
#include "shape/ShapeVisitor.h"

StrongPtr<Shape> ShapeLine::clone() const {
    StrongPtr<ShapeLine> copy(new ShapeLine);
    copy->m_v0 = m_v0;
    copy->m_v1 = m_v1;
    copy->rebuild();
    return copy;
}

void ShapeLine::rebuild() { m_area = (m_v1 - m_v0).length(); }

Vec2 ShapeLine::closestPoint(const Vec2& p, float) const { return closestPointOnSegment(p, m_v0, m_v1); }

// A draw of 0.25 on a segment from (0, 0) to (8, 0) gives (2, 0).
Vec2 ShapeLine::randomPoint() const { return m_v0 + (m_v1 - m_v0) * randomUnit(); }

bool ShapeLine::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    const auto& o = static_cast<const ShapeLine&>(other);
    // Direction counts: a segment with its ends swapped is not equal.
    return m_v0 == o.m_v0 && m_v1 == o.m_v1;
}

ShapeBox ShapeLine::bounds(const Mat3& m) const {
    ShapeBox box = ShapeBox::empty();
    box.add(m.transformPoint(m_v0));
    box.add(m.transformPoint(m_v1));
    return box;
}

void ShapeLine::accept(ShapeVisitor& visitor) { visitor.visitLine(*this); }
