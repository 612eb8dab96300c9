/*
 * Checks what the shape classes have in common: cached area, closest point, random point, bounds,
 * comparison, cloning and visiting. Small helpers build a shape, set its data and call rebuild(),
 * which has to come after the data because area() and other derived values are taken from it. A
 * multi shape is made of such children and is rebuilt after they are added. The last test sends a
 * visitor through a nested shape to see which operations its defaults pass on.
 */
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeLine.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"
#include "shape/ShapePolyLine.h"
#include "shape/ShapeSpline.h"
#include "shape/ShapeVisitor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

StrongPtr<ShapeCircle> circle(Vec2 center, float radius) {
    StrongPtr<ShapeCircle> c(new ShapeCircle);
    c->setCenter(center);
    c->setRadius(radius);
    c->rebuild();
    return c;
}

StrongPtr<ShapeConvexPoly> convexPoly(const VertexList& vertices) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices(vertices);
    c->rebuild();
    return c;
}

StrongPtr<ShapePolyLine> polyLine(const VertexList& vertices) {
    StrongPtr<ShapePolyLine> p(new ShapePolyLine);
    p->setVertices(vertices);
    p->rebuild();
    return p;
}

// The side is 100, not 1, and the corners run counter-clockwise.
const VertexList kUnitSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

}  // namespace

// Shapes without a surface report their length as area: the line to (3, 4) gives 5 and the chain 5
// + 6 = 11. A multi shape adds up its children, 314.15925 + 10000.
TEST(Shape, RebuildCachesAreaOrLength) {
    EXPECT_FLOAT_EQ(circle({0, 0}, 10)->area(), 314.15925f);
    StrongPtr<ShapeLine> line(new ShapeLine);
    line->setV1({3, 4});
    line->rebuild();
    EXPECT_FLOAT_EQ(line->area(), 5.0f);
    EXPECT_FLOAT_EQ(polyLine({{0, 0}, {3, 4}, {3, 10}})->area(), 11.0f);
    EXPECT_FLOAT_EQ(convexPoly(kUnitSquare)->area(), 10000.0f);
    StrongPtr<ShapeMulti> multi(new ShapeMulti);
    multi->addShape(circle({0, 0}, 10));
    multi->addShape(convexPoly(kUnitSquare));
    multi->rebuild();
    EXPECT_FLOAT_EQ(multi->area(), 10314.15925f);
}

// The limit is radius plus margin, here 15. A point beyond it is pulled back onto that larger
// circle, not onto the rim, and a point within it, limit included, comes back unchanged.
TEST(Shape, CircleClosestPointKeepsPointsWithinRadiusPlusMargin) {
    auto c = circle({0, 0}, 10);
    EXPECT_EQ(c->closestPoint({20, 0}, 5), Vec2(15, 0));
    EXPECT_EQ(c->closestPoint({12, 0}, 5), Vec2(12, 0));
    EXPECT_EQ(c->closestPoint({10, 0}, 0), Vec2(10, 0));
}

// Scale moves the centre but does not grow the radius: (1, 0) is scaled to (2, 0) and moved to
// (52, 0), and 10 to each side gives 42 to 62.
TEST(Shape, CircleBoundsIgnoreScale) {
    const Mat3 m = Mat3::translation({50, 0}) * Mat3::scale({2, 2});
    const ShapeBox box = circle({1, 0}, 10)->bounds(m);
    EXPECT_FLOAT_EQ(box.minX, 42.0f);
    EXPECT_FLOAT_EQ(box.maxX, 62.0f);
    EXPECT_FLOAT_EQ(box.maxY - box.minY, 20.0f);
}

TEST(Shape, CircleRandomPointCoversItsSquareNotOnlyTheDisc) {
    auto c = circle({0, 0}, 10);
    bool outsideDisc = false;
    for (int i = 0; i < 2000; ++i) {
        const Vec2 p = c->randomPoint();
        ASSERT_LE(std::fabs(p.x()), 10.0f);
        ASSERT_LE(std::fabs(p.y()), 10.0f);
        // A disc fills about 79 percent of its square, so with even draws over the square 2000
        // misses in a row are practically impossible.
        outsideDisc = outsideDisc || p.length() > 10.0f;
    }
    EXPECT_TRUE(outsideDisc);
}

