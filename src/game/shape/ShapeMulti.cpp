/*
 * Forwards each query to the children and combines their answers. The group has no visitor
 * operation of its own, so a visitor sees just the children. Children must be rebuilt before the
 * group, whose area sums their cached values.
 */
#include "shape/ShapeMulti.h"

#include "shape/PolygonAlgorithms.h"

#include <cfloat>

StrongPtr<Shape> ShapeMulti::clone() const {
    StrongPtr<ShapeMulti> copy(new ShapeMulti);
    // Each child's clone arrives rebuilt, so the rebuild below sums current areas.
    for (const auto& child : m_shapes) copy->m_shapes.push_back(child->clone());
    copy->rebuild();
    return copy;
}

void ShapeMulti::rebuild() {
    m_area = 0.0f;
    for (const auto& child : m_shapes) m_area += child->area();
}

Vec2 ShapeMulti::closestPoint(const Vec2& p, float margin) const { return closestOfParts(m_shapes, p, margin); }

Vec2 ShapeMulti::randomPoint() const {
    if (m_shapes.empty()) return Vec2();
    // With areas 2 and 6, a draw of 0.5 makes c 4: the first child is passed, c drops to 2 and the
    // second is chosen. Line children weigh in by their length.
    float c = randomUnit() * m_area;
    for (const auto& child : m_shapes) {
        if (!(child->area() < c)) return child->randomPoint();
        c -= child->area();
    }
    // Reached when rounding in the subtractions leaves c above the last child's area.
    return m_shapes.back()->randomPoint();
}

bool ShapeMulti::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    const auto& o = static_cast<const ShapeMulti&>(other);
    if (m_shapes.size() != o.m_shapes.size()) return false;
    for (size_t i = 0; i < m_shapes.size(); ++i)
        if (!m_shapes[i]->equals(*o.m_shapes[i])) return false;
    return true;
}

ShapeBox ShapeMulti::bounds(const Mat3& m) const {
    ShapeBox box = ShapeBox::empty();
    for (const auto& child : m_shapes) box.unite(child->bounds(m));
    return box;
}

void ShapeMulti::accept(ShapeVisitor& visitor) {
    for (const auto& child : m_shapes) child->accept(visitor);
}
