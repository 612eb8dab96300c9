// Shapes: style arrays by tag version, shape records into paths, and the
// shape's bounds.

#include "SwfTestSupport.h"

#include <cfloat>

namespace {

using std::nullopt;
using swfw::FillStyle;
using swfw::Rgba;
using swfw::ShapeRecord;

// One path a case should yield. Each style number counts from 1, so 1 means slot 0 of the shape's
// array, and 0 means no style and a null pointer.
struct ExpectedPath {
    int fill0, fill1, line;
    bool newStyleGroup;
    // A start point, then two points per edge: control and anchor. A straight edge gives its
    // anchor twice, so an edge from (0,0) to (10,0) reads (0,0), (10,0), (10,0). Only a path with
    // no move-to before it lacks the start point.
    std::vector<SwfPoint> points;
};

struct RecordCase {
    const char* what;
    // How many solid fills the shape starts with. Fills that a record adds later are not counted
    // here, though expected indices may refer to them.
    int fills;
    std::vector<ShapeRecord> records;
    std::vector<ExpectedPath> paths;
};

// Builds a style change that also brings `fills` new solid fills. Its own fill0 still refers to
// the styles in force before the record; only later records count from the added ones.
ShapeRecord newGroup(std::optional<int> fill0, int fills) {
    ShapeRecord r = ShapeRecord::styles(fill0, nullopt, nullopt);
    r.newStyles = true;
    for (int i = 0; i < fills; ++i) r.newFills.push_back(FillStyle::solid(Rgba{0, 0, static_cast<uint8_t>(i), 255}));
    return r;
}

class SwfShapeTest : public SwfTest {
protected:
    static std::string shapeMovie(int version, const swfw::Shape& s) {
        swfw::TagStream tags;
        tags.defineShape(version, s);
        return movie(tags);
    }
};

TEST_F(SwfShapeTest, RecordsBecomePaths) {
    // In the last case two fills exist and the new group adds a third. The group's fill0 of 2
    // stays 2, then the base moves up by 2, so the later fill0 of 1 is expected as 3. The move-to
    // case shows that the chosen fill carries over into the path after it.
    const RecordCase cases[] = {
        {"an edge before any move-to starts without a start point",
         1,
         {ShapeRecord::straight(100, 0), ShapeRecord::straight(0, 50)},
         {{0, 0, 0, false, {{100, 0}, {100, 0}, {100, 50}, {100, 50}}}}},
        {"straight edges repeat their anchor; horizontal, vertical and general",
         1,
         {ShapeRecord::move(10, 20), ShapeRecord::styles(1, nullopt, 1), ShapeRecord::straight(-40, 0),
          ShapeRecord::straight(0, -30), ShapeRecord::straight(5, 7)},
         {{1, 0, 1, false, {{10, 20}, {-30, 20}, {-30, 20}, {-30, -10}, {-30, -10}, {-25, -3}, {-25, -3}}}}},
        {"a curve appends its control and its anchor",
         1,
         {ShapeRecord::move(0, 0), ShapeRecord::styles(nullopt, 1, nullopt), ShapeRecord::curved(10, 0, 0, 10)},
         {{0, 1, 0, false, {{0, 0}, {10, 0}, {10, 10}}}}},
        {"a style change after an edge splits the path at the pen",
         2,
         {ShapeRecord::move(0, 0), ShapeRecord::styles(1, nullopt, nullopt), ShapeRecord::straight(100, 0),
          ShapeRecord::styles(2, nullopt, nullopt), ShapeRecord::straight(0, 100)},
         {{1, 0, 0, false, {{0, 0}, {100, 0}, {100, 0}}}, {2, 0, 0, false, {{100, 0}, {100, 100}, {100, 100}}}}},
        {"style changes before any edge change one path in place",
         2,
         {ShapeRecord::move(0, 0), ShapeRecord::styles(1, nullopt, nullopt), ShapeRecord::styles(nullopt, 2, 1),
          ShapeRecord::straight(10, 0)},
         {{1, 2, 1, false, {{0, 0}, {10, 0}, {10, 0}}}}},
        {"a move-to after an edge starts a new path; a last path without an edge is dropped",
         1,
         {ShapeRecord::move(0, 0), ShapeRecord::styles(1, nullopt, nullopt), ShapeRecord::straight(10, 0),
          ShapeRecord::move(50, 50), ShapeRecord::straight(0, 5), ShapeRecord::move(7, 7)},
         {{1, 0, 0, false, {{0, 0}, {10, 0}, {10, 0}}}, {1, 0, 0, false, {{50, 50}, {50, 55}, {50, 55}}}}},
        {"indices in a new-styles record count from the old base, later ones from the new",
         2,
         {ShapeRecord::move(0, 0), ShapeRecord::styles(1, nullopt, nullopt), ShapeRecord::straight(10, 0),
          newGroup(2, 1), ShapeRecord::straight(0, 10), ShapeRecord::styles(1, nullopt, nullopt),
          ShapeRecord::straight(-10, 0)},
         {{1, 0, 0, false, {{0, 0}, {10, 0}, {10, 0}}},
          {2, 0, 0, true, {{10, 0}, {10, 10}, {10, 10}}},
          {3, 0, 0, false, {{10, 10}, {0, 10}, {0, 10}}}}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        swfw::Shape s;
        s.id = 1;
        for (int i = 0; i < c.fills; ++i) s.fills.push_back(FillStyle::solid(Rgba{static_cast<uint8_t>(i), 0, 0, 255}));
        // A single line style is enough, since the cases use no line index but 0 and 1.
        s.lines = {swfw::LineStyle{20, Rgba{}}};
        s.records = c.records;
        StrongPtr<Swf> swf = read(shapeMovie(2, s));
        SwfShape* got = shape(*swf, 1);
        ASSERT_NE(got, nullptr);
        // The sizes must match before the loop below indexes both lists. A failed ASSERT leaves
        // the whole test, so the cases after it do not run.
        ASSERT_EQ(got->paths.size(), c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) {
            const SwfEdgePath& p = got->paths[i];
            const ExpectedPath& e = c.paths[i];
            EXPECT_EQ(p.fill0, e.fill0) << "path " << i;
            EXPECT_EQ(p.fill1, e.fill1) << "path " << i;
            EXPECT_EQ(p.line, e.line) << "path " << i;
            EXPECT_EQ(p.newStyleGroup, e.newStyleGroup) << "path " << i;
            EXPECT_EQ(p.points, e.points) << "path " << i;
            // Compares addresses, not colours: the path must point into the shape's own style
            // array, and a copy with equal values would fail. Index 3 is matched with slot 2.
            EXPECT_EQ(p.fill0Style, e.fill0 ? &got->fillStyles[static_cast<size_t>(e.fill0 - 1)] : nullptr);
            EXPECT_EQ(p.fill1Style, e.fill1 ? &got->fillStyles[static_cast<size_t>(e.fill1 - 1)] : nullptr);
            EXPECT_EQ(p.lineStyle, e.line ? &got->lineStyles[static_cast<size_t>(e.line - 1)] : nullptr);
        }
    }
    // Looked at once after the loop. Input such as an edge without a move-to, or a last move-to
    // without an edge, is expected to pass without a message.
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(SwfShapeTest, BoundsAreTheBoxOfThePathPoints) {
    swfw::Shape s = square(4, 300);
    // Edges are relative, so replacing the first move-to shifts the whole square: with side 300, x
    // runs from -50 to 250 and y from 20 to 320. The negative start also shows that the box need
    // not include the origin.
    s.records[0] = ShapeRecord::move(-50, 20);
    StrongPtr<Swf> swf = read(shapeMovie(1, s));
    const SwfBounds& b = shape(*swf, 4)->bounds;
    EXPECT_EQ(b.minX, -50);
    EXPECT_EQ(b.minY, 20);
    EXPECT_EQ(b.maxX, 250);
    EXPECT_EQ(b.maxY, 320);
}

TEST_F(SwfShapeTest, ColoursHaveAlphaFromDefineShape3On) {
    for (int version : {1, 2, 3}) {
        swfw::Shape s = square(1);
        // Tags before DefineShape3 store colours without alpha, so 255 is what must come back for
        // versions 1 and 2. The value 77 can only come from the file.
        const uint8_t alpha = version >= 3 ? 77 : 255;
        s.fills = {FillStyle::solid(Rgba{10, 20, 30, alpha})};
        s.lines = {swfw::LineStyle{45, Rgba{1, 2, 3, alpha}}};
        StrongPtr<Swf> swf = read(shapeMovie(version, s));
        SwfShape* got = shape(*swf, 1);
        ASSERT_NE(got, nullptr) << "version " << version;
        const SwfFillStyle& fill = got->fillStyles.at(0);
        EXPECT_EQ(fill.type, 0x00);
        EXPECT_EQ(std::vector<int>(fill.color, fill.color + 4), (std::vector<int>{10, 20, 30, alpha}));
        const SwfLineStyle& line = got->lineStyles.at(0);
        EXPECT_EQ(line.width, 45);
        EXPECT_EQ(std::vector<int>(line.color, line.color + 4), (std::vector<int>{1, 2, 3, alpha}));
    }
}

TEST_F(SwfShapeTest, GradientsKeepTheirMatrixAndStopsAndTakeTheFirstStopsColour) {
    swfw::Shape s = square(1);
    // The two gradients differ in length, one with two stops and one with none, and the solid fill
    // behind them can only be read right if both are consumed exactly.
    s.fills = {FillStyle::linear(swfw::Matrix2D::translate(200, -100),
                                 {{0, Rgba{255, 0, 0, 128}}, {255, Rgba{0, 0, 255, 255}}}),
               FillStyle::radial(swfw::Matrix2D::scale(0.5, 2), {}), FillStyle::solid(Rgba{1, 1, 1, 1})};
    StrongPtr<Swf> swf = read(shapeMovie(3, s));
    SwfShape* got = shape(*swf, 1);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->fillStyles.size(), 3u);
    const SwfFillStyle& linear = got->fillStyles[0];
    EXPECT_EQ(linear.type, 0x10);
    // The matrix is addressed as row, column, so the translation sits in column 2.
    EXPECT_EQ(linear.gradientMatrix(0, 2), 200);
    EXPECT_EQ(linear.gradientMatrix(1, 2), -100);
    ASSERT_EQ(linear.stops.size(), 2u);
    EXPECT_EQ(linear.stops[1].ratio, 255);
    EXPECT_EQ(linear.stops[1].color[2], 255);
    EXPECT_EQ(std::vector<int>(linear.color, linear.color + 4), (std::vector<int>{255, 0, 0, 128}));
    const SwfFillStyle& radial = got->fillStyles[1];
    EXPECT_EQ(radial.type, 0x12);
    EXPECT_FLOAT_EQ(radial.gradientMatrix(1, 1), 2.0f);
    // With no first stop to take a colour from, all four components are expected to be zero.
    EXPECT_EQ(std::vector<int>(radial.color, radial.color + 4), (std::vector<int>{0, 0, 0, 0}));
    // This index is the position in the array counted from 0, unlike the path indices, which count
    // from 1.
    EXPECT_EQ(got->fillStyles[2].index, 2) << "the style after the gradients is read in step";
}

TEST_F(SwfShapeTest, ExtendedStyleCountsFromDefineShape2On) {
    swfw::Shape s = square(1);
    // 300 does not fit the one-byte style count, so the count has to be written in its extended
    // 16-bit form.
    s.fills.assign(300, FillStyle::solid(Rgba{1, 2, 3, 255}));
    s.records.push_back(ShapeRecord::styles(300, nullopt, nullopt));
    // The edge is needed: a last path without one is dropped, and back() would then be a path of
    // the square itself.
    s.records.push_back(ShapeRecord::straight(5, 5));
    StrongPtr<Swf> swf = read(shapeMovie(2, s));
    SwfShape* got = shape(*swf, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->fillStyles.size(), 300u);
    EXPECT_EQ(got->paths.back().fill0Style, &got->fillStyles[299]);
}

TEST_F(SwfShapeTest, BitmapFillsAreSkippedWithTheirMatrix) {
    // Our writer refuses bitmap fills, so this DefineShape3 body is written by hand.
    swfw::BitWriter w;
    w.ui16(7);
    swfw::writeRect(w, swfw::Rect{0, 100, 0, 100});
    w.ui8(2);     // two fills
    w.ui8(0x41);  // clipped bitmap
    w.ui16(99);   // bitmap id
    swfw::writeMatrix(w, swfw::Matrix2D::scale(20, 20));
    w.ui8(0x00);  // solid
    // Four bytes, since DefineShape3 colours carry alpha.
    for (int c : {9, 8, 7, 6}) w.ui8(static_cast<uint32_t>(c));
    w.ui8(0);  // no lines
    // Width of fill indices in bits, here 2, and below it the width of line indices, 0. The fill0
    // value further down must use the same 2 bits.
    w.ub(4, 2);
    w.ub(4, 0);
    w.ub(6, 0x03);  // style change: fill0, move-to
    // Move-to: a 5-bit field gives the width of the two signed offsets that follow, both 0.
    w.ub(5, 2);
    w.sb(2, 0);
    w.sb(2, 0);
    w.ub(2, 2);  // fill0 = 2
    w.ub(1, 1);  // straight edge, 2 bits, general
    w.ub(1, 1);
    // The edge stores its width less 2, so 0 means 2 bits, enough for the signed offsets of 1 and
    // 1.
    w.ub(4, 0);
    w.ub(1, 1);
    w.sb(2, 1);
    w.sb(2, 1);
    w.ub(6, 0);  // end of shape
    swfw::TagStream tags;
    // 32 is the tag code of DefineShape3.
    tags.tag(32, w.data());
    StrongPtr<Swf> swf = read(movie(tags));
    SwfShape* got = shape(*swf, 7);
    // If the shape was refused, the first log line is shown as the reason; the empty check keeps
    // the message from indexing an empty log.
    ASSERT_NE(got, nullptr) << (m_log.lines().empty() ? "" : m_log.lines()[0]);
    ASSERT_EQ(got->fillStyles.size(), 2u);
    // The bitmap fill keeps its slot, so the shape's fill0 of 2 still lands on the solid fill
    // behind it.
    EXPECT_EQ(got->fillStyles[0].type, 0x41);
    EXPECT_EQ(got->fillStyles[1].color[0], 9);
    ASSERT_EQ(got->paths.size(), 1u);
    EXPECT_EQ(got->paths[0].fill0Style, &got->fillStyles[1]);
}

TEST_F(SwfShapeTest, DefineShape4DefinesNothing) {
    swfw::TagStream tags;
    tags.defineShape(4, square(3));
    // A shape that can be read follows the version 4 one, to show that the ignored tag does not
    // stop the reading.
    tags.defineShape(3, square(4));
    StrongPtr<Swf> swf = read(movie(tags));
    EXPECT_EQ(swf->character(3), nullptr);
    EXPECT_NE(shape(*swf, 4), nullptr) << "the stream goes on after it";
    EXPECT_TRUE(m_log.lines().empty());
}

}  // namespace
