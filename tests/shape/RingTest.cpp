/*
 * Checks the convex rings used to work out where shapes overlap. Shapes are turned into rings by a
 * RingShapeVisitor, which places them with a transform and tags the result with an object's
 * identity. Rings are then clipped against each other, and OverlapRings::intersect() combines two
 * such results into one with a joint key and perhaps a mark point. The tests go through these
 * stages in turn, from a single ring's planes up to whole intersections.
 */
#include "shape/OverlapRings.h"
#include "shape/PolygonAlgorithms.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapePoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "shape/ShapeTestSupport.h"

namespace {

// Stand-ins for objects: only their identities (addresses) are used.
char g_objects[4];
// The pointers must never be dereferenced. All lie in one array, so their addresses rise with i,
// which lets the key tests predict a sorted order. Valid for i from 0 to 3.
GameObject* object(int i) { return reinterpret_cast<GameObject*>(&g_objects[i]); }

using shapetest::rect;

// finish() has to run before the normals and offsets are read, since it drops close points and
// computes the planes.
StrongPtr<Ring> ring(const VertexList& v) {
    StrongPtr<Ring> r(new Ring(v));
    r->finish();
    return r;
}

StrongPtr<OverlapRings> ringsOf(Shape& shape, int id, const Mat3& m = Mat3::identity(), bool smallCircles = false) {
    RingShapeVisitor visitor(object(id), m, smallCircles);
    shape.accept(visitor);
    return visitor.result();
}

StrongPtr<ShapeConvexPoly> ringConvex(const VertexList& v) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices(v);
    c->rebuild();
    return c;
}

// Starts from the empty box, whose minimum lies above its maximum, so the first point added sets
// all four sides.
ShapeBox boxOf(const VertexList& v) {
    ShapeBox b = ShapeBox::empty();
    for (const Vec2& p : v) b.add(p);
    return b;
}

}  // namespace

