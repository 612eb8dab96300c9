/*
 * Checks that a shape cache builds the same Box2D fixtures as converting the shape directly. Small
 * builders supply a box, a compound of box and circle, and a nine-sided polygon. The first test
 * runs one cache through an ordered list of shapes and transforms, building each use on a fresh
 * body and comparing it fixture by fixture with a reference body in a second world. The second
 * test feeds one unusable shape repeatedly and counts the reported errors.
 */
#include "physics/FixtureShapeCache.h"

#include "object/ErrorCapture.h"
#include "physics/ShapeFixtures.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

StrongPtr<Shape> polygonShape(const VertexList& vertices) {
    StrongPtr<ShapeConvexPoly> s(new ShapeConvexPoly);
    s->setVertices(vertices);
    s->rebuild();
    // A second StrongPtr is made from the raw pointer while the first still holds it, so the
    // reference count has to live in the shape itself.
    return StrongPtr<Shape>(s.get());
}

// The corner, not the centre, sits at the origin, so turning or mirroring the box also shifts it.
StrongPtr<Shape> boxShape(float w, float h) { return polygonShape({{0, 0}, {w, 0}, {w, h}, {0, h}}); }

StrongPtr<Shape> boxAndWheel() {
    StrongPtr<ShapeMulti> m(new ShapeMulti);
    m->addShape(boxShape(20, 10));
    StrongPtr<ShapeCircle> wheel(new ShapeCircle);
    // The wheel spans x 26 to 34 and the box ends at x 20, so the two parts stay apart.
    wheel->setCenter(Vec2(30, 5));
    wheel->setRadius(4);
    wheel->rebuild();
    m->addShape(StrongPtr<Shape>(wheel.get()));
    m->rebuild();
    return StrongPtr<Shape>(m.get());
}

StrongPtr<Shape> nineVertexShape() {
    VertexList v;
    // Steps of 0.698 radians are about 40 degrees, so nine points go once round a circle of radius
    // 20: one vertex more than Box2D's default limit of eight.
    for (int i = 0; i < 9; ++i) v.push_back(Vec2(20 * std::cos(i * 0.698f), 20 * std::sin(i * 0.698f)));
    return polygonShape(v);
}

b2Body* dynamicBodyIn(b2World& world) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    return world.CreateBody(&bd);
}

// Same order, type, shape data and fixture values, to the bit.
void expectSameFixtureList(b2Body* a, b2Body* b) {
    b2Fixture* fa = a->GetFixtureList();
    b2Fixture* fb = b->GetFixtureList();
    for (; fa && fb; fa = fa->GetNext(), fb = fb->GetNext()) {
        EXPECT_EQ(fa->GetDensity(), fb->GetDensity());
        EXPECT_EQ(fa->GetFriction(), fb->GetFriction());
        EXPECT_EQ(fa->GetFilterData().categoryBits, fb->GetFilterData().categoryBits);
        // The casts below depend on equal types. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_EQ(fa->GetType(), fb->GetType());
        EXPECT_EQ(fa->GetShape()->m_radius, fb->GetShape()->m_radius);
        if (fa->GetType() == b2Shape::e_circle) {
            EXPECT_EQ(static_cast<b2CircleShape*>(fa->GetShape())->m_p,
                      static_cast<b2CircleShape*>(fb->GetShape())->m_p);
            continue;
        }
        const auto* pa = static_cast<b2PolygonShape*>(fa->GetShape());
        const auto* pb = static_cast<b2PolygonShape*>(fb->GetShape());
        ASSERT_EQ(pa->m_count, pb->m_count);
        EXPECT_EQ(pa->m_centroid, pb->m_centroid);
        for (int i = 0; i < pa->m_count; ++i) {
            EXPECT_EQ(pa->m_vertices[i], pb->m_vertices[i]);
            EXPECT_EQ(pa->m_normals[i], pb->m_normals[i]);
        }
    }
    // The loop stops when either list ends, so both pointers are null only if the lengths match.
    EXPECT_EQ(fa, nullptr) << "as many fixtures";
    EXPECT_EQ(fb, nullptr) << "as many fixtures";
}

struct Use {
    std::string what;
    StrongPtr<Shape> shape;
    Mat3 local;
};

// One cache makes a member's fixtures again and again, as the rebuilds of its
// shared body do, while its shape and place change in between: each time it
// makes what converting the shape then would, and says so in its count.
TEST(FixtureShapeCache, MakesWhatAConversionOfTheShapeAtHandMakes) {
    const StrongPtr<Shape> hull = boxShape(40, 20);
    const StrongPtr<Shape> multi = boxAndWheel();
    const Mat3 turned = Mat3::multiply(Mat3::translation(Vec2(12, -7)), Mat3::rotation(0.4f));
    // Scaling x by -1 reverses the winding of the vertices, while Box2D polygons run
    // counter-clockwise.
    const Mat3 mirrored = Mat3::multiply(turned, Mat3::scale(Vec2(-1, 1)));
    // The order matters: each entry meets whatever the cache kept from those before it.
    const std::vector<Use> uses = {
        {"first use", hull, Mat3::identity()},
        {"the same again", hull, Mat3::identity()},
        {"moved on its body", hull, turned},
        {"the same shape's copy there", StrongPtr<Shape>(hull->clone()), turned},
        {"another shape there", boxShape(10, 30), turned},
        {"a shape of polygon and circle", multi, turned},
        {"the same again", multi, turned},
        {"mirrored", multi, mirrored},
        {"back where it was", multi, turned},
    };

    b2World world(b2Vec2(0.0f, 10.0f));
    b2World reference(b2Vec2(0.0f, 10.0f));
    b2FixtureDef def;
    // These three values differ from Box2D's defaults (0, 0.2 and 1), so a definition that was not
    // passed on would show.
    def.density = 1.5f;
    def.friction = 0.3f;
    def.filter.categoryBits = 4;
    FixtureShapeCache cache;
    for (const Use& use : uses) {
        SCOPED_TRACE(use.what);
        // A new body for each use keeps earlier fixtures out of the compared list.
        b2Body* body = dynamicBodyIn(world);
        b2Body* expected = dynamicBodyIn(reference);
        const int made = cache.createFixtures(*body, use.shape, use.local, def);
        EXPECT_EQ(made, createShapeFixtures(*expected, *use.shape, use.local, def));
        expectSameFixtureList(body, expected);
    }
}

// Bad data is reported each time its fixtures are made, as when converted anew.
TEST(FixtureShapeCache, ReportsBadDataEveryTime) {
    b2World world(b2Vec2(0.0f, 10.0f));
    b2FixtureDef def;
    FixtureShapeCache cache;
    const StrongPtr<Shape> bad = nineVertexShape();
    ErrorCapture errors;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.createFixtures(*dynamicBodyIn(world), bad, Mat3::identity(), def), 0);
    // Three calls must give three errors; a cache that silently remembered the failure would give
    // one.
    EXPECT_EQ(errors.errors().size(), 3u);
}

}  // namespace
