#pragma once
/// `CoShapeSource` (tag "shapeSource"): gives its object an outline, in the
/// object's own local pixels, and a density. It does nothing by itself: bodies
/// build their fixtures from it, the builder turns it into rings, renderers
/// and hit tests read it. No hooks.
///
/// A template's shape is shared by every component made from it, so a shape
/// is never changed once read: code that needs another outline builds a new
/// shape and sets it.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "shape/Shape.h"

#include <cstdint>

class CoPlacement;

/// The "shape" property's XML: the property element holds one shape element.
/// A property element with a child that is not a shape reads as no shape and
/// is reported as a bad value; an empty one reads as no shape.
template <>
struct PropertyCodec<StrongPtr<Shape>> {
    static const char* kind() { return "a shape element (poly, convexPoly, circle, line, polyLine, spline, multi)"; }
    static bool read(const TiXmlElement& e, StrongPtr<Shape>& out);
    static void write(TiXmlElement& e, const StrongPtr<Shape>& v);
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};

class CoShapeSource : public ComponentT<CoShapeSource> {
public:
    static constexpr const char* className = "CoShapeSource";
    struct MyDef : ComponentDefT<CoShapeSource> {
        MyDef();
    };

    CoShapeSource();

    /// Stores the pointer: the shape is shared, not copied.
    void setShape(const StrongPtr<Shape>& shape);
    /// Shapes set on sources of objects that had started, in every
    /// environment (sets while an object is made are left out): whoever keeps
    /// what it read of started sources' shapes need look again only when this
    /// has changed.
    static uint64_t shapeSetCount() { return s_shapeSets; }
    void setDensity(float density) { m_density = density; }
    const StrongPtr<Shape>& getShape() const { return m_shape; }
    float getDensity() const { return m_density; }
    CoPlacement* getPlacement() const { return m_placement; }

    /// The object's transform (the identity when it has no placement).
    Mat3 getTransform() const;
    /// The shape's closest point to a world point, in world pixels; margin is
    /// in local units. The world point is brought into the shape's frame with
    /// the transpose of the placement's rotation: exact for rotations and
    /// mirroring, distorted under a scaled placement. Needs a shape.
    Vec2 closestPoint(const Vec2& worldPoint, float margin) const;
    /// Whether the world point lies in or on the shape (no tolerance); false
    /// without a shape (one the data left out or could not read).
    bool containsPoint(const Vec2& worldPoint) const;
    /// Corners of the shape's box under the placement. Need a shape.
    Vec2 boundsMin() const;
    Vec2 boundsMax() const;

private:
    StrongPtr<Shape> m_shape;            ///< outline in local pixels; null until set
    float m_density = 1.0f;              ///< mass per unit of area for the body's fixtures; data never sets one below 0
    CoPlacement* m_placement = nullptr;  ///< sibling placement, wired at start
    static uint64_t s_shapeSets;
};
using CoTemplCoShapeSource = CoTemplT<CoShapeSource>;