TEST(Shape, PolyLineClosestPointTakesNearestSegment) {
    auto p = polyLine({{0, 0}, {10, 0}, {10, 10}});
    // The margin of 100 has no effect on a chain: the answer is on the nearest segment even for a
    // point well within the margin.
    EXPECT_EQ(p->closestPoint({5, -3}, 100), Vec2(5, 0));
    EXPECT_EQ(p->closestPoint({14, 6}, 0), Vec2(10, 6));
    EXPECT_EQ(p->closestPoint({-5, -5}, 0), Vec2(0, 0));
    // Without vertices there is nothing to be near to, so the point itself is returned.
    EXPECT_EQ(polyLine({})->closestPoint({1, 2}, 0), Vec2(1, 2));
}

TEST(Shape, PolyLineRandomPointLiesOnTheChain) {
    auto p = polyLine({{0, 0}, {10, 0}, {10, 10}});
    for (int i = 0; i < 500; ++i) {
        const Vec2 r = p->randomPoint();
        EXPECT_NEAR((p->closestPoint(r, 0) - r).length(), 0.0f, 1e-4f);
    }
    EXPECT_EQ(polyLine({{3, 4}})->randomPoint(), Vec2(3, 4));
}

TEST(Shape, ConvexPolyClosestPointHonoursMarginAndRandomPointStaysInside) {
    auto square = convexPoly(kUnitSquare);
    EXPECT_EQ(square->closestPoint({50, -3}, 5), Vec2(50, -3));
    EXPECT_EQ(square->closestPoint({50, -3}, 0), Vec2(50, 0));
    // Outside two edges at once, the answer is clamped to the end of an edge, which is the corner.
    EXPECT_EQ(square->closestPoint({150, 150}, 0), Vec2(100, 100));
    EXPECT_EQ(square->closestPoint({40, 60}, 0), Vec2(40, 60));
    auto triangle = convexPoly({{0, 0}, {100, 0}, {0, 10}});
    for (int i = 0; i < 500; ++i) {
        const Vec2 p = triangle->randomPoint();
        // Exact equality works as an inside test, because closestPoint() hands back an inside
        // point untouched. The triangle fills only half of its bounds, so points drawn from the
        // box alone would fail here.
        EXPECT_EQ(triangle->closestPoint(p, 0), p);
    }
}

TEST(Shape, RandomPointOfShapeWithoutAreaEndsOnAVertex) {
    // Bounds with area but an outline without: almost every draw is rejected.
    auto flat = convexPoly({{0, 0}, {100, 100}, {50, 50}});
    for (int i = 0; i < 20; ++i) {
        const Vec2 p = flat->randomPoint();
        // All three vertices lie on the diagonal, so x equals y whether a draw happened to hit the
        // outline or a vertex was returned instead.
        EXPECT_EQ(p.x(), p.y());
    }
    auto empty = convexPoly({});
    EXPECT_EQ(empty->randomPoint(), Vec2(0, 0));
}

TEST(Shape, MultiRandomPointChoosesChildrenByArea) {
    StrongPtr<ShapeMulti> multi(new ShapeMulti);
    multi->addShape(convexPoly({{0, 0}, {10, 0}, {10, 1}, {0, 1}}));        // area 10
    multi->addShape(convexPoly({{100, 0}, {130, 0}, {130, 1}, {100, 1}}));  // area 30
    multi->rebuild();
    int second = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) second += multi->randomPoint().x() >= 100 ? 1 : 0;
    // The second child holds 30 of the total area of 40, hence 0.75. Over 4000 draws the standard
    // deviation is about 0.007, so 0.03 leaves more than four of them as slack.
    EXPECT_NEAR(static_cast<double>(second) / draws, 0.75, 0.03);
}

TEST(Shape, MultiClosestPointTakesNearestChild) {
    StrongPtr<ShapeMulti> multi(new ShapeMulti);
    multi->addShape(circle({0, 0}, 10));
    multi->addShape(circle({100, 0}, 10));
    multi->rebuild();
    // The first circle would answer (10, 0), 70 away, and the second (90, 0), only 10 away, so the
    // second wins.
    EXPECT_EQ(multi->closestPoint({80, 0}, 0), Vec2(90, 0));
    EXPECT_EQ(multi->closestPoint({5, 0}, 0), Vec2(5, 0));
    const ShapeBox box = multi->bounds(Mat3::identity());
    EXPECT_FLOAT_EQ(box.minX, -10);
    EXPECT_FLOAT_EQ(box.maxX, 110);
}