TEST(Ring, FinishDropsNearDuplicatesAndComputesPlanes) {
    // The second point is only 0.05 from the first and is dropped, which leaves the four corners
    // of a square.
    auto r = ring({{0, 0}, {0.05f, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(r->vertices().size(), 4u);
    EXPECT_EQ(r->normals()[0], Vec2(0, -1));
    // Each offset is the outward normal times a point of its edge: bottom 0, right 10, top 10,
    // left 0.
    EXPECT_EQ(r->offsets(), (std::vector<int>{0, 10, 10, 0}));
    // Offsets are truncated toward zero: the plane of x = 10.7 sits at 10.
    EXPECT_EQ(ring(rect(0, 0, 10.7f, 5))->offsets()[1], 10);
    EXPECT_TRUE(ring({{1, 1}, {1.05f, 1}})->vertices().size() < 3);
}

TEST(Ring, ClipTable) {
    struct Case {
        const char* name;
        VertexList clipper, clipped;
        bool some;
        ShapeBox expected;
    };
    const Case cases[] = {
        {"overlap by 10 along x", rect(0, 0, 100, 100), rect(90, 0, 190, 100), true, {90, 0, 100, 100}},
        {"inside", rect(0, 0, 100, 100), rect(10, 10, 20, 20), true, {10, 10, 20, 20}},
        {"touching along an edge", rect(0, 0, 100, 100), rect(100, 0, 200, 100), false, {}},
        {"apart", rect(0, 0, 100, 100), rect(200, 0, 300, 100), false, {}},
        {"triangle corner", rect(0, 0, 100, 100), {{50, 50}, {150, 50}, {50, 150}}, true, {50, 50, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ring called on supplies the cutting planes and the argument is the outline being
        // cut. In the triangle case the slanted side x + y = 200 passes through (100, 100), so the
        // square from 50 to 100 remains.
        StrongPtr<Ring> out = ring(c.clipper)->clip(*ring(c.clipped));
        ASSERT_EQ(static_cast<bool>(out), c.some);
        // The expected box is filled in only for cases with an overlap, and out is null in the
        // others.
        if (!out) continue;
        EXPECT_TRUE(isCounterClockwise(out->vertices()));
        const ShapeBox b = boxOf(out->vertices());
        EXPECT_FLOAT_EQ(b.minX, c.expected.minX);
        EXPECT_FLOAT_EQ(b.minY, c.expected.minY);
        EXPECT_FLOAT_EQ(b.maxX, c.expected.maxX);
        EXPECT_FLOAT_EQ(b.maxY, c.expected.maxY);
    }
}

TEST(Ring, ClipperWithFewerThanThreeVerticesStillCutsWithItsPlanes) {
    // An empty clipper has no planes and keeps the other outline whole.
    StrongPtr<Ring> empty(new Ring);
    empty->finish();
    StrongPtr<Ring> out = empty->clip(*ring(rect(0, 0, 10, 10)));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->vertices().size(), 4u);
    // A clipped ring of two vertices yields nothing.
    EXPECT_FALSE(ring(rect(0, 0, 10, 10))->clip(Ring({{1, 1}, {5, 5}})));
}

// A union merges its parts' ids by address. Here {0, 2} joined with {1, 2} gives {0, 1, 2}, with
// object 2 listed once. A key includes itself and any key whose ids it holds.
TEST(OverlapKey, UnionIsSortedWithoutRepeatsAndIncludesItsParts) {
    OverlapKey a(object(2)), b(object(0)), c(object(1));
    OverlapKey ab(a, b);
    EXPECT_EQ(ab.ids(), (std::vector<GameObject*>{object(0), object(2)}));
    OverlapKey abc(ab, OverlapKey(c, a));
    EXPECT_EQ(abc.ids(), (std::vector<GameObject*>{object(0), object(1), object(2)}));
    EXPECT_TRUE(abc.includes(ab));
    EXPECT_TRUE(abc.includes(abc));
    EXPECT_FALSE(ab.includes(abc));
    EXPECT_FALSE(ab.includes(c));
}

TEST(RingShapeVisitor, MirroredPiecesStayCounterClockwise) {
    auto square = ringConvex(rect(0, 0, 10, 10));
    // Mirroring sends local x to 100 - x, so 0 to 10 becomes 90 to 100. It also flips the turning
    // direction, so the corner order has to be turned back for the ring to stay counter-clockwise.
    Mat3 mirrored = Mat3::translation({100, 50});
    mirrored.setMirrored(true);
    auto rings = ringsOf(*square, 0, mirrored);
    ASSERT_EQ(rings->rings().size(), 1u);
    EXPECT_TRUE(isCounterClockwise(rings->rings()[0]->vertices()));
    const ShapeBox b = boxOf(rings->rings()[0]->vertices());
    EXPECT_FLOAT_EQ(b.minX, 90);
    EXPECT_FLOAT_EQ(b.maxX, 100);
}

TEST(RingShapeVisitor, CirclesBecomeTenSidedRingsOrRivets) {
    StrongPtr<ShapeCircle> c(new ShapeCircle);
    c->setCenter({5, 0});
    c->setRadius(20);
    c->rebuild();
    auto full = ringsOf(*c, 0, Mat3::translation({100, 0}));
    ASSERT_EQ(full->rings().size(), 1u);
    EXPECT_EQ(full->rings()[0]->vertices().size(), 10u);
    // The first corner lies at angle 0: 100 + 5 for the centre plus the radius 20.
    EXPECT_NEAR(full->rings()[0]->vertices()[0].x(), 125.0f, 1e-4f);
    EXPECT_FALSE(full->hasMark());

    auto rivet = ringsOf(*c, 0, Mat3::translation({100, 0}), true);
    // With small circles the ring's radius is 3, whatever the circle's own: 105 + 3. The real
    // centre is kept as the mark.
    EXPECT_NEAR(rivet->rings()[0]->vertices()[0].x(), 108.0f, 1e-4f);
    ASSERT_TRUE(rivet->hasMark());
    EXPECT_EQ(rivet->mark(), Vec2(105, 0));
}

TEST(RingShapeVisitor, PolyGivesOneRingPerPiece) {
    StrongPtr<ShapePoly> poly(new ShapePoly);
    // The L-shape is concave, so it cannot be a single convex ring.
    poly->setRings({{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}});
    poly->rebuild();
    EXPECT_EQ(ringsOf(*poly, 0)->rings().size(), poly->pieces().size());
}

// The squares overlap for x from 50 to 100, so a mark at x = 70 or 60 survives and one at x = 10
// is lost. The second operand's mark counts only when the first has none at all; a first mark
// lying outside does not fall back to it.
TEST(OverlapRings, IntersectKeepsTheFirstOperandsPointOnlyWhenInside) {
    auto squareA = ringConvex(rect(0, 0, 100, 100));
    auto squareB = ringConvex(rect(50, 0, 150, 100));
    struct Case {
        const char* name;
        bool markA;
        Vec2 a;
        bool markB;
        Vec2 b;
        bool kept;
        Vec2 expected;
    };
    const Case cases[] = {
        {"a's point inside", true, {70, 50}, false, {}, true, {70, 50}},
        {"a's point outside", true, {10, 50}, false, {}, false, {}},
        {"b's point used when a has none", false, {}, true, {60, 50}, true, {60, 50}},
        {"b's point not tried when a has one", true, {10, 50}, true, {60, 50}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so the marks set below do not carry over.
        auto a = ringsOf(*squareA, 0);
        auto b = ringsOf(*squareB, 1);
        a->setMark(c.a, c.markA);
        b->setMark(c.b, c.markB);
        auto r = OverlapRings::intersect(*a, *b);
        ASSERT_EQ(r->rings().size(), 1u);
        EXPECT_EQ(r->key()->ids().size(), 2u);
        EXPECT_EQ(r->hasMark(), c.kept);
        if (c.kept) {
            EXPECT_EQ(r->mark(), c.expected);
        }
    }
}
