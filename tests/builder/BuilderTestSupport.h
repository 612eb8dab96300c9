#pragma once
// Shared by the builder's overlap and weld site tests: started objects, made
// without an environment, with a placement, a shape source and the builder's
// marker components asked for.

#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeTestSupport.h"

namespace buildertest {

using shapetest::rect;

inline StrongPtr<Shape> convex(const VertexList& v) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices(v);
    c->rebuild();
    return c;
}

enum Marker { kNone = 0, kRivetable = 1, kNonoverlap = 2, kZone = 4, kBody = 8 };

/// A started object at transform m with a shape source holding shape (none
/// when null) and the marker components asked for.
inline StrongPtr<GameObject> makeObject(const StrongPtr<Shape>& shape, const Mat3& m, int markers,
                                        GameObject* parent = nullptr) {
    StrongPtr<GameObject> object(new GameObject);
    StrongPtr<CoPlacement> placement(new CoPlacement);
    placement->setTransform(m);
    object->setComponent(CoPlacement::typeName(), placement.get());
    if (shape) {
        StrongPtr<CoShapeSource> source(new CoShapeSource);
        source->setShape(shape);
        object->setComponent(CoShapeSource::typeName(), source.get());
    }
    if (markers & kRivetable) object->setComponent(CoBuilderRivetable::typeName(), new CoBuilderRivetable);
    if (markers & kNonoverlap) object->setComponent(CoBuilderNonoverlap::typeName(), new CoBuilderNonoverlap);
    if (markers & kZone) object->setComponent(CoBuildZone::typeName(), new CoBuildZone);
    // The overlap test only asks whether a body is there.
    if (markers & kBody) object->setComponent("body", new Component);
    if (parent) {
        object->setParent(parent);
        parent->addChild(object.get());
    }
    object->start();
    return object;
}

}  // namespace buildertest
