// Render blocks: colour transform maths, gradient rows, merging shapes into a
// sprite frame's chain, and the commands a block draws as. Building blocks
// makes the gradient texture, so these tests run with the GL window.

#include "LogCapture.h"
#include "SwfArt.h"
#include "SwfTestSupport.h"
#include "render/RenderManager.h"
#include "render/RenderTestSupport.h"
#include "swf/SwfColorTransform.h"
#include "swf/SwfGradientTexture.h"
#include "swf/SwfRenderBlockChain.h"

#include <GL/glew.h>

namespace {

using namespace swfart;

// Follows SWF art on its way to the screen: first the integer colour maths and gradient rows as
// plain functions, then blocks merged from a sprite's shapes, then the commands a block leaves
// with the render manager. Colours are compared as packed words with red in the lowest byte. The
// block tests build a movie in memory, read it back and ask its sprite for render blocks. The
// gradient texture's rows and the render manager's command list are shared by all tests, so the
// fixture resets the first around each test, and tests that count commands flush the second
// beforehand.
uint32_t rgba(int r, int g, int b, int a) { return packSwfColor(r, g, b, a); }

// Sets all four channels alike, alpha included. A multiplier of 256 means unchanged, so 128
// halves; the add is in colour steps of 0 to 255 and may be negative.
SwfColorTransform transform(int mult, int add) {
    SwfColorTransform x;
    x.multRed = x.multGreen = x.multBlue = x.multAlpha = mult;
    x.addRed = x.addGreen = x.addBlue = x.addAlpha = add;
    return x;
}

// The result is in * mult / 256 + add, cut to 0..255. In the "half" case 255 * 128 / 256 is 127.5,
// which truncates to 127.
TEST(SwfColorMathTest, ColourTransformsAndPremultiplyingFollowIntegerMaths) {
    SwfColorTransform redAdd;
    redAdd.addRed = 200;
    SwfColorTransform negative = transform(-256, 0);
    // Alpha goes back to a plain 1x, so the case shows the colour channels dropping to 0 while
    // alpha stays 255.
    negative.multAlpha = 256;
    struct Case {
        const char* name;
        SwfColorTransform x;
        uint32_t in, out;
    } cases[] = {
        {"identity", SwfColorTransform(), rgba(10, 20, 30, 40), rgba(10, 20, 30, 40)},
        {"half", transform(128, 0), rgba(255, 0, 0, 255), rgba(127, 0, 0, 127)},
        {"add clamps at 255", redAdd, rgba(255, 0, 0, 255), rgba(255, 0, 0, 255)},
        {"add lifts", redAdd, rgba(50, 0, 0, 255), rgba(250, 0, 0, 255)},
        {"negative multiply gives 0", negative, rgba(200, 100, 50, 255), rgba(0, 0, 0, 255)},
        {"negative add clamps at 0", transform(256, -300), rgba(200, 100, 50, 255), rgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyColorTransform(c.x, c.in), c.out);
    }
    // Premultiplying divides by 255, not 256: 255 * 128 / 255 keeps 128, where a shift by 8 would
    // give 127. The others truncate, 128 * 128 / 255 = 64.25 to 64.
    EXPECT_EQ(premultiplyColor(rgba(255, 128, 10, 128)), rgba(128, 64, 5, 128));
    EXPECT_EQ(premultiplyColor(rgba(255, 255, 255, 0)), rgba(0, 0, 0, 0));
}

SwfFillStyle linear(std::vector<SwfGradientStop> stops) {
    SwfFillStyle f;
    f.type = 0x10;
    f.stops = std::move(stops);
    return f;
}
// The arguments are narrowed to bytes, so they must lie in 0..255; 256 would wrap to 0. The colour
// is straight, as premultiplying is makeGradientRow's work.
SwfGradientStop stop(int ratio, int r, int g, int b, int a) {
    SwfGradientStop s;
    s.ratio = uint8_t(ratio);
    s.color[0] = uint8_t(r);
    s.color[1] = uint8_t(g);
    s.color[2] = uint8_t(b);
    s.color[3] = uint8_t(a);
    return s;
}

TEST(SwfGradientTest, OneStopFillsTheRowWithItsPremultipliedColour) {
    uint32_t row[kGradientTextureSize];
    // The stop sits in mid-row, and texels on both sides of it must match: 200 * 128 / 255 gives
    // 100 and 100 * 128 / 255 gives 50.
    makeGradientRow(linear({stop(128, 200, 100, 0, 128)}), row);
    for (int t : {0, 300, 700, 1023}) EXPECT_EQ(row[t], rgba(100, 50, 0, 128)) << t;
}

TEST(SwfGradientTest, TwoStopsRunFromTheFirstColourToTheSecond) {
    uint32_t row[kGradientTextureSize];
    makeGradientRow(linear({stop(0, 255, 0, 0, 255), stop(255, 0, 0, 255, 255)}), row);
    EXPECT_EQ(row[0], rgba(255, 0, 0, 255));
    EXPECT_EQ(row[1023], rgba(0, 0, 255, 255));
    // Texel 511 of 0..1023 lies just short of halfway, so red is about 127.6 and blue about 127.4;
    // the tolerance of one leaves the rounding open.
    const int red = int(row[511] & 0xFF), blue = int((row[511] >> 16) & 0xFF);
    EXPECT_NEAR(red, 128, 1);
    EXPECT_NEAR(blue, 127, 1);
    // Red may stay level between neighbours, since 1024 texels share 256 values, but it must not
    // rise.
    for (int t = 1; t < 1024; ++t) EXPECT_LE(row[t] & 0xFF, row[t - 1] & 0xFF) << t;

    // Stops in the middle: flat before the first and after the last.
    makeGradientRow(linear({stop(64, 0, 255, 0, 255), stop(192, 0, 0, 0, 255)}), row);
    // Ratio 64 of 255 falls near texel 257 and ratio 192 near texel 770, so texels 10 and 1013 are
    // well outside the ramp.
    EXPECT_EQ(row[10], rgba(0, 255, 0, 255));
    EXPECT_EQ(row[1013], rgba(0, 0, 0, 255));
}

TEST(SwfGradientTest, AGradientWithoutStopsIsTransparent) {
    uint32_t row[kGradientTextureSize];
    // Filled with ones beforehand, so a makeGradientRow that returned early without writing would
    // fail.
    std::fill(row, row + kGradientTextureSize, 0xFFFFFFFFu);
    makeGradientRow(linear({}), row);
    for (int t : {0, 512, 1023}) EXPECT_EQ(row[t], 0u);
}

class SwfBlockTest : public SwfTest {
protected:
    void SetUp() override {
        SwfTest::SetUp();
        // A fatal failure here makes googletest skip the test's body, so no test builds blocks
        // without a GL context.
        ASSERT_TRUE(openGlWindow(320, 240));
        // Gives back the rows claimed by earlier tests; the test that uses up the rows counts on
        // the first claim being row 1.
        resetGradientTexture();
    }
    void TearDown() override {
        resetGradientTexture();
        SwfTest::TearDown();
    }
    // A movie of one exported sprite "/art" (id 10) placing the shapes with the places.
    SwfSprite* art(const std::vector<swfw::Shape>& shapes, const std::vector<std::vector<swfw::Place>>& frames) {
        swfw::TagStream tags;
        // The shapes are defined ahead of the sprite, whose timeline places them by their ids.
        for (const swfw::Shape& s : shapes) tags.defineShape(3, s);
        tags.defineSprite(10, int(frames.size()), timeline(frames));
        tags.exportAssets({{10, "art"}});
        // The member keeps the movie alive: the sprite returned is a bare pointer into it, good
        // until the next call of art() replaces the movie.
        m_swf = read(movie(tags));
        return sprite(*m_swf, 10);
    }
    // A square with one corner at the origin. The bounds go in as minimum and maximum of one axis,
    // then of the other, not as two corners.
    static swfw::Shape rect(int id, swfw::Rgba color, int size = 2000) {
        std::vector<swfw::ShapeRecord> r;
        addRect(r, 0, 0, size, size);
        return oneFill(id, swfw::FillStyle::solid(color), r, swfw::Rect{0, size, 0, size});
    }
    StrongPtr<Swf> m_swf;
};

TEST_F(SwfBlockTest, AFrameMergesItsShapesTransformedAndColourTransformedIntoOneBlock) {
    // The same shape 1 a second time, at depth 2, so one frame holds a plain and a changed copy.
    swfw::Place moved = place(2, 1);
    moved.matrix = swfw::Matrix2D::translate(5000, 0);
    swfw::ColorTransform half;
    half.hasMult = true;
    half.mult[0] = half.mult[1] = half.mult[2] = half.mult[3] = 128;
    moved.colorTransform = half;
    SwfSprite* s = art({rect(1, swfw::Rgba{255, 0, 0, 255})}, {{place(1, 1), moved}});
    ASSERT_NE(s, nullptr);
    StrongPtr<SwfRenderBlockChain> chain = s->ensureRenderBlocks();
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->blocks.size(), 1u);
    const SwfRenderBlock& b = *chain->blocks[0];
    // Two placements of a square of two triangles, three vertices each: 2 * 2 * 3 = 12, with no
    // vertices shared.
    ASSERT_EQ(b.vertexCount(), 12);
    EXPECT_EQ(b.texture, gradientTexture());
    int moved5000 = 0, halfRed = 0;
    for (int i = 0; i < 12; ++i) {
        // The square spans 0 to 2000, so x reaches 5000 only in the copy whose matrix was applied.
        if (b.positions[size_t(i)].x() >= 5000) ++moved5000;
        // Block colours are kept straight: halving opaque red gives 127 in both red and alpha,
        // where a premultiplied red would be 63.
        if (b.colors[size_t(i)] == rgba(127, 0, 0, 127)) ++halfRed;
        // The centre of row 0, the row that flat colours sample; linear gradients claim theirs
        // from row 1 up.
        EXPECT_FLOAT_EQ(b.texCoords[size_t(i)].y(), 0.5f / 1024);
    }
    EXPECT_EQ(moved5000, 6);
    EXPECT_EQ(halfRed, 6);
    EXPECT_TRUE(s->translucent);
    for (const SwfFrameAction& a : s->frames[0]) EXPECT_TRUE(a.baked);
}

