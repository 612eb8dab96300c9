#include "shape/PolygonAlgorithms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
const VertexList kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
}

TEST(PolygonAlgorithms, OrientationAndArea) {
    EXPECT_TRUE(isCounterClockwise(kSquare));
    EXPECT_FALSE(isCounterClockwise(VertexList(kSquare.rbegin(), kSquare.rend())));
    EXPECT_FALSE(isCounterClockwise({}));
    EXPECT_FALSE(isCounterClockwise({{0, 0}, {10, 0}, {20, 0}}));
    EXPECT_FLOAT_EQ(polygonArea(VertexList(kSquare.rbegin(), kSquare.rend())), 10000.0f);
}

TEST(PolygonAlgorithms, ClosestPointOnSegmentClampsAndSurvivesZeroLength) {
    struct Case {
        Vec2 p, a, b, expected;
    };
    const Case cases[] = {
        {{5, 5}, {0, 0}, {10, 0}, {5, 0}},
        {{-5, 5}, {0, 0}, {10, 0}, {0, 0}},
        {{15, -5}, {0, 0}, {10, 0}, {10, 0}},
        {{3, 4}, {1, 1}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(closestPointOnSegment(c.p, c.a, c.b), c.expected);
}

TEST(PolygonAlgorithms, PointInRingIntTruncatesCoordinates) {
    const VertexList ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        Vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{5, 5}, true},      {{0.9f, 0.9f}, true},  // classed as (0, 0): on the lower left corner, inside
        {{0, 0}, true},      {{9.9f, 5}, true},    {{10, 5}, false},  // on the right edge both edges count as crossed
        {{10.5f, 5}, false}, {{11, 5}, false},     {{5, 10}, false},  // the top edge's y is excluded
        {{-0.5f, 5}, true},                                           // -0.5 truncates toward zero to 0
        {{-1, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(pointInRingInt(c.p, ring), c.inside) << c.p.x() << ", " << c.p.y();
    EXPECT_TRUE(ringTouchesRing({{5, 5}, {50, 50}}, ring));
    EXPECT_FALSE(ringTouchesRing({{50, 50}, {60, 60}}, ring));
}

TEST(PolygonAlgorithms, ClosestPointOnConvexStopsAtFirstOutsideEdge) {
    EXPECT_EQ(closestPointOnConvex({50, -3}, kSquare, 5), Vec2(50, -3));
    EXPECT_EQ(closestPointOnConvex({50, -3}, kSquare, 0), Vec2(50, 0));
    // Outside the bottom edge first, so the answer lies on it even though the
    // right edge is as near.
    EXPECT_EQ(closestPointOnConvex({150, -50}, kSquare, 0), Vec2(100, 0));
    EXPECT_EQ(closestPointOnConvex({1, 2}, {}, 0), Vec2(1, 2));
    EXPECT_TRUE(containsPointConvex({100, 50}, kSquare));
    EXPECT_FALSE(containsPointConvex({100.5f, 50}, kSquare));
}

TEST(PolygonAlgorithms, RayPairIntersectionWithinTenPixelsBeyondTheEnds) {
    // Rays up from (0, 0) and from (10, 0) leaning left meet at (0, 10).
    auto x = rayPairIntersection({0, 5}, {0, 0}, {10, 0}, {5, 5});
    ASSERT_TRUE(x.has_value());
    EXPECT_NEAR(x->x(), 0.0f, 1e-4f);
    EXPECT_NEAR(x->y(), 10.0f, 1e-4f);
    // Parallel rays never meet.
    EXPECT_FALSE(rayPairIntersection({0, 5}, {0, 0}, {10, 0}, {10, 5}).has_value());
    // Meeting 20 pixels beyond the far end of the first ray is too far.
    EXPECT_FALSE(rayPairIntersection({0, 1}, {0, 0}, {30, 0}, {29, 1}).has_value());
    // Behind the start of a ray.
    EXPECT_FALSE(rayPairIntersection({0, 5}, {0, 0}, {10, 0}, {15, 5}).has_value());
}

TEST(PolygonAlgorithms, NormaliseRingOrientationAlternatesNestedRings) {
    std::vector<VertexList> rings{
        VertexList(kSquare.rbegin(), kSquare.rend()),  // clockwise outline
        {{25, 25}, {75, 25}, {75, 75}, {25, 75}},      // counter-clockwise, inside it
        {{40, 40}, {60, 40}, {60, 60}, {40, 60}},      // inside both
    };
    normaliseRingOrientation(rings);
    EXPECT_TRUE(isCounterClockwise(rings[0]));
    EXPECT_FALSE(isCounterClockwise(rings[1]));
    EXPECT_TRUE(isCounterClockwise(rings[2]));
}

TEST(PolygonAlgorithms, SplitElongatedCutsLongPiecesIntoCompactOnes) {
    std::vector<VertexList> out;
    splitElongated({{0, 0}, {100, 0}, {100, 10}, {0, 10}}, out);
    ASSERT_GT(out.size(), 1u);
    float area = 0;
    for (const VertexList& piece : out) {
        EXPECT_TRUE(isCounterClockwise(piece));
        area += polygonArea(piece);
    }
    EXPECT_NEAR(area, 1000.0f, 1e-2f);

    out.clear();
    splitElongated(kSquare, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], kSquare);

    out.clear();
    splitElongated({{0, 0}, {0, 0}, {10, 0}, {0, 10}}, out);
    EXPECT_TRUE(out.empty());
}
