/*
 * Checks that rings of points are cut into small convex pieces, and that a polygon shape built on
 * those pieces answers its queries properly. A table of outlines and holes goes through
 * decomposePolygon(), and each piece is tested for size, turning direction, corners taken from the
 * input and total area. Further tests cover the merging of two neighbouring pieces, input that
 * cannot be decomposed, and ShapePoly, which gets its pieces in rebuild(). Outlines are listed
 * counter-clockwise and holes clockwise, which is why the holes are mostly written as reversed
 * rectangles.
 */
#include "shape/PolygonDecomposition.h"
#include "shape/ShapePoly.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include "shape/ShapeTestSupport.h"

namespace {

// Starts at angle 0 and steps by a full turn over n, so n = 4 with radius 1 gives about (1, 0),
// (0, 1), (-1, 0), (0, -1). Clockwise negates the angle and keeps the same first corner.
VertexList regularPolygon(int n, float radius, Vec2 center = Vec2(0, 0), bool clockwise = false) {
    VertexList out;
    for (int i = 0; i < n; ++i) {
        const float a = (clockwise ? -1.0f : 1.0f) * 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    return out;
}

// Even corners lie on the outer radius and odd ones on the inner, half a turn divided by points
// apart: 5 points give 10 corners at 36 degree steps, with a concave corner at each inner one.
VertexList star(int points, float outer, float inner) {
    VertexList out;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        out.emplace_back(std::cos(a) * r, std::sin(a) * r);
    }
    return out;
}

// Works on its by-value parameter, so the caller's ring keeps its order.
VertexList reversed(VertexList v) {
    std::reverse(v.begin(), v.end());
    return v;
}

using shapetest::rect;

struct DecompositionCase {
    const char* name;
    std::vector<VertexList> rings;
    float expectedArea;  // outlines minus the holes inside them
};

// Expected areas are worked out by hand or from polygonArea(). The L-shape is a 100 by 40 bar plus
// a 40 by 60 one, 6400 in all; the triangular hole touching the outline has base 50 and height 50,
// so it takes away 1250.
std::vector<DecompositionCase> decompositionCases() {
    return {
        {"square", {rect(0, 0, 100, 100)}, 10000},
        {"L-shape", {{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}}, 100 * 40 + 40 * 60},
        {"star", {star(5, 100, 40)}, polygonArea(star(5, 100, 40))},
        {"12-gon", {regularPolygon(12, 50)}, polygonArea(regularPolygon(12, 50))},
        {"one hole", {rect(0, 0, 100, 100), reversed(rect(25, 25, 75, 75))}, 10000 - 2500},
        {"two holes",
         {rect(0, 0, 200, 100), reversed(rect(20, 20, 80, 80)), reversed(rect(120, 20, 180, 80))},
         20000 - 2 * 3600},
        {"collinear points", {{{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}}}, 10000},
        {"hole touching the outline", {rect(0, 0, 100, 100), {{0, 50}, {50, 75}, {50, 25}}}, 10000 - 1250},
        {"hole outside the outline is ignored", {rect(0, 0, 100, 100), reversed(rect(200, 200, 250, 250))}, 10000},
        {"clockwise ring alone gives nothing", {reversed(rect(0, 0, 100, 100))}, 0},
        {"two outlines", {rect(0, 0, 10, 10), rect(20, 0, 30, 10)}, 200},
    };
}

// Shoelace sum, positive for counter-clockwise rings and 0 for an empty one. The products are
// formed in double, so rounding in float does not blur the comparison of the summed pieces with
// the expected area.
double signedAreaD(const VertexList& v) {
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vec2& a = v[i];
        const Vec2& b = v[(i + 1) % v.size()];
        sum += static_cast<double>(a.x()) * b.y() - static_cast<double>(a.y()) * b.x();
    }
    return sum / 2;
}

// Exact comparison on purpose: pieces may only reuse input corners, so a newly made or slightly
// moved point has to fail.
bool isInputPoint(const Vec2& p, const std::vector<VertexList>& rings) {
    for (const auto& ring : rings)
        for (const Vec2& v : ring)
            if (v == p) return true;
    return false;
}

}  // namespace

TEST(PolygonDecomposition, PiecesAreConvexCounterClockwiseSmallAndCoverTheRegion) {
    for (const auto& c : decompositionCases()) {
        SCOPED_TRACE(c.name);
        std::vector<VertexList> pieces;
        std::string error;
        ASSERT_TRUE(decomposePolygon(c.rings, pieces, error)) << error;
        double total = 0;
        for (const VertexList& piece : pieces) {
            ASSERT_GE(piece.size(), 3u);
            EXPECT_LE(piece.size(), 8u);
            EXPECT_GT(signedAreaD(piece), 0.0);
            for (size_t i = 0; i < piece.size(); ++i) {
                const Vec2& a = piece[i];
                const Vec2& v = piece[(i + 1) % piece.size()];
                const Vec2& b = piece[(i + 2) % piece.size()];
                const Vec2 u = v - a, w = b - v;
                // The angle by which the outline turns at v: positive for a left turn, negative
                // for a right turn and 0 for a straight corner. With (0, 0), (50, 0), (100, 0) it
                // is atan2(0, 2500) = 0, so a piece keeping that middle point fails.
                EXPECT_GT(std::atan2(u.x() * w.y() - u.y() * w.x(), Vec2::dot(u, w)), 0.0) << "corner " << i;
                EXPECT_TRUE(isInputPoint(piece[i], c.rings));
            }
            total += signedAreaD(piece);
        }
        // The tolerance is a thousandth of the area, but never below 0.001, so the case expecting
        // 0 still has some room; for 10000 it is 10.
        EXPECT_NEAR(total, c.expectedArea, 1e-3 * std::max(1.0f, c.expectedArea));
    }
}

