/*
 * Walks a shape by its type id down to convex polygons and circles and makes one Box2D fixture for
 * each leaf it accepts. createShapeFixtures and addPieces call each other for composite shapes,
 * handing body, mapping, definition and listener on unchanged and adding up the counts. A refused
 * leaf counts 0 and its siblings are still made, so a body can end up with part of its shape.
 * Box2D makes no fixtures while its world is locked in a step, so call this between steps.
 */
#include "physics/ShapeFixtures.h"

#include "core/EngError.h"
#include "core/Strings.h"
#include "physics/PhysicsUnits.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"
#include "shape/ShapeSpline.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

bool finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Leaves that are dropped silently, such as a clockwise outline, do not come through here, so the
// listener does not hear of every missing fixture.
void report(ShapeFixtureListener* listener, const std::string& message) {
    engError(message);
    if (listener) listener->reported();
}

// Box2D merges vertices closer than half the linear slop and needs three left.
int distinctVertices(const b2Vec2* points, size_t count) {
    const float weld = 0.5f * b2_linearSlop;
    int distinct = 0;
    for (size_t i = 0; i < count; ++i) {
        bool unique = true;
        // A point is compared with all earlier ones, repeats included, so the count can fall below
        // the number Box2D would keep but not above it.
        for (size_t j = 0; j < i && unique; ++j) unique = b2DistanceSquared(points[i], points[j]) >= weld * weld;
        distinct += unique;
    }
    return distinct;
}

int addConvexPoly(b2Body& body, const ShapeConvexPoly& poly, const Mat3& local, const b2FixtureDef& def,
                  ShapeFixtureListener* listener) {
    // On the stack: every body made (each shot among them) passes here, and
    // a polygon with more vertices than Box2D takes is refused below anyway;
    // the rest of its points are only checked for being numbers.
    const VertexList& vertices = poly.vertices();
    const size_t count = vertices.size();
    const size_t kept = std::min(count, size_t(b2_maxPolygonVertices));
    b2Vec2 points[b2_maxPolygonVertices];
    bool allFinite = true;
    for (size_t i = 0; i < count; ++i) {
        const b2Vec2 p = toMetres(local.transformPoint(vertices[i]));
        allFinite = allFinite && finite(p);
        if (i < kept) points[i] = p;
    }
    // A mirror turns the outline clockwise; reversing keeps it counter-clockwise.
    if (local.isMirrored()) std::reverse(points, points + kept);

    // Must come before the turn test: comparisons with a NaN are false, so such an outline would
    // pass it.
    if (!allFinite) {
        report(listener, "A body's polygon has a coordinate that is not a number; it gets no fixture");
        return 0;
    }
    // Past this check count equals kept, so the reads below stay inside points.
    if (count > size_t(b2_maxPolygonVertices)) {
        report(listener,
               formatMessage("A body's convex polygon has %d vertices, more than the engine's %d; it gets no fixture",
                             int(count), b2_maxPolygonVertices));
        return 0;
    }
    // The count is tested first because points[1] and points[2] may be unset. Corners (0,0),
    // (1,0), (1,1) give a cross product of 1 and pass; (0,0), (1,1), (1,0) give -1 and are dropped
    // without a report.
    if (count < 3 || b2Cross(points[1] - points[0], points[2] - points[0]) <= 0.0f) return 0;
    if (distinctVertices(points, count) < 3) {
        report(listener, "A body's polygon is too small for the engine; it gets no fixture");
        return 0;
    }

    b2PolygonShape shape;
    shape.Set(points, int32(count));
    // CreateFixture clones the shape, so a local one is enough; copying def keeps the caller's
    // definition unchanged for the sibling pieces.
    b2FixtureDef fd = def;
    fd.shape = &shape;
    body.CreateFixture(&fd);
    if (listener) listener->made(shape);
    return 1;
}

int addCircle(b2Body& body, const ShapeCircle& circle, const Mat3& local, const b2FixtureDef& def,
              ShapeFixtureListener* listener) {
    b2CircleShape shape;
    shape.m_p = toMetres(local.transformPoint(circle.center()));
    shape.m_radius = circle.radius() * kMetresPerPixel;
    // The negated comparison also catches a NaN radius, which a plain test for <= 0 would let
    // through.
    if (!finite(shape.m_p) || !(shape.m_radius > 0.0f) || !std::isfinite(shape.m_radius)) {
        report(listener,
               formatMessage("A body's circle has centre (%f, %f) and radius %f; it gets no fixture",
                             double(circle.center().x()), double(circle.center().y()), double(circle.radius())));
        return 0;
    }
    b2FixtureDef fd = def;
    fd.shape = &shape;
    body.CreateFixture(&fd);
    if (listener) listener->made(shape);
    return 1;
}

template <class Pieces>
int addPieces(b2Body& body, const Pieces& pieces, const Mat3& local, const b2FixtureDef& def,
              ShapeFixtureListener* listener) {
    int made = 0;
    for (const auto& piece : pieces) made += createShapeFixtures(body, *piece, local, def, listener);
    return made;
}

}  // namespace

int createShapeFixtures(b2Body& body, const Shape& shape, const Mat3& local, const b2FixtureDef& def,
                        ShapeFixtureListener* listener) {
    // The casts are unchecked, so a type id must belong to exactly the class it is cast to.
    switch (shape.typeId()) {
    case ShapeConvexPoly::kTypeId:
        return addConvexPoly(body, static_cast<const ShapeConvexPoly&>(shape), local, def, listener);
    case ShapeCircle::kTypeId: return addCircle(body, static_cast<const ShapeCircle&>(shape), local, def, listener);
    case ShapeMulti::kTypeId:
        return addPieces(body, static_cast<const ShapeMulti&>(shape).shapes(), local, def, listener);
    case ShapePoly::kTypeId:
        return addPieces(body, static_cast<const ShapePoly&>(shape).pieces(), local, def, listener);
    case ShapeSpline::kTypeId:
        return addPieces(body, static_cast<const ShapeSpline&>(shape).pieces(), local, def, listener);
    default: return 0;  // lines and poly-lines enclose nothing
    }
}
