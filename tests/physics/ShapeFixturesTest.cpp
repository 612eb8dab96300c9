/*
 * Checks how shapes become Box2D fixtures on a body, and which shapes are turned down, with or
 * without an error report. A table of cases drives one parameterised test, which builds the shape,
 * creates its fixtures and compares the returned count, the body's own fixture list and the
 * captured errors. A separate test sends a polygon and a circle through a mirroring, scaling
 * transform and checks the geometry in metres and the settings carried over from the fixture
 * definition.
 */
#include "physics/ShapeFixtures.h"

#include "object/ErrorCapture.h"
#include "object/GameObject.h"
#include "physics/PhysicsUnits.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeLine.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

StrongPtr<Shape> convex(const VertexList& vertices) {
    StrongPtr<ShapeConvexPoly> s(new ShapeConvexPoly);
    s->setVertices(vertices);
    s->rebuild();
    // The new pointer takes its own hold on the shape before `s` lets go at the return; this
    // relies on the reference count living in the object itself.
    return StrongPtr<Shape>(s.get());
}

StrongPtr<Shape> circle(Vec2 centre, float radius) {
    StrongPtr<ShapeCircle> s(new ShapeCircle);
    s->setCenter(centre);
    s->setRadius(radius);
    s->rebuild();
    return StrongPtr<Shape>(s.get());
}

const VertexList kSquare{{0, 0}, {20, 0}, {20, 20}, {0, 20}};  // 20 px, counter-clockwise

// Zero fixtures with `reported` false means the shape is passed over silently; with `reported`
// true the refusal must also produce an error.
struct FixtureCase {
    std::string name;
    // A factory rather than a finished shape, so that building it, and any expectation inside it,
    // runs within the test of its own case.
    std::function<StrongPtr<Shape>()> shape;
    int fixtures;
    bool reported;        // an engError names the problem
    std::string problem;  // a word of the first report, when one is made
};

class ShapeFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ShapeFixtures, ShapesBecomeFixturesOrAreRefused) {
    const FixtureCase& tc = GetParam();
    b2World world(b2Vec2(0.0f, 10.0f));
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bd);
    b2FixtureDef def;
    def.density = 1.0f;

    ErrorCapture errors;
    // The shape is a temporary of this statement. Box2D copies a shape into its fixture, so the
    // step at the end does not need the source.
    EXPECT_EQ(createShapeFixtures(*body, *tc.shape(), Mat3::identity(), def), tc.fixtures);
    // Counted from the body as well, so that a refused shape cannot leave a fixture behind while
    // the return value says none.
    int count = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++count;
    EXPECT_EQ(count, tc.fixtures);
    EXPECT_EQ(!errors.errors().empty(), tc.reported);
    if (!errors.errors().empty()) {
        // Only the first report is matched, which matters for a shape that breaks more than one
        // rule.
        EXPECT_NE(errors.errors().front().find(tc.problem), std::string::npos) << errors.errors().front();
    }
    world.Step(1.0f / 60.0f, 8, 3);  // the world stays usable
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    ShapeFixtures, ShapeFixtures,
    ::testing::Values(FixtureCase{"ConvexPolygon", [] { return convex(kSquare); }, 1, false, ""},
                      FixtureCase{"ClockwisePolygon",
                                  [] {
                                      // The first two edges are (0, 20) and (20, 0), whose cross
                                      // product is -400: a clockwise turn.
                                      return convex({{0, 0}, {0, 20}, {20, 20}, {20, 0}});
                                  },
                                  0, false, ""},
                      FixtureCase{"CollinearStart",
                                  [] {
                                      // The first two edges are both (10, 0), so their cross
                                      // product is 0, although the ring as a whole runs
                                      // counter-clockwise.
                                      return convex({{0, 0}, {10, 0}, {20, 0}, {0, 20}});
                                  },
                                  0, false, ""},
                      FixtureCase{"Circle", [] { return circle(Vec2(0, 0), 10); }, 1, false, ""},
                      FixtureCase{"MultiOfTwo",
                                  [] {
                                      // One fixture for each part: the square and the circle give
                                      // two.
                                      StrongPtr<ShapeMulti> m(new ShapeMulti);
                                      m->addShape(convex(kSquare));
                                      m->addShape(circle(Vec2(50, 0), 5));
                                      m->rebuild();
                                      return StrongPtr<Shape>(m.get());
                                  },
                                  2, false, ""},
                      FixtureCase{"PolygonByPieces",
                                  [] {
                                      StrongPtr<ShapePoly> p(new ShapePoly);  // an L: two convex pieces at least
                                      // The corner at (20, 20) turns inwards, so no single convex
                                      // polygon can cover the L exactly.
                                      p->setRings({{{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}}});
                                      p->rebuild();
                                      EXPECT_GE(p->pieces().size(), 2u);
                                      return StrongPtr<Shape>(p.get());
                                  },
                                  2, false, ""},
                      FixtureCase{"LineEnclosesNothing", [] { return StrongPtr<Shape>(new ShapeLine); }, 0, false, ""},
                      FixtureCase{"NotANumberVertex",
                                  [] {
                                      // Comparisons with a NaN are false, so size or winding tests
                                      // alone could let such a vertex through.
                                      return convex({{0, 0}, {20, 0}, {20, kNaN}, {0, 20}});
                                  },
                                  0, true, "not a number"},
                      FixtureCase{"NineVertices",
                                  [] {
                                      // Steps of 0.698 radians are about 40 degrees, so nine
                                      // points go once round a circle of radius 20. Box2D takes
                                      // eight vertices by default, which makes this one too many.
                                      VertexList v;
                                      for (int i = 0; i < 9; ++i)
                                          v.push_back(Vec2(20 * std::cos(i * 0.698f), 20 * std::sin(i * 0.698f)));
                                      return convex(v);
                                  },
                                  0, true, "more than the engine's"},
                      // The vertices past what the engine takes are still checked for being numbers.
                      FixtureCase{"NotANumberPastTheEngineCount",
                                  [] {
                                      VertexList v;
                                      for (int i = 0; i < 9; ++i)
                                          v.push_back(Vec2(20 * std::cos(i * 0.698f), 20 * std::sin(i * 0.698f)));
                                      // This polygon has both too many vertices and a bad one.
                                      // Since the first report is the one compared, the number
                                      // check has to speak before the count check.
                                      v.back().y() = kNaN;
                                      return convex(v);
                                  },
                                  0, true, "not a number"},
                      FixtureCase{"TooSmallForTheEngine",
                                  [] {
                                      // The triangle is convex and counter-clockwise, so its size
                                      // is the only ground for refusing it.
                                      return convex({{0, 0}, {0.01f, 0}, {0.01f, 0.01f}});
                                  },
                                  0, true, "too small"},
                      FixtureCase{"ZeroRadiusCircle", [] { return circle(Vec2(0, 0), 0); }, 0, true, "circle"},
                      FixtureCase{"NotANumberCircle", [] { return circle(Vec2(kNaN, 0), 5); }, 0, true, "circle"}),
    [](const auto& info) { return info.param.name; });