TEST(PolygonDecomposition, SquareMergesIntoOnePieceAndTwelveGonNeedsSeveral) {
    std::vector<VertexList> pieces;
    std::string error;
    ASSERT_TRUE(decomposePolygon({rect(0, 0, 100, 100)}, pieces, error));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 4u);

    pieces.clear();
    ASSERT_TRUE(decomposePolygon({regularPolygon(12, 50)}, pieces, error));
    // Follows from the limit of 8 corners per piece: twelve corners cannot fit into one.
    EXPECT_GE(pieces.size(), 2u);
}

TEST(PolygonDecomposition, MergeRefusesAStraightJunction) {
    // Two triangles whose union has a straight corner at (50, 0).
    std::vector<TriPoint> pts{{0, 0}, {50, 0}, {100, 0}, {50, 50}};
    // The pieces hold pointers into pts, so that vector must not grow while they are in use.
    std::vector<TriPoint*> left{&pts[0], &pts[1], &pts[3]};
    std::vector<TriPoint*> right{&pts[1], &pts[2], &pts[3]};
    // A refused merge has to leave both lists as they were; a successful one, as below, empties
    // the first list and leaves the union in the second.
    EXPECT_FALSE(mergePieces(right, left));
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(right.size(), 3u);

    // Across a diagonal the union is a convex quadrilateral, listed from the
    // shared chain's far end in a.
    std::vector<TriPoint> sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<TriPoint*> a{&sq[0], &sq[1], &sq[2]};
    std::vector<TriPoint*> b{&sq[0], &sq[2], &sq[3]};
    ASSERT_TRUE(mergePieces(a, b));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b, (std::vector<TriPoint*>{&sq[0], &sq[1], &sq[2], &sq[3]}));
}

TEST(PolygonDecomposition, DegenerateInputGivesAnErrorOrNoPiecesNeverACrash) {
    const float nan = std::nanf("");
    const std::vector<std::vector<VertexList>> bad{
        {{{0, 0}, {10, 0}}},                                      // fewer than 3 points
        {{{0, 0}, {10, 0}, {20, 0}}},                             // zero area
        {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -10}}},         // outline crosses itself
        {{{0, 0}, {10, 0}, {nan, 10}, {0, 10}}},                  // not a number
        {rect(0, 0, 100, 100), reversed(rect(50, 50, 150, 80))},  // hole crosses the outline
    };
    for (const auto& rings : bad) {
        std::vector<VertexList> pieces;
        std::string error;
        const bool ok = decomposePolygon(rings, pieces, error);
        // Both outcomes are allowed, failure with a message or success without pieces. What must
        // not happen is a silent failure or pieces made from bad input.
        if (ok)
            EXPECT_TRUE(pieces.empty());
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(PolygonDecomposition, ShapePolyAreaIsTheFirstRingAlone) {
    StrongPtr<ShapePoly> poly(new ShapePoly);
    // The hole takes 2500 out of the region, yet area() stays 10000, while closestPoint() and
    // randomPoint() do respect the hole.
    poly->setRings({rect(0, 0, 100, 100), reversed(rect(25, 25, 75, 75))});
    poly->rebuild();
    EXPECT_FLOAT_EQ(poly->area(), 10000.0f);
    // The hole's centre is 25 from each of its edges.
    EXPECT_FLOAT_EQ((poly->closestPoint({50, 50}, 0) - Vec2(50, 50)).length(), 25.0f);
    EXPECT_EQ(poly->closestPoint({10, 10}, 0), Vec2(10, 10));
    for (int i = 0; i < 200; ++i) {
        const Vec2 p = poly->randomPoint();
        // Strict comparisons, so a point on the edge of the hole is accepted.
        EXPECT_FALSE(p.x() > 25 && p.x() < 75 && p.y() > 25 && p.y() < 75);
    }
    const ShapeBox box = poly->bounds(Mat3::translation({5, 0}));
    EXPECT_FLOAT_EQ(box.minX, 5);
    EXPECT_FLOAT_EQ(box.maxX, 105);

    StrongPtr<ShapePoly> none(new ShapePoly);
    none->rebuild();
    EXPECT_EQ(none->area(), 0.0f);
    EXPECT_TRUE(none->pieces().empty());
}

TEST(PolygonDecomposition, ShapePolyReportsAnOutlineItCannotDecompose) {
    LogCapture errors("error");
    StrongPtr<ShapePoly> bowtie(new ShapePoly);
    // The edge from (5, 10) to (5, -10) crosses the bottom edge at (5, 0).
    bowtie->setRings({{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -10}}});
    bowtie->rebuild();
    EXPECT_TRUE(bowtie->pieces().empty());
    EXPECT_TRUE(errors.saw("rings cross each other"));
    // Such a shape still answers queries without hanging.
    bowtie->randomPoint();
}
