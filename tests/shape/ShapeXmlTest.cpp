/*
 * Checks that shapes survive a trip through XML and that the reader copes with missing, malformed
 * and unknown input. parse wraps a fragment in a shape element and gives the root to readShape;
 * written goes the other way through writeShape and returns the text, so the round trip can chain
 * the two. Several tests downcast with static_cast without looking at typeId first, so the element
 * name in the fragment must match the class cast to.
 */
#include "shape/ShapeCircle.h"
#include "shape/ShapeLine.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"
#include "shape/ShapeSpline.h"
#include "shape/ShapeXml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "LogCapture.h"

namespace {

/// Parses "<shape>...</shape>" and reads the shape it holds.
StrongPtr<Shape> parse(const std::string& inner) {
    // The document is local and dies on return, so the shape handed back must not lean on its
    // nodes. A parse error is only recorded by EXPECT_FALSE, and readShape still runs afterwards.
    TiXmlDocument doc;
    doc.Parse(("<shape>" + inner + "</shape>").c_str());
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    return readShape(doc.RootElement());
}

std::string written(const Shape& shape) {
    TiXmlElement holder("shape");
    writeShape(shape, &holder);
    TiXmlPrinter printer;
    // Stream printing drops indentation and line breaks. The fixed-offset cut in the round trip
    // and the exact text comparison for the spline both depend on that.
    printer.SetStreamPrinting();
    holder.Accept(&printer);
    return printer.CStr();
}

}  // namespace

TEST(ShapeXml, RoundTripKeepsEveryClass) {
    struct Case {
        const char* name;
        std::string xml;
        int typeId;
    };
    // The hole's points are spelled with comma and space, comma alone and space alone, so each
    // separator goes through the reader.
    const Case cases[] = {
        {"poly with hole",
         "<poly><rings><entry><entry>0, 0</entry><entry>100, 0</entry><entry>100, 100</entry><entry>0, "
         "100</entry></entry>"
         "<entry><entry>25,25</entry><entry>25 75</entry><entry>75, 75</entry><entry>75, "
         "25</entry></entry></rings></poly>",
         1},
        {"convex poly",
         "<convexPoly><vertices><entry>0, 0</entry><entry>10, 0</entry><entry>0, 10</entry></vertices></convexPoly>",
         2},
        {"circle", "<circle><center>1.5, -2</center><radius>10</radius></circle>", 3},
        {"line", "<line><v0>0, 0</v0><v1>3, 4</v1></line>", 4},
        {"poly-line",
         "<polyLine><vertices><entry>0, 0</entry><entry>5, 5</entry><entry>9, 1</entry></vertices></polyLine>", 5},
        {"multi",
         "<multi><entry><circle><center>0, 0</center><radius>1</radius></circle></entry>"
         "<entry><line><v0>1, 1</v0><v1>2, 2</v1></line></entry></multi>",
         6},
        {"cyclic spline",
         "<spline><vertices><entry>-40, 60</entry><entry>0, 0</entry><entry>40, -60</entry><entry>140, -60</entry>"
         "<entry>100, 0</entry><entry>60, "
         "60</entry></vertices><handleTypes><entry>1</entry><entry>2</entry></handleTypes>"
         "<cyclic>true</cyclic></spline>",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrongPtr<Shape> shape = parse(c.xml);
        // ASSERT leaves the whole test, not just this case, because the lines below dereference
        // the shape.
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->typeId(), c.typeId);
        const std::string text = written(*shape);
        // The opening tag has 7 characters and the closing one 8, so a text of 60 characters keeps
        // the 45 from index 7. Parsing adds the wrapper again, and leaving it in would nest one
        // shape element in another.
        StrongPtr<Shape> again = parse(text.substr(7, text.size() - 7 - 8));  // inside <shape>...</shape>
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->equals(*shape));
        // Comparing the texts as well shows any written difference that equals might let through.
        EXPECT_EQ(written(*again), written(*shape));
    }
}

