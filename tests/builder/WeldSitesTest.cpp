/*
 * Checks the search for weld sites, the places where rivetable areas of different pieces overlap.
 * Most tests hand outlines to area(), which turns them into rings tagged with a piece, and pass
 * the areas to sites() for a full search; the pieces there are mere addresses. One test takes the
 * full search as the measure for the search limited to moved pieces. The last test starts from
 * real objects instead, so it also covers the step from a piece to its rivetable descendants.
 */
#include "builder/WeldSites.h"

#include "BuilderTestSupport.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using buildertest::convex;
using buildertest::kNone;
using buildertest::kRivetable;
using buildertest::makeObject;

// Only the addresses are used, as identities of pieces, so nothing reached from these tests may
// dereference them. They rise with the index, so a list in index order is also in pointer order.
// Four bytes allow the indices 0 to 3.
char g_pieces[4];
GameObject* piece(int i) { return reinterpret_cast<GameObject*>(&g_pieces[i]); }

using buildertest::rect;

/// A rivetable area of piece i: a rectangle, with a rivet circle when given.
StrongPtr<OverlapRings> area(int i, const VertexList& outline, const Vec2* rivet = nullptr) {
    StrongPtr<ShapeMulti> shape(new ShapeMulti);
    StrongPtr<ShapeConvexPoly> poly(new ShapeConvexPoly);
    poly->setVertices(outline);
    shape->addShape(poly);
    if (rivet) {
        StrongPtr<ShapeCircle> circle(new ShapeCircle);
        circle->setCenter(*rivet);
        circle->setRadius(8);
        shape->addShape(circle);
    }
    // The identity transform leaves the outline where the caller put it, so expected centres can
    // be read off the same coordinates.
    RingShapeVisitor visitor(piece(i), Mat3::identity(), true);
    shape->accept(visitor);
    return visitor.result();
}

std::vector<WeldSite> sites(const std::vector<StrongPtr<OverlapRings>>& areas) {
    std::vector<WeldSite> out;
    findWeldSitesInAreas(areas, out);
    return out;
}

}  // namespace

TEST(WeldSites, TwoOverlappingSquaresMakeOneSiteCentredOnTheOverlap) {
    // Both squares cover 80 to 100 on each axis, which puts the centre at (90, 90).
    auto out = sites({area(0, rect(0, 0, 100, 100)), area(1, rect(80, 80, 180, 180))});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].joinedPieces, (std::vector<GameObject*>{piece(0), piece(1)}));
    EXPECT_EQ(out[0].centre, Vec2(90, 90));
    const auto& shape = static_cast<const ShapeMulti&>(*out[0].shape);
    ASSERT_EQ(shape.shapes().size(), 1u);
    const auto& square = static_cast<const ShapeConvexPoly&>(*shape.shapes()[0]);
    // The site's shape is relative to its centre: 80 - 90 = -10 and 100 - 90 = 10.
    const ShapeBox b = square.bounds(Mat3::identity());
    EXPECT_FLOAT_EQ(b.minX, -10);
    EXPECT_FLOAT_EQ(b.maxX, 10);
    EXPECT_FLOAT_EQ(b.minY, -10);
    EXPECT_FLOAT_EQ(b.maxY, 10);
}