TEST_F(SwfBlockTest, AnInvisiblePlacementIsNeitherBakedNorDrawn) {
    swfw::Place hidden = place(1, 1);
    swfw::ColorTransform none;
    none.hasMult = true;
    // Zero alpha alone hides the placement; the colour multipliers keep their defaults.
    none.mult[3] = 0;
    hidden.colorTransform = none;
    SwfSprite* s = art({rect(1, swfw::Rgba{255, 0, 0, 255})}, {{hidden}});
    ASSERT_NE(s, nullptr);
    // The chain still exists but holds no vertices. The action stays unbaked, and its zero alpha
    // does not count as translucency.
    EXPECT_EQ(s->ensureRenderBlocks()->vertexCount(), 0);
    EXPECT_FALSE(s->frames[0][0].baked);
    EXPECT_FALSE(s->translucent);
}

TEST_F(SwfBlockTest, ATranslucentFillMarksTheShapeAndTheSprite) {
    SwfSprite* s = art({rect(1, swfw::Rgba{0, 255, 0, 128})}, {{place(1, 1)}});
    ASSERT_NE(s, nullptr);
    // Called for its side effect: the flags checked below are read after the blocks are built.
    s->ensureRenderBlocks();
    EXPECT_TRUE(m_swf->character(1)->translucent);
    EXPECT_TRUE(s->translucent);
}