TEST(ShapeFixtures, LocalTransformPlacesScalesAndMirrorsInMetres) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef bd;
    b2Body* body = world.CreateBody(&bd);
    b2FixtureDef def;
    // Neither this friction nor the category below is a Box2D default, so finding them on the
    // fixtures shows they came from this definition.
    def.friction = 0.7f;
    def.filter.categoryBits = 8;
    StrongPtr<GameObject> owner(new GameObject);
    setFixtureObject(def, owner.get());

    // The scale applies first, then the move: x becomes 100 - 2x and y becomes 2y. The negative x
    // factor reverses the winding of a polygon, so its vertices must be put back in
    // counter-clockwise order for Box2D.
    Mat3 mirror = Mat3::multiply(Mat3::translation(Vec2(100, 0)), Mat3::scale(Vec2(-2, 2)));
    // Asserted rather than expected, because the fixture pointers read below would be null if
    // either creation failed.
    ASSERT_EQ(createShapeFixtures(*body, *convex(kSquare), mirror, def), 1);
    ASSERT_EQ(createShapeFixtures(*body, *circle(Vec2(5, 0), 10), mirror, def), 1);

    b2Fixture* circleFixture = body->GetFixtureList();  // newest first
    b2Fixture* polyFixture = circleFixture->GetNext();
    auto* c = static_cast<b2CircleShape*>(circleFixture->GetShape());
    // The centre x of 5 maps to 100 - 2 * 5 = 90 pixels, then to metres.
    EXPECT_NEAR(c->m_p.x, (100.0f - 10.0f) * kMetresPerPixel, 1e-6f);
    EXPECT_NEAR(c->m_radius, 10.0f * kMetresPerPixel, 1e-6f) << "the radius does not scale";

    auto* p = static_cast<b2PolygonShape*>(polyFixture->GetShape());
    ASSERT_EQ(p->m_count, 4);
    float minX = 1e9f, maxX = -1e9f;
    // Box2D may store the vertices from a different starting point, so the extents and the turn at
    // each corner are checked instead of positions by index.
    for (int i = 0; i < p->m_count; ++i) {
        minX = std::min(minX, p->m_vertices[i].x);
        maxX = std::max(maxX, p->m_vertices[i].x);
        // The indices wrap round at 4, so the corners across the end of the array are tested too.
        b2Vec2 e1 = p->m_vertices[(i + 1) % 4] - p->m_vertices[i];
        b2Vec2 e2 = p->m_vertices[(i + 2) % 4] - p->m_vertices[(i + 1) % 4];
        EXPECT_GT(b2Cross(e1, e2), 0.0f) << "still counter-clockwise";
    }
    // The square's x range of 0 to 20 maps to 100 down to 60, so its former right side is now the
    // left one.
    EXPECT_NEAR(minX, (100.0f - 40.0f) * kMetresPerPixel, 1e-5f);
    EXPECT_NEAR(maxX, 100.0f * kMetresPerPixel, 1e-5f);

    for (b2Fixture* f : {circleFixture, polyFixture}) {
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.7f);
        EXPECT_EQ(f->GetFilterData().categoryBits, 8u);
        EXPECT_EQ(fixtureObject(f), owner.get());
    }
}

}  // namespace