TEST(WeldSites, GroupsTable) {
    struct Case {
        const char* name;
        std::vector<StrongPtr<OverlapRings>> areas;
        std::vector<std::vector<int>> groups;
    };
    // In the first case all three share x 50..100, y 50..100, and no extra pair sites may appear.
    // In the chain, A ends at x 100 and C starts at 160. In the third, the triangle's lower edge
    // is y = 10 + 0.8x: it meets piece 0 only up to x 12.5 and piece 1 only from y 74, while those
    // two meet at y 0..20. The groups stand in the order the search returns them.
    const Case cases[] = {
        {"three with a common region",
         {area(0, rect(0, 0, 100, 100)), area(1, rect(50, 0, 150, 100)), area(2, rect(25, 50, 125, 150))},
         {{0, 1, 2}}},
        {"a chain A-B-C without A-C",
         {area(0, rect(0, 0, 100, 100)), area(1, rect(80, 0, 180, 100)), area(2, rect(160, 0, 260, 100))},
         {{0, 1}, {1, 2}}},
        {"three pairwise overlapping without a common region",
         {area(0, rect(0, 0, 100, 20)), area(1, rect(80, 0, 100, 100)), area(2, {{0, 10}, {100, 90}, {0, 90}})},
         {{0, 1}, {0, 2}, {1, 2}}},
        {"one piece's own two areas", {area(0, rect(0, 0, 100, 100)), area(0, rect(50, 0, 150, 100))}, {}},
        {"apart", {area(0, rect(0, 0, 10, 10)), area(1, rect(50, 0, 60, 10))}, {}},
        {"no areas", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = sites(c.areas);
        // Must stop the test on a mismatch, because the loop below indexes the groups by the
        // number of sites found.
        ASSERT_EQ(out.size(), c.groups.size());
        for (size_t i = 0; i < out.size(); ++i) {
            std::vector<GameObject*> expected;
            for (int p : c.groups[i]) expected.push_back(piece(p));
            EXPECT_EQ(out[i].joinedPieces, expected);
        }
    }
}

TEST(WeldSites, TheSitesOfMovedPiecesAreThoseTheFullSearchFindsForThem) {
    // Four pieces in a row, each overlapping the next, a fifth area of piece
    // 1 reaching piece 3, and piece 2 over the middle of all of them.
    const std::vector<StrongPtr<OverlapRings>> areas = {
        area(0, rect(0, 0, 100, 100)),   area(1, rect(80, 0, 180, 100)),  area(2, rect(60, 40, 240, 60)),
        area(3, rect(160, 0, 260, 100)), area(1, rect(200, 80, 400, 90)), area(0, rect(500, 0, 600, 10)),
    };
    const std::vector<std::vector<int>> movedCases = {{0}, {1}, {2}, {3}, {0, 1}, {1, 3}, {0, 1, 2, 3}, {}};
    for (const std::vector<int>& movedIndices : movedCases) {
        std::vector<GameObject*> moved;
        std::string name;
        for (int i : movedIndices) {
            moved.push_back(piece(i));
            name += std::to_string(i) + " ";
        }
        SCOPED_TRACE("moved: " + name);
        auto isMoved = [&moved](GameObject* p) { return std::find(moved.begin(), moved.end(), p) != moved.end(); };
        std::vector<std::pair<std::vector<GameObject*>, Vec2>> expected, got;
        for (const WeldSite& site : sites(areas)) {
            const bool withMoved = std::any_of(site.joinedPieces.begin(), site.joinedPieces.end(), isMoved);
            // A site belongs to the moved search when it joins at least one moved piece to at
            // least one that stayed; a site among moved pieces alone is left out.
            const bool withOther = !std::all_of(site.joinedPieces.begin(), site.joinedPieces.end(), isMoved);
            if (withMoved && withOther) expected.emplace_back(site.joinedPieces, site.centre);
        }
        std::vector<WeldSite> ofMoved;
        findWeldSitesOfMovedInAreas(areas, moved, ofMoved);
        for (const WeldSite& site : ofMoved) got.emplace_back(site.joinedPieces, site.centre);
        // Sorting both lists by their pieces takes the order of discovery out of the comparison;
        // the centres are still compared.
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(got, expected);
        // Keeps the comparison from passing on two empty lists: only moving nothing, or all four
        // pieces, may leave no site to expect.
        EXPECT_EQ(movedIndices.empty() || movedIndices.size() == 4, expected.empty());
    }
}

TEST(WeldSites, RivetInsideTheRegionBecomesTheCentre) {
    // The overlap is x 80..100, y 0..100. The first point lies in it; the second lies on piece 0
    // but left of the overlap.
    const Vec2 inside(90, 50), outside(20, 50);
    auto in = sites({area(0, rect(0, 0, 100, 100), &inside), area(1, rect(80, 0, 180, 100))});
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].centre, inside);

    auto out = sites({area(0, rect(0, 0, 100, 100), &outside), area(1, rect(80, 0, 180, 100))});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].centre, outside);
    // Without a rivet inside, the centre is the mean of the first ring's corners.
    EXPECT_NEAR(out[0].centre.x(), 90.0f, 1e-4f);
    EXPECT_NEAR(out[0].centre.y(), 50.0f, 1e-4f);
}

TEST(WeldSiteObjects, RivetableDescendantsJoinTheirPieces) {
    auto a = makeObject(nullptr, Mat3::identity(), kNone);
    auto b = makeObject(nullptr, Mat3::identity(), kNone);
    auto c = makeObject(nullptr, Mat3::identity(), kNone);
    auto ra = makeObject(convex(rect(0, 0, 100, 100)), Mat3::identity(), kRivetable, a.get());
    // b's rivet (a circle) sits inside the common region of a and b.
    StrongPtr<ShapeMulti> withRivet(new ShapeMulti);
    withRivet->addShape(convex(rect(0, 0, 100, 100)));
    StrongPtr<ShapeCircle> rivet(new ShapeCircle);
    // Moved by rb's offset of 80, this is (85, 50). The overlap's middle is (90, 50), so the
    // centre expected below can only come from the rivet.
    rivet->setCenter({5, 50});
    rivet->setRadius(4);
    rivet->rebuild();
    withRivet->addShape(rivet);
    withRivet->rebuild();
    auto rb = makeObject(withRivet, Mat3::translation({80, 0}), kRivetable, b.get());
    // Overlaps ra but is not rivetable, so c must not appear among the joined pieces.
    auto plain = makeObject(convex(rect(0, 0, 10, 10)), Mat3::identity(), kNone, c.get());

    std::vector<GameObject*> found;
    collectRivetables(a.get(), found);
    EXPECT_EQ(found, (std::vector<GameObject*>{ra.get()}));

    std::vector<WeldSite> sites;
    findWeldSites({a.get(), b.get(), c.get()}, sites);
    ASSERT_EQ(sites.size(), 1u);
    std::vector<GameObject*> expected{a.get(), b.get()};
    // Separately allocated objects have no known address order, so the expectation is put in
    // pointer order; std::less orders unrelated pointers, which a plain < does not promise.
    std::sort(expected.begin(), expected.end(), std::less<GameObject*>());
    EXPECT_EQ(sites[0].joinedPieces, expected);
    EXPECT_EQ(sites[0].centre, Vec2(85, 50));

    std::vector<WeldSite> none;
    findWeldSites({}, none);
    EXPECT_TRUE(none.empty());
}
