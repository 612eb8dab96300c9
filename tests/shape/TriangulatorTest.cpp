/*
 * Checks the triangulator on a square with a hole, on rings it must refuse and on a repeated
 * point. Each test owns its points in vectors, passes their addresses through addRing and gets
 * triangles whose corners point back into those vectors. The vectors must therefore outlive the
 * triangles and must not be resized once the pointers are taken.
 */
#include "shape/Triangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Half the cross product of the two edges leaving t[0], positive when the corners run
// counter-clockwise in y-up. For (0, 0), (10, 0), (0, 10) it is 0.5 * (10 * 10 - 0 * 0) = 50.
double signedArea(const Triangulator::Triangle& t) {
    return 0.5 * ((t[1]->x - t[0]->x) * (t[2]->y - t[0]->y) - (t[2]->x - t[0]->x) * (t[1]->y - t[0]->y));
}

// The vector is taken by reference because the addresses must be those of the caller's points; a
// copy would leave them dangling on return.
std::vector<TriPoint*> pointers(std::vector<TriPoint>& pts) {
    std::vector<TriPoint*> out;
    for (auto& p : pts) out.push_back(&p);
    return out;
}

}  // namespace

TEST(Triangulator, SquareWithHoleCoversRingMinusHoleOverCallerPoints) {
    std::vector<TriPoint> outer{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // The hole runs clockwise, opposite to the outer ring.
    std::vector<TriPoint> hole{{25, 25}, {25, 75}, {75, 75}, {75, 25}};
    Triangulator tri;
    tri.addRing(pointers(outer));
    tri.addRing(pointers(hole));
    std::vector<Triangulator::Triangle> out;
    std::string error;
    ASSERT_TRUE(tri.triangulate(out, error)) << error;
    double area = 0;
    for (const auto& t : out) {
        EXPECT_GT(signedArea(t), 0.0);
        for (TriPoint* p : t) {
            // Corners must be the caller's own points, neither copies nor newly made ones.
            bool ours = (p >= &outer.front() && p <= &outer.back()) || (p >= &hole.front() && p <= &hole.back());
            EXPECT_TRUE(ours);
        }
        area += signedArea(t);
    }
    EXPECT_DOUBLE_EQ(area, 100.0 * 100.0 - 50.0 * 50.0);
    // Eight points with one hole give 8 + 2 * 1 - 2 = 8 triangles.
    EXPECT_EQ(out.size(), 8u);
}

TEST(Triangulator, RejectsNonFiniteAndCrossingRings) {
    std::vector<TriPoint> nan{{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0, 10}};
    // The first edge, (0, 0) to (10, 10), and the third, (10, 0) to (0, 10), cross at (5, 5).
    std::vector<TriPoint> bowtie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    for (auto* ring : {&nan, &bowtie}) {
        // A new triangulator for each ring, as addRing adds to what one already holds.
        Triangulator tri;
        tri.addRing(pointers(*ring));
        std::vector<Triangulator::Triangle> out;
        std::string error;
        EXPECT_FALSE(tri.triangulate(out, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(out.empty());
    }
}

TEST(Triangulator, DuplicatePointsShareTheFirstIdentity) {
    std::vector<TriPoint> ring{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}};
    Triangulator tri;
    tri.addRing(pointers(ring));
    std::vector<Triangulator::Triangle> out;
    std::string error;
    ASSERT_TRUE(tri.triangulate(out, error)) << error;
    // Five points with one repeated leave four distinct corners, hence two triangles. ring[1] and
    // ring[2] coincide, and the earlier one must stand for both.
    ASSERT_EQ(out.size(), 2u);
    for (const auto& t : out)
        for (TriPoint* p : t) EXPECT_NE(p, &ring[2]);
}