TEST_F(SwfBlockTest, ASpriteWithoutFramesHasAnEmptyChain) {
    SwfSprite* s = art({rect(1, swfw::Rgba{255, 0, 0, 255})}, {});
    ASSERT_NE(s, nullptr);
    StrongPtr<SwfRenderBlockChain> chain = s->ensureRenderBlocks();
    ASSERT_TRUE(chain);
    EXPECT_TRUE(chain->blocks.empty());
    // Drawing it draws nothing and does not fail.
    g_renderManager->flush();
    s->render(0, 0, Mat3::identity(), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0));
    EXPECT_EQ(g_renderManager->numCommands(), 0);
}

TEST_F(SwfBlockTest, AFrameWithAnOpenShapeIsReported) {
    swfw::Shape open = rect(1, swfw::Rgba{255, 0, 0, 255});
    // Without its last record the outline no longer closes.
    open.records.pop_back();
    SwfSprite* s = art({open}, {{place(1, 1)}});
    ASSERT_NE(s, nullptr);
    s->ensureRenderBlocks();
    EXPECT_TRUE(m_log.saw("Sprite /art has a failure shape in it"));
}

TEST_F(SwfBlockTest, LinearGradientsPastTheLastRowAreDrawnFlatInTheirFirstStop) {
    // Opened before the rows run out, so that it catches the warning of the claim that fails.
    LogCapture log("swfLoad");
    // Rows are handed out in order from 1, which makes 1023 claims. After that the answer is 0,
    // the flat row, standing for "none left".
    for (int row = 1; row < kGradientTextureSize; ++row) ASSERT_EQ(claimGradientRow(), row);
    EXPECT_EQ(claimGradientRow(), 0);
    EXPECT_TRUE(log.saw("no free row"));
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 2000, 2000);
    const swfw::FillStyle gradient = swfw::FillStyle::linear(
        swfw::Matrix2D::scale(0.1, 0.1), {{0, swfw::Rgba{0, 0, 255, 255}}, {255, swfw::Rgba{255, 0, 0, 255}}});
    SwfSprite* s = art({oneFill(1, gradient, r, swfw::Rect{0, 2000, 0, 2000})}, {{place(1, 1)}});
    ASSERT_NE(s, nullptr);
    const SwfRenderBlock& b = *s->ensureRenderBlocks()->blocks.at(0);
    ASSERT_GT(b.vertexCount(), 0);
    for (int i = 0; i < b.vertexCount(); ++i) {
        // The stop at ratio 0 is blue, so a flat fallback paints the whole square blue, sampled
        // from row 0.
        EXPECT_EQ(b.colors[size_t(i)], rgba(0, 0, 255, 255));
        EXPECT_FLOAT_EQ(b.texCoords[size_t(i)].y(), 0.5f / 1024);
    }
}

