// Filled shapes: the vertices each shape kind gives (a table, no pixels), the
// draw's command and colour bytes, and a real frame of a polygon with a hole.

#include "AuxRenderTestLevel.h"
#include "render/RenderTestSupport.h"

#include "fx/CoShapeRenderFill.h"
#include "render/Vbo.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"
#include "shape/ShapePoly.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using auxtest::Frame;
using auxtest::kGrey;
using auxtest::Level;
using auxtest::placed;

// Takes the vertices as they come: the tables below pass too few points, points on one line and a
// NaN on purpose, so nothing is checked here. The shape is rebuilt before it is handed out.
StrongPtr<Shape> convex(const VertexList& v) {
    StrongPtr<ShapeConvexPoly> s(new ShapeConvexPoly());
    s->setVertices(v);
    s->rebuild();
    return s;
}

StrongPtr<Shape> circle(float r) {
    StrongPtr<ShapeCircle> s(new ShapeCircle());
    s->setRadius(r);
    s->rebuild();
    return s;
}

// The parts are held by strong pointers, so a temporary shape written straight into the list lives
// on inside the multi. An empty list is allowed and gives a multi with no parts.
StrongPtr<Shape> multi(std::initializer_list<StrongPtr<Shape>> parts) {
    StrongPtr<ShapeMulti> s(new ShapeMulti());
    for (const auto& p : parts) s->addShape(p);
    s->rebuild();
    return s;
}

// A square of half size 40 about the origin with a square hole of half size 15.
StrongPtr<Shape> holedSquare() {
    StrongPtr<ShapePoly> s(new ShapePoly());
    // The first ring is the outline and the second the hole; they are wound in opposite
    // directions.
    s->setRings({{Vec2(-40, -40), Vec2(40, -40), Vec2(40, 40), Vec2(-40, 40)},
                 {Vec2(-15, -15), Vec2(-15, 15), Vec2(15, 15), Vec2(15, -15)}});
    s->rebuild();
    return s;
}

const VertexList kSquare{Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};

// Calls the fill twice, as a draw has to: once to learn how many vertices the shape needs, then
// again to write them. The result holds the transformed positions in the order written, three to a
// triangle.
std::vector<Vec2> fillPoints(const Shape& shape, const Mat4& m = Mat4::identity()) {
    int count = 0;
    // With no colour and no output buffer the call just adds to the count, so the buffer can be
    // sized from it.
    appendShapeFill(m, shape, nullptr, count, nullptr);
    // Slot 0 is the room before the start index. It also keeps the buffer from being empty when a
    // shape gives no vertices.
    std::vector<MainVertex> out(size_t(count) + 1);
    const uint8_t color[4] = {1, 2, 3, 4};
    int written = 1;  // a counter that does not start at 0 writes from there
    appendShapeFill(m, shape, color, written, out.data());
    // The two passes must agree, or a caller that reserved room by the first would be overrun or
    // left with a gap by the second. For the square the count is 6 and the counter ends at 7.
    EXPECT_EQ(written, count + 1);
    std::vector<Vec2> points;
    for (int i = 1; i < written; ++i) {
        // The colour goes into the scale bytes unchanged and in order, while the additive bytes
        // stay 0, so the fill adds no colour of its own.
        EXPECT_EQ(std::vector<int>(out[size_t(i)].colorScale, out[size_t(i)].colorScale + 4),
                  (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(std::vector<int>(out[size_t(i)].colorAdd, out[size_t(i)].colorAdd + 4),
                  (std::vector<int>{0, 0, 0, 0}));
        points.push_back(Vec2(out[size_t(i)].x, out[size_t(i)].y));
    }
    return points;
}

TEST(ShapeFillGeometry, EachShapeKindGivesItsFanTriangles) {
    // Fed in as a coordinate below. That shape must give an empty list, so no NaN is ever
    // compared, which would fail even against itself.
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        StrongPtr<Shape> shape;
        std::vector<Vec2> points;
    } cases[] = {
        {"square: two triangles about its first corner",
         convex(kSquare),
         {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 0), Vec2(10, 10), Vec2(0, 10)}},
        {"triangle", convex({Vec2(0, 0), Vec2(4, 0), Vec2(0, 4)}), {Vec2(0, 0), Vec2(4, 0), Vec2(0, 4)}},
        {"two vertices", convex({Vec2(0, 0), Vec2(4, 0)}), {}},
        {"no area: collinear", convex({Vec2(0, 0), Vec2(4, 0), Vec2(8, 0), Vec2(2, 0)}), {}},
        {"no area: one point", convex({Vec2(3, 3), Vec2(3, 3), Vec2(3, 3)}), {}},
        {"coordinates not numbers", convex({Vec2(0, 0), Vec2(nan, 0), Vec2(0, 4)}), {}},
        {"circle", circle(10), {}},
        {"multi of a square and a circle fills the square",
         multi({circle(5), convex(kSquare)}),
         {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 0), Vec2(10, 10), Vec2(0, 10)}},
        {"empty multi", multi({}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order counts as well as the points: a fan starts every triangle at the first corner,
        // so the square's second triangle begins at (0, 0) again.
        EXPECT_EQ(fillPoints(*c.shape), c.points);
    }
}

TEST(ShapeFillGeometry, APolygonIsFilledThroughItsPiecesAndTheMatrixMovesThem) {
    StrongPtr<Shape> holed = holedSquare();
    const auto& pieces = static_cast<const ShapePoly&>(*holed).pieces();
    ASSERT_FALSE(pieces.empty());
    size_t expected = 0;
    // A convex piece of n vertices makes a fan of n - 2 triangles, so a piece with 4 vertices adds
    // 3 x 2 = 6 points.
    for (const auto& p : pieces) expected += 3 * (p->vertices().size() - 2);
    Mat4 shift = Mat4::identity();
    // Elements 12 and 13 hold the x and y translation, the matrix being stored column by column.
    shift[12] = 100;
    shift[13] = -50;
    const std::vector<Vec2> points = fillPoints(*holed, shift);
    // Fatal on a mismatch, because the loop below reads three points at a time and relies on a
    // count divisible by 3.
    ASSERT_EQ(points.size(), expected);
    // No triangle reaches into the hole: every centroid lies in the ring between.
    for (size_t i = 0; i < points.size(); i += 3) {
        const Vec2 c = (points[i] + points[i + 1] + points[i + 2]) * (1.0f / 3);
        // Takes the shift off again, so the limits can be given in the shape's own coordinates: 40
        // for the outline, 15 for the hole.
        const float x = c.x() - 100, y = c.y() + 50;
        EXPECT_TRUE(std::fabs(x) <= 40 && std::fabs(y) <= 40);
        EXPECT_FALSE(std::fabs(x) < 15 && std::fabs(y) < 15) << x << "," << y;
    }
}

class ShapeFillGlTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs its GL
    // calls without a window.
    void SetUp() override { ASSERT_TRUE(openGlWindow(Frame::kW, Frame::kH)); }
    LogCapture m_log;
};

