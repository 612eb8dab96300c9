#pragma once
/// A group of shapes owned in order, answering as their union.

#include "shape/Shape.h"

#include <vector>

class ShapeMulti : public Shape {
public:
    static constexpr int kTypeId = 6;

    /// Clones every child in order: the copy shares no child.
    StrongPtr<Shape> clone() const override;
    /// `area` = the sum of the children's cached `area`; children are not rebuilt.
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// The answer of the child whose answer is nearest p (p itself when some
    /// child contains it); p when there are no children.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    /// A child chosen in proportion to its cached `area`, then its random
    /// point; the origin when there are no children.
    Vec2 randomPoint() const override;
    /// Same children in the same order.
    bool equals(const Shape& other) const override;
    ShapeBox bounds(const Mat3& m) const override;
    /// Passes the visitor to each child in order.
    void accept(ShapeVisitor& visitor) override;

    const std::vector<StrongPtr<Shape>>& shapes() const { return m_shapes; }
    void setShapes(const std::vector<StrongPtr<Shape>>& shapes) { m_shapes = shapes; }
    void addShape(const StrongPtr<Shape>& shape) { m_shapes.push_back(shape); }

private:
    std::vector<StrongPtr<Shape>> m_shapes;
};
