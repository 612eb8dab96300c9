#pragma once
/// Turns a shape (local pixels) into Box2D fixtures on a body: convex polygons
/// and circles directly, multi shapes child by child, polygons and splines
/// through their convex pieces; lines and poly-lines make no fixture.
///
/// `local` maps the shape into the body's frame (it may mirror, and scales
/// polygon vertices but not circle radii). A polygon whose first three
/// vertices do not turn counter-clockwise after the mapping makes no fixture.
/// Data the engine cannot take — not-a-number coordinates, polygons with fewer
/// than three distinct or more than eight vertices, circles without a positive
/// radius — is reported through `engError` and makes no fixture, where Box2D
/// would assert or silently substitute a one-metre box.

class b2Body;
struct b2FixtureDef;
class b2CircleShape;
class b2PolygonShape;
class Shape;

#include "core/Matrix.h"

/// Hears what `createShapeFixtures` does, in its order: each engine shape it
/// makes a fixture of, and each piece it refuses with a report.
class ShapeFixtureListener {
public:
    virtual void made(const b2PolygonShape& shape) = 0;
    virtual void made(const b2CircleShape& shape) = 0;
    virtual void reported() = 0;

protected:
    ~ShapeFixtureListener() = default;
};

/// Creates the fixtures, each a copy of `def` with its shape; returns how many.
/// The listener, when given, hears each fixture's shape and each report.
int createShapeFixtures(b2Body& body, const Shape& shape, const Mat3& local, const b2FixtureDef& def,
                        ShapeFixtureListener* listener = nullptr);
