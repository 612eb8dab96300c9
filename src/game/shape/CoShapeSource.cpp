#include "shape/CoShapeSource.h"

#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "object/PropertyRule.h"
#include "shape/ShapeXml.h"

bool PropertyCodec<StrongPtr<Shape>>::read(const TiXmlElement& e, StrongPtr<Shape>& out) {
    out = readShape(&e);
    return out || !e.FirstChildElement();
}

void PropertyCodec<StrongPtr<Shape>>::write(TiXmlElement& e, const StrongPtr<Shape>& v) {
    if (v) writeShape(*v, &e);
}

CoShapeSource::MyDef::MyDef() {
    property("shape", &CoShapeSource::setShape);
    property("density", &CoShapeSource::m_density, kNonNegative);
    componentRef(&CoShapeSource::m_placement);
}

uint64_t CoShapeSource::s_shapeSets = 0;

CoShapeSource::CoShapeSource() = default;

void CoShapeSource::setShape(const StrongPtr<Shape>& shape) {
    m_shape = shape;
    // Every component made from a template sets its shape before it joins
    // its object: only a set on one that may have been read already counts.
    const GameObject* owner = getOwner();
    if (owner && owner->getState() != GameObject::Created) ++s_shapeSets;
}

Mat3 CoShapeSource::getTransform() const { return m_placement ? m_placement->getTransform() : Mat3::identity(); }

Vec2 CoShapeSource::closestPoint(const Vec2& worldPoint, float margin) const {
    const Mat3 m = getTransform();
    const Vec2 d = worldPoint - m.getPosition();
    // Rᵀ (p − t): the transpose stands in for the inverse of the rotation part.
    const Vec2 local(m(0, 0) * d.x() + m(1, 0) * d.y(), m(0, 1) * d.x() + m(1, 1) * d.y());
    return m.transformPoint(m_shape->closestPoint(local, margin));
}

bool CoShapeSource::containsPoint(const Vec2& worldPoint) const {
    return m_shape && (closestPoint(worldPoint, 0.0f) - worldPoint).lengthSquared() == 0.0f;
}

Vec2 CoShapeSource::boundsMin() const {
    const ShapeBox box = m_shape->bounds(getTransform());
    return Vec2(box.minX, box.minY);
}

Vec2 CoShapeSource::boundsMax() const {
    const ShapeBox box = m_shape->bounds(getTransform());
    return Vec2(box.maxX, box.maxY);
}
