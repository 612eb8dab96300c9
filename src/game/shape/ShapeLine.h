#pragma once
/// A straight segment between two ends, in local pixels. It encloses nothing:
/// its `area` is its length.

#include "shape/Shape.h"

class ShapeLine : public Shape {
public:
    static constexpr int kTypeId = 4;

    StrongPtr<Shape> clone() const override;
    /// `area` = the segment's length.
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// The nearest point of the segment; the margin plays no part.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    Vec2 randomPoint() const override;
    bool equals(const Shape& other) const override;
    ShapeBox bounds(const Mat3& m) const override;
    void accept(ShapeVisitor& visitor) override;

    const Vec2& v0() const { return m_v0; }
    const Vec2& v1() const { return m_v1; }
    void setV0(const Vec2& v) { m_v0 = v; }
    void setV1(const Vec2& v) { m_v1 = v; }

private:
    Vec2 m_v0;
    Vec2 m_v1;
};