TEST_F(ShapeFillGlTest, FillsBatchIntoTheWhiteCommandWithTheirColourBytes) {
    Level level(placed("a", 50, 50, "<shapeSource/><shapeRenderFill><color>1, 0.5, 0, 1</color></shapeRenderFill>") +
                placed("b", 80, 50, "<shapeSource/><shapeRenderFill><color>2, -1, 0, 1</color></shapeRenderFill>") +
                placed("none", 0, 0, "<shapeSource/><shapeRenderFill/>"));
    // The markup leaves the shape sources empty, so the shapes are set from code; the third object
    // is left without one.
    level.co<CoShapeSource>("/a")->setShape(convex(kSquare));
    level.co<CoShapeSource>("/b")->setShape(convex(kSquare));
    Frame frame;
    resetDepthBias();
    // Renders without flushing, so the queued command, vertices and indices can still be read. The
    // flush at the end must stay behind the last of these reads.
    level.space()->render();
    RenderManager& rm = *g_renderManager;
    // Both squares use the white texture and so share one command: 2 squares x 2 triangles x 3
    // vertices = 12. Fatal, since command 0 is read next.
    ASSERT_EQ(rm.numCommands(), 1);
    EXPECT_EQ(rm.command(0).texture, rm.m_whiteTexture);
    EXPECT_EQ(rm.command(0).count, 12);
    const MainVertex* v = rm.vbo()->vertices();
    const std::vector<int>& indices = std::vector<int>(rm.indices()->m_indices.begin(), rm.indices()->m_indices.end());
    // Fill triangles share no vertices, so the indices simply count up and the second square
    // starts at vertex 6.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // A component is scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and is stored as 127.
    EXPECT_EQ(std::vector<int>(v[0].colorScale, v[0].colorScale + 4), (std::vector<int>{255, 127, 0, 255}));
    // Past 1 clamps to full, below 0 to none.
    EXPECT_EQ(std::vector<int>(v[6].colorScale, v[6].colorScale + 4), (std::vector<int>{255, 0, 0, 255}));
    // The object without a shape, and its default colour, drew nothing and reported nothing.
    EXPECT_EQ(level.co<CoShapeRenderFill>("/none")->m_color, Vec4(1, 1, 1, 1));
    EXPECT_TRUE(m_log.lines("error").empty());
    rm.flush();
}

TEST_F(ShapeFillGlTest, AFrameShowsTheFilledPolygonWithItsHoleOpen) {
    Level level(
        placed("holed", 100, 100, "<shapeSource/><shapeRenderFill><color>1, 0, 0, 1</color></shapeRenderFill>") +
        placed("flat", 220, 100, "<shapeSource/><shapeRenderFill><color>0, 0, 1, 1</color></shapeRenderFill>"));
    level.co<CoShapeSource>("/holed")->setShape(holedSquare());
    // Three points on the line y = 0, which enclose no area. The probe at (220, 100) lies right on
    // that line.
    level.co<CoShapeSource>("/flat")->setShape(convex({Vec2(-30, 0), Vec2(30, 0), Vec2(0, 0)}));
    Frame frame;
    frame.draw(*level.space());
    const std::vector<int> red{255, 0, 0};
    struct Case {
        const char* name;
        int x, y;
        std::vector<int> colour;
    } cases[] = {
        {"the hole", 100, 100, kGrey},      {"hole edge", 112, 88, kGrey},
        {"left of the hole", 70, 100, red}, {"right of the hole", 130, 100, red},
        {"above the hole", 100, 70, red},   {"corner", 63, 137, red},
        {"outside", 145, 100, kGrey},       {"a shape with no area draws nothing", 220, 100, kGrey},
    };
    // The polygon is centred on (100, 100), so its hole spans 85 to 115 and its outline 60 to 140
    // on both axes. The probe (112, 88) is 3 inside the hole's edges, (63, 137) is 3 inside a
    // corner, and (145, 100) is 5 outside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Frame::near(frame.at(c.x, c.y), c.colour)) << Frame::text(frame.at(c.x, c.y));
    }
}

}  // namespace