TEST_F(SwfBlockTest, ALinearGradientWithoutStopsDrawsTransparent) {
    SwfShape shape(nullptr, 1);
    // Marked as tessellated, so the blocks are built from the vertices and triangles given here;
    // the shape has no movie to tessellate with.
    shape.tessellated = true;
    SwfFillStyle f = linear({});
    shape.fillStyles = {f};
    shape.vertices = {Vec2(0, 0), Vec2(100, 0), Vec2(0, 100)};
    // One index list per fill style, matched by position.
    shape.triangles = {{0, 1, 2}};
    StrongPtr<SwfRenderBlockChain> chain = shape.buildRenderBlocks();
    ASSERT_EQ(chain->blocks.size(), 1u);
    for (uint32_t c : chain->blocks[0]->colors) EXPECT_EQ(c, 0u);
}

TEST_F(SwfBlockTest, ALargeBlockDrawsInRunsOfThirtyThousandVertices) {
    StrongPtr<SwfRenderBlock> b(new SwfRenderBlock());
    b->texture = gradientTexture();
    b->positions.assign(70000, Vec3(0, 0, 0));
    b->colors.assign(70000, 0xFFFFFFFFu);
    b->texCoords.assign(70000, Vec2(0, 0));
    RenderManager& rm = *g_renderManager;
    rm.flush();
    b->draw(Mat4::identity(), Vec4(1, 0.5f, 1, 0.5f), Vec4(0.1f, 0, 0, 0));
    ASSERT_EQ(rm.numCommands(), 3);
    // 70000 splits into 30000 + 30000 + 10000. A full run is a multiple of three, so no triangle
    // is cut in two.
    const int counts[3] = {30000, 30000, 10000};
    for (int i = 0; i < 3; ++i) {
        const RenderCommand& c = rm.command(i);
        EXPECT_EQ(c.count, counts[i]);
        EXPECT_EQ(c.firstVertex, 30000 * i);
        EXPECT_EQ(c.indices, nullptr);
        EXPECT_EQ(c.vbo, static_cast<Vbo*>(b->vbo.get()));
        EXPECT_FLOAT_EQ(c.colorScale.y(), 0.5f);  // straight: the shader premultiplies
        EXPECT_FLOAT_EQ(c.colorScale.w(), 0.5f);
        EXPECT_FLOAT_EQ(c.colorAdd.x(), 0.1f);
    }
    // Flushed while the block whose buffer the commands draw from is still alive.
    rm.flush();
}

}  // namespace

