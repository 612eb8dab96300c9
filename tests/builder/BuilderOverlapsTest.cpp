// The ship builder's overlap test: the region two areas share, the parts of
// an area outside a build zone, and which pairs of marked objects record an
// overlap.

#include "builder/BuilderOverlaps.h"

#include "BuilderTestSupport.h"
#include "LogCapture.h"
#include "shape/PolygonAlgorithms.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace buildertest;

// Stand-ins for objects: only their identities (addresses) are used.
char g_objects[4];
// Valid for i from 0 to 3. One byte of storage stands behind each pointer, so it may be compared
// but not dereferenced.
GameObject* object(int i) { return reinterpret_cast<GameObject*>(&g_objects[i]); }

// Runs a fresh visitor over the shape and hands out its rings, labelled with object(id). Callers
// pass shapes that die at the end of the statement, so the rings have to stand on their own
// afterwards.
StrongPtr<OverlapRings> ringsOf(Shape& shape, int id, const Mat3& m = Mat3::identity(), bool smallCircles = false) {
    RingShapeVisitor visitor(object(id), m, smallCircles);
    shape.accept(visitor);
    return visitor.result();
}

/// A world whose overlap query and zones are set by the test.
class FakeWorld : public BuilderOverlapWorld {
public:
    // Replaces the contents of out for a known object and leaves out untouched for one without an
    // entry.
    void overlappingObjects(GameObject* k, std::vector<GameObject*>& out) override {
        auto it = m_overlaps.find(k);
        if (it != m_overlaps.end()) out = it->second;
    }
    void buildZones(GameObject*, std::vector<GameObject*>& out) override { out = m_zones; }

    // Entries go one way: listing o under k does not make a query for o return k.
    std::map<GameObject*, std::vector<GameObject*>> m_overlaps;
    std::vector<GameObject*> m_zones;
};

}  // namespace

// The squares share x 90 to 100 over the full height of 100, hence an area of 1000. Squares that
// meet only along x = 100 give a region with no shapes rather than a null one.
TEST(BuilderOverlaps, OverlapRegionOfTwoSquares) {
    auto k = ringsOf(*convex(rect(0, 0, 100, 100)), 0);
    auto o = ringsOf(*convex(rect(90, 0, 190, 100)), 1);
    StrongPtr<ShapeMulti> region = overlapRegion(*k, *o);
    ASSERT_EQ(region->shapes().size(), 1u);
    const auto& piece = static_cast<const ShapeConvexPoly&>(*region->shapes()[0]);
    EXPECT_FLOAT_EQ(polygonArea(piece.vertices()), 1000.0f);

    auto touching = ringsOf(*convex(rect(100, 0, 200, 100)), 1);
    EXPECT_TRUE(overlapRegion(*k, *touching)->shapes().empty());
}