TEST(Shape, EmptyShapesHaveTheEmptyBox) {
    // The minimum starts at the largest float and the maximum at its negative, so growing this box
    // by any ordinary point gives just that point.
    const ShapeBox box = polyLine({})->bounds(Mat3::identity());
    EXPECT_EQ(box.minX, FLT_MAX);
    EXPECT_EQ(box.minY, FLT_MAX);
    EXPECT_EQ(box.maxX, -FLT_MAX);
    EXPECT_EQ(box.maxY, -FLT_MAX);
}

// Shapes of different classes are unequal whatever their data. Children of a multi shape are
// compared in order, so the same two children swapped make a different shape.
TEST(Shape, EqualsComparesClassAndDataInOrder) {
    EXPECT_FALSE(circle({0, 0}, 1)->equals(*polyLine({{0, 0}, {1, 0}})));
    EXPECT_TRUE(circle({1, 2}, 3)->equals(*circle({1, 2}, 3)));
    EXPECT_FALSE(circle({1, 2}, 3)->equals(*circle({1, 2}, 4)));
    StrongPtr<ShapeMulti> ab(new ShapeMulti), ba(new ShapeMulti);
    ab->addShape(circle({0, 0}, 1));
    ab->addShape(convexPoly(kUnitSquare));
    ba->addShape(convexPoly(kUnitSquare));
    ba->addShape(circle({0, 0}, 1));
    EXPECT_FALSE(ab->equals(*ba));
    EXPECT_TRUE(ab->equals(*ab->clone()));
}

TEST(Shape, CloneOfMultiSharesNoChildAndCloneOfSplineIsOpen) {
    StrongPtr<ShapeMulti> multi(new ShapeMulti);
    multi->addShape(circle({0, 0}, 1));
    multi->rebuild();
    StrongPtr<Shape> copy = multi->clone();
    const auto& copied = static_cast<ShapeMulti&>(*copy).shapes();
    ASSERT_EQ(copied.size(), 1u);
    // A different address shows that the child was cloned too, so changing the copy's child leaves
    // the original alone.
    EXPECT_NE(copied[0].get(), multi->shapes()[0].get());

    StrongPtr<ShapeSpline> spline(new ShapeSpline);
    spline->setVertices({{0, 0}, {0, 0}, {0, 0}, {0, 100}, {0, 100}, {0, 100}});
    spline->setHandleTypes({1, 2});
    spline->setCyclic(true);
    spline->rebuild();
    StrongPtr<Shape> splineCopy = spline->clone();
    const auto& s = static_cast<ShapeSpline&>(*splineCopy);
    EXPECT_FALSE(s.cyclic());
    EXPECT_TRUE(s.handleTypes().empty());
    // Equal although the original is cyclic and has handle types and the copy has neither, so
    // equals() looks at neither of the two.
    EXPECT_TRUE(s.equals(*spline));
}

namespace {

/// Counts what it is shown, overriding only some operations.
class CountingVisitor : public ShapeVisitor {
public:
    // Reached directly for a convex shape, and through the base class defaults for each piece of a
    // polygon.
    void visitConvexPoly(ShapeConvexPoly&) override { ++convexPoly; }
    void visitCircle(ShapeCircle&) override { ++circles; }
    int convexPoly = 0;
    int circles = 0;
};

}  // namespace

TEST(Shape, VisitorDefaultsReachEveryConvexPieceThroughMulti) {
    StrongPtr<ShapePoly> poly(new ShapePoly);
    poly->setRings({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
    // Needed before visiting, because the pieces are made here.
    poly->rebuild();
    StrongPtr<ShapeMulti> multi(new ShapeMulti);
    multi->addShape(poly);
    multi->addShape(circle({0, 0}, 5));
    multi->addShape(polyLine({{0, 0}, {1, 1}}));
    multi->addShape(convexPoly(kUnitSquare));
    CountingVisitor visitor;
    multi->accept(visitor);
    // The polygon adds one visit per piece and the separate square one more. The chain is not
    // convex and adds to neither counter.
    EXPECT_EQ(visitor.convexPoly, static_cast<int>(poly->pieces().size()) + 1);
    EXPECT_EQ(visitor.circles, 1);
}
