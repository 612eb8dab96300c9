#include "builder/BuilderOverlaps.h"
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "builder/WeldSites.h"
#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>

namespace {

VertexList rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

StrongPtr<Shape> convex(const VertexList& v) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices(v);
    c->rebuild();
    return c;
}

enum Marker { kNone = 0, kRivetable = 1, kNonoverlap = 2, kZone = 4, kBody = 8 };

/// A started object at transform m with a shape source holding shape (none
/// when null) and the marker components asked for.
StrongPtr<GameObject> makeObject(const StrongPtr<Shape>& shape, const Mat3& m, int markers,
                                 GameObject* parent = nullptr) {
    StrongPtr<GameObject> object(new GameObject);
    StrongPtr<CoPlacement> placement(new CoPlacement);
    placement->setTransform(m);
    object->setComponent(CoPlacement::typeName(), placement.get());
    if (shape) {
        StrongPtr<CoShapeSource> source(new CoShapeSource);
        source->setShape(shape);
        object->setComponent(CoShapeSource::typeName(), source.get());
    }
    if (markers & kRivetable) object->setComponent(CoBuilderRivetable::typeName(), new CoBuilderRivetable);
    if (markers & kNonoverlap) object->setComponent(CoBuilderNonoverlap::typeName(), new CoBuilderNonoverlap);
    if (markers & kZone) object->setComponent(CoBuildZone::typeName(), new CoBuildZone);
    // The overlap test only asks whether a body is there.
    if (markers & kBody) object->setComponent("body", new Component);
    if (parent) {
        object->setParent(parent);
        parent->addChild(object.get());
    }
    object->start();
    return object;
}

StrongPtr<CoTempl> readTemplate(const char* xml) {
    TiXmlDocument doc;
    doc.Parse(xml);
    return CoShapeSource::MyDef::instance()->createTemplate(doc.RootElement());
}

}  // namespace

TEST(CoShapeSource, TemplateSharesItsShapeAndDefaultsTheDensity) {
    StrongPtr<CoTempl> templ = readTemplate(
        "<shapeSource><shape><circle><center>0, 0</center><radius>10</radius></circle></shape></shapeSource>");
    StrongPtr<Component> a = templ->instantiate(nullptr);
    StrongPtr<Component> b = templ->instantiate(nullptr);
    auto* sa = static_cast<CoShapeSource*>(a.get());
    auto* sb = static_cast<CoShapeSource*>(b.get());
    ASSERT_TRUE(sa->getShape());
    EXPECT_EQ(sa->getShape().get(), sb->getShape().get());
    EXPECT_EQ(sa->getShape()->refCount(), 3);  // the template and both components
    EXPECT_FLOAT_EQ(sa->getDensity(), 1.0f);
    EXPECT_TRUE(templ->hasOwnProperty("shape"));
    EXPECT_FALSE(templ->hasOwnProperty("density"));
}

TEST(CoShapeSource, ShapeElementWithoutAShapeStillCountsAsSet) {
    LogCapture errors("error");
    StrongPtr<CoTempl> templ =
        readTemplate("<shapeSource><shape><square/></shape><density>2.5</density></shapeSource>");
    EXPECT_TRUE(templ->hasOwnProperty("shape"));
    EXPECT_TRUE(errors.saw("property shape of shapeSource"));
    StrongPtr<CoShapeSource> source(new CoShapeSource);
    source->setShape(convex(rect(0, 0, 1, 1)));
    templ->instantiate(source.get());
    EXPECT_FALSE(source->getShape());
    EXPECT_FLOAT_EQ(source->getDensity(), 2.5f);
}

TEST(CoShapeSource, WritingBackReplacesTheShapeAndDropsAnUnsetDensity) {
    StrongPtr<CoTempl> templ =
        readTemplate("<shapeSource><shape><circle><radius>2</radius></circle></shape></shapeSource>");
    TiXmlDocument doc;
    doc.Parse("<shapeSource><shape><line/></shape><density>3</density></shapeSource>");
    templ->writeXml(*doc.RootElement());
    const TiXmlElement* shape = doc.RootElement()->FirstChildElement("shape");
    ASSERT_TRUE(shape);
    ASSERT_TRUE(shape->FirstChildElement());
    EXPECT_STREQ(shape->FirstChildElement()->Value(), "circle");
    EXPECT_FALSE(shape->FirstChildElement()->NextSiblingElement());
    EXPECT_FALSE(doc.RootElement()->FirstChildElement("density"));
}

