#include "shape/ShapeSpline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

StrongPtr<ShapeSpline> spline(const VertexList& vertices, bool cyclic) {
    StrongPtr<ShapeSpline> s(new ShapeSpline);
    s->setVertices(vertices);
    s->setCyclic(cyclic);
    s->rebuild();
    return s;
}

// Two knots whose handles bow the curve well away from its chord.
const VertexList kBowed{{-50, 0}, {0, 0}, {50, -80}, {50, -80}, {100, 0}, {150, 0}};

}  // namespace

TEST(ShapeSpline, SegmentCountFollowsKnotsAndCyclic) {
    struct Case {
        int controlPoints;
        bool cyclic;
        int segments;
    };
    const Case cases[] = {{6, false, 1}, {6, true, 2}, {3, false, 0}, {3, true, 1},
                          {2, true, 0},  {0, true, 0}, {9, false, 2}};
    for (const Case& c : cases) {
        StrongPtr<ShapeSpline> s(new ShapeSpline);
        s->setVertices(VertexList(c.controlPoints, Vec2(1, 1)));
        s->setCyclic(c.cyclic);
        EXPECT_EQ(s->segmentCount(), c.segments) << c.controlPoints << (c.cyclic ? " cyclic" : " open");
    }
}

TEST(ShapeSpline, StraightOpenSegmentGivesOneRectangleOnItsRight) {
    auto s = spline({{-10, 0}, {0, 0}, {10, 0}, {90, 0}, {100, 0}, {110, 0}}, false);
    // Zero signed area is not counter-clockwise, so the list is reversed.
    EXPECT_EQ(s->flattenSpline(1.0f), (VertexList{{100, 0}, {0, 0}}));
    ASSERT_EQ(s->pieces().size(), 1u);
    EXPECT_EQ(s->pieces()[0]->vertices(), (VertexList{{100, 100}, {0, 100}, {0, 0}, {100, 0}}));
    EXPECT_TRUE(isCounterClockwise(s->pieces()[0]->vertices()));
    EXPECT_EQ(s->area(), 0.0f);
}

TEST(ShapeSpline, FlatteningStaysWithinToleranceOfTheCurve) {
    auto s = spline(kBowed, false);
    const VertexList flat = s->flattenSpline(1.0f);
    ASSERT_GT(flat.size(), 2u);
    // Sample the true curve; every sample must be within the tolerance (plus
    // float slack) of the chain.
    const Vec2 p0(0, 0), p1(50, -80), p2(50, -80), p3(100, 0);
    for (int i = 0; i <= 200; ++i) {
        const float t = static_cast<float>(i) / 200.0f, u = 1.0f - t;
        const Vec2 c = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
        float best = 1e9f;
        for (size_t k = 0; k + 1 < flat.size(); ++k)
            best = std::min(best, (closestPointOnSegment(c, flat[k], flat[k + 1]) - c).length());
        EXPECT_LT(best, 1.05f) << "t = " << t;
    }
}

TEST(ShapeSpline, CyclicCurveStartsAndEndsOnItsFirstAnchorAndBandsInside) {
    // A closed loop through (0, 0) and (100, 0) bowing out on both sides.
    const VertexList loop{{-40, 60}, {0, 0}, {40, -60}, {140, -60}, {100, 0}, {60, 60}};
    auto s = spline(loop, true);
    const VertexList flat = s->flattenSpline(1.0f);
    ASSERT_GE(flat.size(), 3u);
    EXPECT_EQ(flat.front(), flat.back());
    EXPECT_EQ(flat.front(), Vec2(0, 0));
    EXPECT_TRUE(isCounterClockwise(flat));
    ASSERT_EQ(s->pieces().size(), flat.size() - 1);
    for (const auto& piece : s->pieces()) {
        EXPECT_TRUE(isCounterClockwise(piece->vertices()));
        EXPECT_LE(piece->vertices().size(), 4u);
    }
    // The loop's middle lies inside the band of a loop narrower than the band.
    EXPECT_EQ(s->closestPoint({50, 0}, 0), Vec2(50, 0));
    for (int i = 0; i < 100; ++i) {
        const Vec2 p = s->randomPoint();
        EXPECT_EQ(s->closestPoint(p, 0), p);
    }
}

TEST(ShapeSpline, SharpBendMakesATrianglePiece) {
    // A thin closed triangle of straight segments: at its sharp corner the
    // inner mitres of the band cross.
    const VertexList thin{{0, 0}, {0, 0}, {0, 0}, {200, 0}, {200, 0}, {200, 0}, {0, 20}, {0, 20}, {0, 20}};
    auto s = spline(thin, true);
    bool triangle = false;
    for (const auto& piece : s->pieces()) {
        EXPECT_TRUE(isCounterClockwise(piece->vertices()));
        triangle = triangle || piece->vertices().size() == 3;
    }
    EXPECT_TRUE(triangle);
}

TEST(ShapeSpline, OpenSplineRandomPointLiesOnOrInsideItsBand) {
    auto s = spline(kBowed, false);
    for (int i = 0; i < 200; ++i) {
        const Vec2 p = s->randomPoint();
        EXPECT_LT((s->closestPoint(p, 0) - p).length(), 1e-3f);
    }
    const ShapeBox box = s->bounds(Mat3::identity());
    EXPECT_FLOAT_EQ(box.minX, -50);
    EXPECT_FLOAT_EQ(box.maxX, 150);
    EXPECT_FLOAT_EQ(box.minY, -80);
}

TEST(ShapeSpline, ControlPointsThatAreNotNumbersNeverHang) {
    const float nan = std::nanf("");
    auto s = spline({{0, 0}, {nan, 0}, {10, 10}, {20, 0}, {30, nan}, {40, 0}}, true);
    s->randomPoint();
    s->closestPoint({1, 1}, 0);
    EXPECT_LE(s->pieces().size(), 64u);
}