namespace {

// The third vertex has a z of its own, so a test can see that depth passes through the batch.
StrongPtr<SwfRenderBlock> triangleBlock(uint32_t color) {
    StrongPtr<SwfRenderBlock> b(new SwfRenderBlock());
    b->texture = gradientTexture();
    b->positions = {Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(0, 100, 2)};
    b->colors.assign(3, color);
    b->texCoords.assign(3, Vec2(0.25f, 0.5f));
    return b;
}

TEST_F(SwfBlockTest, SmallBlocksOnOneTextureShareTheBatchsCall) {
    // Three objects' art, the middle one tinted: one indexed command, the
    // positions through each draw's matrix, the tint in the colour bytes.
    RenderManager& rm = *g_renderManager;
    rm.flush();
    StrongPtr<SwfRenderBlock> b = triangleBlock(rgba(200, 100, 40, 255));
    Mat4 shifted = Mat4::identity();
    // Elements 12 and 13 hold the x and y translation, as the matrix is stored column by column.
    shifted[12] = 10;
    shifted[13] = 20;
    b->draw(Mat4::identity(), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0));
    b->draw(shifted, Vec4(0.5f, 1, 1, 1), Vec4(0.2f, 0, 0, 0));
    b->draw(Mat4::identity(), Vec4(1, 1, 1, 0.5f), Vec4(0, 0, 0, 0));
    ASSERT_EQ(rm.numCommands(), 1);
    const RenderCommand& c = rm.command(0);
    EXPECT_EQ(c.vbo, static_cast<Vbo*>(rm.vbo()));
    EXPECT_EQ(c.indices, rm.indices());
    EXPECT_EQ(c.count, 9);
    EXPECT_EQ(c.colorScale, Vec4(1, 1, 1, 1));
    EXPECT_EQ(c.colorAdd, Vec4(0, 0, 0, 0));
    EXPECT_FALSE(b->vbo);  // no buffer of its own
    const MainVertex* v = rm.vbo()->vertices();
    // Vertex 4 is the second draw's second corner: (100, 0) moved by (10, 20) gives (110, 20).
    EXPECT_FLOAT_EQ(v[4].x, 110);
    EXPECT_FLOAT_EQ(v[4].y, 20);
    EXPECT_FLOAT_EQ(v[5].z, 2);
    // The tint is multiplied into the bytes and rounded: 200 * 0.5 = 100, 255 * 0.5 = 127.5
    // becomes 128, and the add of 0.2 * 255 is 51.
    const uint8_t plain[4] = {200, 100, 40, 255}, tinted[4] = {100, 100, 40, 255}, faded[4] = {200, 100, 40, 128};
    const uint8_t tintAdd[4] = {51, 0, 0, 0}, none[4] = {0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* scale = i < 3 ? plain : (i < 6 ? tinted : faded);
        const uint8_t* add = i >= 3 && i < 6 ? tintAdd : none;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v[i].colorScale[k], scale[k]);
            EXPECT_EQ(v[i].colorAdd[k], add[k]);
        }
        // Each draw's indices are shifted past the vertices already batched, so the second
        // triangle is 3, 4, 5.
        EXPECT_EQ(rm.indices()->m_indices[size_t(i)], i);
    }
    rm.flush();
}

TEST_F(SwfBlockTest, ColourTermsThatBytesCannotHoldStayInTheirOwnCommand) {
    RenderManager& rm = *g_renderManager;
    rm.flush();
    StrongPtr<SwfRenderBlock> b = triangleBlock(rgba(200, 100, 40, 255));
    // A negative add has no place in an unsigned byte, so it has to travel with the command.
    const Vec4 darken(-0.25f, 0, 0, 0);
    b->draw(Mat4::identity(), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0));
    b->draw(Mat4::identity(), Vec4(1, 1, 1, 1), darken);
    b->draw(Mat4::identity(), Vec4(1, 1, 1, 1), darken);
    b->draw(Mat4::identity(), Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 0));
    ASSERT_EQ(rm.numCommands(), 3);
    // The two darkened draws have equal terms and share a command of six. The last plain draw
    // opens a third instead of joining the first, which keeps the drawing order.
    const int counts[3] = {3, 6, 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rm.command(i).count, counts[i]);
        EXPECT_EQ(rm.command(i).colorAdd, i == 1 ? darken : Vec4(0, 0, 0, 0));
    }
    // The vertices under the command's terms keep the art's own colours.
    EXPECT_EQ(rm.vbo()->vertices()[4].colorScale[0], 200);
    EXPECT_EQ(rm.vbo()->vertices()[4].colorAdd[0], 0);
    rm.flush();
}

}  // namespace
