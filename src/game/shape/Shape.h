#pragma once
/// A two-dimensional outline in an object's local pixels: what a body collides
/// with, what a piece occupies in the builder, any area that needs a point
/// test or a random point.
///
/// Shapes are held by `StrongPtr` and may be shared (a component template and
/// every component made from it hold the same one), so a shape is not changed
/// after it has been read; `rebuild` only recomputes derived data. Setters only
/// store their value: whoever sets the members calls `rebuild` once at the end.

#include "core/Matrix.h"
#include "core/RefCounted.h"

#include <algorithm>
#include <cfloat>

class ShapeVisitor;

/// An axis-aligned box in pixels.
struct ShapeBox {
    float minX, minY, maxX, maxY;

    /// The box of nothing: minima at the largest float, maxima at its negation,
    /// so that adding any point or box yields that point or box.
    static ShapeBox empty();
    // Inline: a ship's bounds add every vertex of every piece at every step.
    void add(const Vec2& p) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    void unite(const ShapeBox& other) {
        minX = std::min(minX, other.minX);
        minY = std::min(minY, other.minY);
        maxX = std::max(maxX, other.maxX);
        maxY = std::max(maxY, other.maxY);
    }
};

class Shape : public RefCounted {
public:
    ~Shape() override = default;

    /// A new shape of the same class, rebuilt.
    virtual StrongPtr<Shape> clone() const = 0;
    /// Recomputes `area` and, for polygons and splines, the convex pieces.
    virtual void rebuild() = 0;
    /// 1 poly, 2 convex poly, 3 circle, 4 line, 5 poly-line, 6 multi, 7 spline.
    virtual int typeId() const = 0;
    /// p itself when p lies inside the shape grown by margin, otherwise the
    /// nearest point of the outline. Local pixels.
    virtual Vec2 closestPoint(const Vec2& p, float margin) const = 0;
    /// A random point of the shape from the engine's random sequence.
    virtual Vec2 randomPoint() const = 0;
    /// Same class and exactly equal defining data.
    virtual bool equals(const Shape& other) const = 0;
    /// The axis-aligned box of the shape under m.
    virtual ShapeBox bounds(const Mat3& m) const = 0;
    /// Double dispatch to the visitor's operation for this class.
    virtual void accept(ShapeVisitor& visitor) = 0;

    /// Cached by `rebuild`: the enclosed area of area shapes, the length of
    /// lines, the children's sum for a multi shape; 0 where never computed.
    float area() const { return m_area; }

protected:
    float m_area = 0.0f;
};

/// The nearest to p of the closest points of the parts (shapes held by
/// pointer); p itself when there are none.
template <class Parts>
Vec2 closestOfParts(const Parts& parts, const Vec2& p, float margin) {
    Vec2 result = p;
    float best = FLT_MAX;
    for (const auto& part : parts) {
        const Vec2 c = part->closestPoint(p, margin);
        const float d = (c - p).length();
        if (d < best) {
            result = c;
            best = d;
        }
    }
    return result;
}