// Two results are told apart here: a null region when the box lies within the zone, and a region
// that may hold no shapes when the box leaves it.
TEST(BuilderOverlaps, ZoneExcessTable) {
    const ShapeBox zone{0, 0, 1000, 1000};
    // A triangle whose box sticks out to the left and top, and whose outline
    // does too, only at its corner (-20, -20).
    auto corner = convex({{-20, -20}, {100, 10}, {10, 100}});
    // A circle's ring has no corner at its top, so its box reaches higher.
    StrongPtr<ShapeCircle> circle(new ShapeCircle);
    // The circle's top lies at 10 - 10.5 = -0.5, just outside the zone, while the ring's corners
    // stay inside. That yields a region with no pieces.
    circle->setCenter({500, 10});
    circle->setRadius(10.5f);
    circle->rebuild();
    struct Case {
        const char* name;
        StrongPtr<Shape> shape;
        Mat3 m;
        int records;
        size_t pieces;
    };
    const Case cases[] = {
        {"inside the zone", corner, Mat3::translation({500, 500}), 0, 0},
        {"out to the left and top", corner, Mat3::identity(), 1, 2},
        {"box out, outline in", circle, Mat3::identity(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = ringsOf(*c.shape, 0, c.m);
        // The rings and the bounds must be made with the same matrix, or the box would not belong
        // to the outline.
        StrongPtr<ShapeMulti> region = zoneExcessRegion(*k, c.shape->bounds(c.m), zone);
        EXPECT_EQ(region ? 1 : 0, c.records);
        if (region) {
            EXPECT_EQ(region->shapes().size(), c.pieces);
        }
    }
}

// The fake world reports the pair in every row, so the verdict comes from the marks and from which
// objects are being moved.
TEST(BuilderOverlapObjects, DecisionTable) {
    struct Case {
        const char* name;
        int moved;
        int other;
        bool record;
    };
    const Case cases[] = {
        {"rivetable onto rivetable", kRivetable, kRivetable, false},
        {"rivetable onto non-overlap", kRivetable, kNonoverlap, true},
        {"non-overlap onto rivetable", kNonoverlap, kRivetable, true},
        {"non-overlap onto non-overlap", kNonoverlap, kNonoverlap, true},
        {"non-overlap onto ground", kNonoverlap, kNone, false},
        {"non-overlap onto another moved piece", kNonoverlap, kNonoverlap | kBody, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = makeObject(convex(rect(0, 0, 100, 100)), Mat3::identity(), c.moved | kBody);
        auto o = makeObject(convex(rect(0, 0, 100, 100)), Mat3::translation({90, 0}), c.other);
        std::vector<GameObject*> moved{k.get()};
        // kBody on the other object marks it as moved too, which is what sets the last row apart
        // from the recorded non-overlap pair.
        if (c.other & kBody) moved.push_back(o.get());
        FakeWorld world;
        world.m_overlaps[k.get()] = {o.get()};
        std::vector<BuilderOverlap> out;
        computeBuilderOverlaps(moved, world, out);
        ASSERT_EQ(out.size(), c.record ? 1u : 0u);
        // The checks below read out[0], which exists only in rows that record.
        if (!c.record) continue;
        // The moved object comes first, the one it overlaps second.
        EXPECT_EQ(out[0].objects, (std::vector<GameObject*>{k.get(), o.get()}));
        const auto& region = static_cast<const ShapeMulti&>(*out[0].shape);
        ASSERT_EQ(region.shapes().size(), 1u);
        const ShapeBox box = region.shapes()[0]->bounds(Mat3::identity());
        // The other square starts at x = 90 and the moved one ends at x = 100, so the shared strip
        // is 10 wide.
        EXPECT_FLOAT_EQ(box.minX, 90);
        EXPECT_FLOAT_EQ(box.maxX, 100);
        EXPECT_FLOAT_EQ(box.maxY - box.minY, 100);
    }
}

// Only the parent is passed in, and it has no shape or area mark of its own, so the record must
// come from a child. The child with both marks still gives one record, not two.
TEST(BuilderOverlapObjects, AreasComeFromLiveDescendantsAndAreTestedOnce) {
    auto piece = makeObject(nullptr, Mat3::identity(), kBody);
    auto both = makeObject(convex(rect(0, 0, 100, 100)), Mat3::identity(), kRivetable | kNonoverlap, piece.get());
    auto dead = makeObject(convex(rect(0, 0, 100, 100)), Mat3::identity(), kNonoverlap, piece.get());
    dead->kill();
    auto other = makeObject(convex(rect(0, 0, 100, 100)), Mat3::translation({50, 0}), kNonoverlap);
    FakeWorld world;
    world.m_overlaps[both.get()] = {other.get()};
    // The dead child gets an overlap as well, so testing it would show up as a second record.
    world.m_overlaps[dead.get()] = {other.get()};
    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({piece.get()}, world, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].objects[0], both.get());
}

// No overlaps are set in the world, so a record can only come from the zone.
TEST(BuilderOverlapObjects, ZoneRecordsWhenTheBoxLeavesTheZone) {
    auto zone = makeObject(convex(rect(0, 0, 1000, 1000)), Mat3::identity(), kZone);
    struct Case {
        const char* name;
        Mat3 at;
        size_t records;
    };
    const Case cases[] = {
        {"inside", Mat3::translation({500, 500}), 0},
        {"out to the left and top", Mat3::translation({-20, -20}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto k = makeObject(convex(rect(0, 0, 100, 100)), c.at, kNonoverlap | kBody);
        FakeWorld world;
        world.m_zones = {zone.get()};
        std::vector<BuilderOverlap> out;
        computeBuilderOverlaps({k.get()}, world, out);
        ASSERT_EQ(out.size(), c.records);
        if (c.records == 0) continue;
        EXPECT_EQ(out[0].objects, (std::vector<GameObject*>{k.get(), zone.get()}));
        // At (-20, -20) the square spans -20 to 80 on both axes and crosses two sides of the zone,
        // giving one piece for each side.
        EXPECT_EQ(static_cast<const ShapeMulti&>(*out[0].shape).shapes().size(), 2u);
    }
}

TEST(BuilderOverlapObjects, MissingShapeSourceIsReportedAndSkipped) {
    // The capture has to exist before the computation to catch what it logs.
    LogCapture errors("engError");
    auto k = makeObject(nullptr, Mat3::identity(), kNonoverlap | kBody);
    FakeWorld world;
    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({k.get()}, world, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(errors.saw("Requested missing component shapeSource"));
}