TEST(ShapeXml, ReadValuesAndRebuild) {
    // The centre carries a third number, 99, which must be ignored: the vector still reads as
    // (1.5, -2).
    StrongPtr<Shape> shape = parse("<circle><center>1.5, -2, 99</center><radius>10</radius></circle>");
    ASSERT_TRUE(shape);
    const auto& circle = static_cast<const ShapeCircle&>(*shape);
    EXPECT_EQ(circle.center(), Vec2(1.5f, -2.0f));
    EXPECT_FLOAT_EQ(circle.area(), 314.15925f);

    shape = parse(
        "<poly><rings><entry><entry>0, 0</entry><entry>100, 0</entry><entry>100, 100</entry><entry>0, 100</entry>"
        "</entry></rings></poly>");
    ASSERT_TRUE(shape);
    // A convex ring without a hole needs no splitting, so the square stays one piece.
    EXPECT_EQ(static_cast<const ShapePoly&>(*shape).pieces().size(), 1u);

    shape = parse("<line><v0>7</v0></line>");
    ASSERT_TRUE(shape);
    // A lone number fills x and leaves y at 0. The missing v1 does not stop the line from being
    // made.
    EXPECT_EQ(static_cast<const ShapeLine&>(*shape).v0(), Vec2(7, 0));
}

TEST(ShapeXml, NamesMatchWithTheirOwnCaseRules) {
    struct Case {
        const char* xml;
        int typeId;
    };  // 0: no shape
    // Circle and convexPoly match in any mix of case, but "Spline" and "polyline" give no shape
    // because those names must be spelled exactly. The bare ConvexPOLY and Multi elements also
    // show that a shape with no content is still created.
    const Case cases[] = {
        {"<CIRCLE><radius>1</radius></CIRCLE>", 3},
        {"<ConvexPOLY/>", 2},
        {"<Multi/>", 6},
        {"<Spline><vertices/></Spline>", 0},
        {"<polyline/>", 0},
        {"<square/>", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        StrongPtr<Shape> shape = parse(c.xml);
        // A null result is mapped to 0, which keeps the cases without a shape from being
        // dereferenced.
        EXPECT_EQ(shape ? shape->typeId() : 0, c.typeId) << c.xml;
    }
    EXPECT_FALSE(readShape(nullptr));
}

TEST(ShapeXml, SplineDefaultsToOpenAndIsAlwaysWrittenWhole) {
    StrongPtr<Shape> shape = parse("<spline><vertices><entry>0, 0</entry></vertices></spline>");
    ASSERT_TRUE(shape);
    const auto& spline = static_cast<const ShapeSpline&>(*shape);
    EXPECT_FALSE(spline.cyclic());
    EXPECT_TRUE(spline.handleTypes().empty());
    // The input has neither handleTypes nor cyclic, yet both are written out. The exact text also
    // pins the order of the elements and the "0, 0" form of a point.
    EXPECT_EQ(written(spline),
              "<shape><spline><vertices><entry>0, 0</entry></vertices><handleTypes />"
              "<cyclic>false</cyclic></spline></shape>");
}

TEST(ShapeXml, MultiSkipsEntriesThatAreNotShapes) {
    StrongPtr<Shape> shape = parse(
        "<multi><entry><circle><radius>1</radius></circle></entry><entry><blob/></entry>"
        "<entry/><entry><multi/></entry></multi>");
    ASSERT_TRUE(shape);
    const auto& multi = static_cast<const ShapeMulti&>(*shape);
    // Of the four entries, the unknown blob and the empty one are dropped, so the nested multi
    // moves up from index 3 to index 1. It is kept although it holds nothing.
    ASSERT_EQ(multi.shapes().size(), 2u);
    EXPECT_EQ(multi.shapes()[1]->typeId(), 6);
    // The unit circle gives pi and the empty multi adds 0.
    EXPECT_FLOAT_EQ(multi.area(), 3.1415925f);
}

TEST(ShapeXml, MalformedValuesAreLoggedAndReadAsZero) {
    // The capture has to exist before parse runs, since the errors are logged while reading.
    LogCapture errors("error");
    StrongPtr<Shape> shape = parse("<circle><center>left, 2</center><radius>ten</radius></circle>");
    ASSERT_TRUE(shape);
    const auto& circle = static_cast<const ShapeCircle&>(*shape);
    // Only the component that fails becomes 0; the valid 2 after it is kept.
    EXPECT_EQ(circle.center(), Vec2(0, 2));
    EXPECT_EQ(circle.radius(), 0.0f);
    // One line for the centre and one for the radius: each bad value is reported once.
    ASSERT_EQ(errors.lines().size(), 2u);
    EXPECT_TRUE(errors.saw("Bad value \"ten\" for radius of shape circle"));
}
