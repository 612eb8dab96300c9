/*
 * Checks how a shape source component gets its shape and density from XML and how it answers point
 * queries in world space. The XML tests parse a snippet into a template, then make components from
 * it or write it back. The query test puts a placement and a shape source on a started game
 * object, so a local shape can be asked about at a chosen transform. A LogCapture has to exist
 * before the code whose messages it checks.
 */
#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include "shape/ShapeTestSupport.h"

namespace {

using shapetest::rect;

StrongPtr<Shape> convex(const VertexList& v) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices(v);
    c->rebuild();
    return c;
}

/// A started object at transform m with a shape source holding shape.
StrongPtr<GameObject> makeObject(const StrongPtr<Shape>& shape, const Mat3& m) {
    StrongPtr<GameObject> object(new GameObject);
    StrongPtr<CoPlacement> placement(new CoPlacement);
    placement->setTransform(m);
    object->setComponent(CoPlacement::typeName(), placement.get());
    StrongPtr<CoShapeSource> source(new CoShapeSource);
    source->setShape(shape);
    object->setComponent(CoShapeSource::typeName(), source.get());
    // Started last, when the placement and the source with its shape are both attached.
    object->start();
    return object;
}

// The XML document is local and dies on return, so the template must not keep pointers into it.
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
    // Tells a property given in the XML from one left at its default: the density reads 1 on the
    // components, yet the template does not own it.
    EXPECT_TRUE(templ->hasOwnProperty("shape"));
    EXPECT_FALSE(templ->hasOwnProperty("density"));
}

// A negative density has no meaning as mass per area: it is reported and
// the density stays what it was; any other number is taken as it stands.
TEST(CoShapeSource, ANegativeDensityIsRefusedAndTheDensityStays) {
    LogCapture errors("error");
    StrongPtr<CoTempl> templ = readTemplate("<shapeSource><density>-2</density></shapeSource>");
    StrongPtr<Component> made = templ->instantiate(nullptr);
    EXPECT_EQ(static_cast<CoShapeSource*>(made.get())->getDensity(), 1.0f);
    EXPECT_TRUE(errors.saw("shapeSource's density -2 is negative: it stays 1")) << errors.lines().size();
    const struct {
        const char* text;
        float value;
    } taken[] = {{"0", 0.0f}, {"1e-45", 1e-45f}, {"3e38", 3e38f}};
    for (const auto& t : taken) {
        StrongPtr<CoTempl> other =
            readTemplate((std::string("<shapeSource><density>") + t.text + "</density></shapeSource>").c_str());
        StrongPtr<Component> source = other->instantiate(nullptr);
        // Compared exactly, because EXPECT_FLOAT_EQ allows a few units in the last place and would
        // accept 0 for 1e-45.
        EXPECT_EQ(static_cast<CoShapeSource*>(source.get())->getDensity(), t.value) << t.text;
    }
    // Still the single line from -2, so none of the three accepted values was reported.
    EXPECT_EQ(errors.lines().size(), 1u);
}

TEST(CoShapeSource, ShapeElementWithoutAShapeStillCountsAsSet) {
    LogCapture errors("error");
    StrongPtr<CoTempl> templ =
        readTemplate("<shapeSource><shape><square/></shape><density>2.5</density></shapeSource>");
    EXPECT_TRUE(templ->hasOwnProperty("shape"));
    EXPECT_TRUE(errors.saw("property shape of shapeSource"));
    StrongPtr<CoShapeSource> source(new CoShapeSource);
    // The component starts with a shape, so finding none afterwards proves that the template
    // overwrote it with null rather than skipping the property.
    source->setShape(convex(rect(0, 0, 1, 1)));
    // Passing a component applies the template to it; passing nullptr, as the other tests do,
    // makes a new one.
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
    // No sibling follows the circle, so the old line element was replaced and not left beside it.
    EXPECT_FALSE(shape->FirstChildElement()->NextSiblingElement());
    EXPECT_FALSE(doc.RootElement()->FirstChildElement("density"));
}

TEST(CoShapeSource, PointQueriesFollowThePlacement) {
    // Rotated by 90 degrees and moved to (100, 0): local y becomes world -x.
    auto square = makeObject(convex(rect(-5, -5, 5, 5)), Mat3::translation({100, 0}) * Mat3::rotation(1.5707963f));
    CoShapeSource* source = square->co<CoShapeSource>();
    // Relative to the centre this is (0, 4), which the inverse rotation turns into local (4, 0),
    // inside the half width of 5; (100, 6) becomes (6, 0) and falls outside.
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
    auto disc = makeObject(circle, Mat3::translation({50, 50}));
    // The rim counts as inside: (60, 50) is exactly 10 from the centre (50, 50), while 60.01 is
    // just beyond it.
    EXPECT_TRUE(disc->co<CoShapeSource>()->containsPoint({60, 50}));
    EXPECT_FALSE(disc->co<CoShapeSource>()->containsPoint({60.01f, 50}));
}
