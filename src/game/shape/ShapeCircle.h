#pragma once
/// A disc given by its centre and radius, in local pixels.

#include "shape/Shape.h"

class ShapeCircle : public Shape {
public:
    static constexpr int kTypeId = 3;

    StrongPtr<Shape> clone() const override;
    /// `area` = radius² × 3.1415925.
    void rebuild() override;
    int typeId() const override { return kTypeId; }
    /// p when within radius + margin of the centre, else the point at that
    /// distance toward p.
    Vec2 closestPoint(const Vec2& p, float margin) const override;
    /// Uniform over the circle's bounding square, not the disc: the corners
    /// outside the disc can be drawn.
    Vec2 randomPoint() const override;
    bool equals(const Shape& other) const override;
    /// The transformed centre ± radius; the radius is not scaled by m.
    ShapeBox bounds(const Mat3& m) const override;
    void accept(ShapeVisitor& visitor) override;

    const Vec2& center() const { return m_center; }
    float radius() const { return m_radius; }
    void setCenter(const Vec2& center) { m_center = center; }
    void setRadius(float radius) { m_radius = radius; }

private:
    Vec2 m_center;          ///< local pixels
    float m_radius = 0.0f;  ///< pixels
};