TEST(CoShapeSource, PointQueriesFollowThePlacement) {
    // Rotated by 90 degrees and moved to (100, 0): local y becomes world -x.
    auto square = makeObject(convex(rect(-5, -5, 5, 5)), Mat3::translation({100, 0}) * Mat3::rotation(1.5707963f), 0);
    CoShapeSource* source = square->co<CoShapeSource>();
    EXPECT_TRUE(source->containsPoint({100, 4}));
    EXPECT_FALSE(source->containsPoint({100, 6}));
    const Vec2 near = source->closestPoint({120, 0}, 0);
    EXPECT_NEAR(near.x(), 105.0f, 1e-4f);
    EXPECT_NEAR(near.y(), 0.0f, 1e-4f);
    EXPECT_NEAR(source->boundsMin().x(), 95.0f, 1e-4f);
    EXPECT_NEAR(source->boundsMax().y(), 5.0f, 1e-4f);

    StrongPtr<ShapeCircle> circle(new ShapeCircle);
    circle->setRadius(10);
    circle->rebuild();
    auto disc = makeObject(circle, Mat3::translation({50, 50}), 0);
    EXPECT_TRUE(disc->co<CoShapeSource>()->containsPoint({60, 50}));
    EXPECT_FALSE(disc->co<CoShapeSource>()->containsPoint({60.01f, 50}));
}

namespace {

/// A world whose overlap query and zones are set by the test.
class FakeWorld : public BuilderOverlapWorld {
public:
    void overlappingObjects(GameObject* k, std::vector<GameObject*>& out) override {
        auto it = m_overlaps.find(k);
        if (it != m_overlaps.end()) out = it->second;
    }
    void buildZones(GameObject*, std::vector<GameObject*>& out) override { out = m_zones; }

    std::map<GameObject*, std::vector<GameObject*>> m_overlaps;
    std::vector<GameObject*> m_zones;
};

}  // namespace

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
        if (c.other & kBody) moved.push_back(o.get());
        FakeWorld world;
        world.m_overlaps[k.get()] = {o.get()};
        std::vector<BuilderOverlap> out;
        computeBuilderOverlaps(moved, world, out);
        ASSERT_EQ(out.size(), c.record ? 1u : 0u);
        if (!c.record) continue;
        EXPECT_EQ(out[0].objects, (std::vector<GameObject*>{k.get(), o.get()}));
        const auto& region = static_cast<const ShapeMulti&>(*out[0].shape);
        ASSERT_EQ(region.shapes().size(), 1u);
        const ShapeBox box = region.shapes()[0]->bounds(Mat3::identity());
        EXPECT_FLOAT_EQ(box.minX, 90);
        EXPECT_FLOAT_EQ(box.maxX, 100);
        EXPECT_FLOAT_EQ(box.maxY - box.minY, 100);
    }
}

TEST(BuilderOverlapObjects, AreasComeFromLiveDescendantsAndAreTestedOnce) {
    auto piece = makeObject(nullptr, Mat3::identity(), kBody);
    auto both = makeObject(convex(rect(0, 0, 100, 100)), Mat3::identity(), kRivetable | kNonoverlap, piece.get());
    auto dead = makeObject(convex(rect(0, 0, 100, 100)), Mat3::identity(), kNonoverlap, piece.get());
    dead->kill();
    auto other = makeObject(convex(rect(0, 0, 100, 100)), Mat3::translation({50, 0}), kNonoverlap);
    FakeWorld world;
    world.m_overlaps[both.get()] = {other.get()};
    world.m_overlaps[dead.get()] = {other.get()};
    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({piece.get()}, world, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].objects[0], both.get());
}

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
        EXPECT_EQ(static_cast<const ShapeMulti&>(*out[0].shape).shapes().size(), 2u);
    }
}

TEST(BuilderOverlapObjects, MissingShapeSourceIsReportedAndSkipped) {
    LogCapture errors("engError");
    auto k = makeObject(nullptr, Mat3::identity(), kNonoverlap | kBody);
    FakeWorld world;
    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({k.get()}, world, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(errors.saw("Requested missing component shapeSource"));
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
    rivet->setCenter({5, 50});
    rivet->setRadius(4);
    rivet->rebuild();
    withRivet->addShape(rivet);
    withRivet->rebuild();
    auto rb = makeObject(withRivet, Mat3::translation({80, 0}), kRivetable, b.get());
    auto plain = makeObject(convex(rect(0, 0, 10, 10)), Mat3::identity(), kNone, c.get());

    std::vector<GameObject*> found;
    collectRivetables(a.get(), found);
    EXPECT_EQ(found, (std::vector<GameObject*>{ra.get()}));

    std::vector<WeldSite> sites;
    findWeldSites({a.get(), b.get(), c.get()}, sites);
    ASSERT_EQ(sites.size(), 1u);
    std::vector<GameObject*> expected{a.get(), b.get()};
    std::sort(expected.begin(), expected.end(), std::less<GameObject*>());
    EXPECT_EQ(sites[0].joinedPieces, expected);
    EXPECT_EQ(sites[0].centre, Vec2(85, 50));

    std::vector<WeldSite> none;
    findWeldSites({}, none);
    EXPECT_TRUE(none.empty());
}
