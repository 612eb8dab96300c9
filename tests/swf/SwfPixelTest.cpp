// Real frames under the X server: SWF files made by our writer, drawn by the
// SWF renderer through the graphical world and read back pixel by pixel.

#include "SwfArt.h"
#include "SwfPixelSupport.h"
#include "SwfTestSupport.h"
#include "render/CoSpriteRender.h"
#include "swf/SwfGradientTexture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace swfart;

// Each test builds SWF tags, has load() read them as a movie, shows the exported sprite on an
// object and compares single pixels of the drawn frame with known colours. Control runs from
// load() to swfObject() to drawFrame(). at() looks only at the last frame drawn, so a change to an
// object shows after another drawFrame(). World points are window pixels and 20 twips make one
// pixel, so art 2000 twips wide on an object at x = 10 covers x = 10 to 110.
struct Rgb {
    int r, g, b;
};

::testing::AssertionResult near(const Rgb& c, const Rgb& want) {
    // Three steps of slack per channel absorb rounding in blending and in the 8-bit buffer: a
    // wanted 167 accepts 164 to 170.
    if (std::abs(c.r - want.r) <= 3 && std::abs(c.g - want.g) <= 3 && std::abs(c.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << c.r << ", " << c.g << ", " << c.b << ") instead of (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

// 0.3 * 255 is 76.5, so the buffer may hold 76 or 77; near() accepts both.
const Rgb kGrey{77, 77, 77};  // the clear colour 0.3
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

class SwfPixelTest : public SwfTest {
protected:
    void SetUp() override {
        SwfTest::SetUp();
        // The window comes first because the GL calls below need a current context. If it fails,
        // the fatal assertion leaves SetUp() and the test body is skipped, but TearDown() still
        // runs.
        ASSERT_TRUE(openGlWindow(320, 240));
        resetGradientTexture();
        g_renderManager->flush();
        m_env = new Env();
        m_space = WoGraphical::of(*m_env, "default");
        // World points show at the same window pixels (y down).
        m_space->m_viewCenter = Vec2(960, 540);
        glViewport(0, 0, 320, 240);
        g_renderManager->m_projection = orthoMatrix(0, 320, 240, 0, -1, 1);
    }
    // The render manager is global, so its queue is emptied while the objects still exist, and its
    // projection goes back to identity for whatever test runs next. Objects are killed before the
    // env they belong to is let go.
    void TearDown() override {
        g_renderManager->flush();
        g_renderManager->m_projection = Mat4::identity();
        for (auto& o : m_objects) o->kill();
        m_objects.clear();
        m_env = nullptr;
        resetGradientTexture();
        SwfTest::TearDown();
    }

    // Reads the movie; the sprite exported as "art" is returned.
    SwfSprite* load(const swfw::TagStream& tags) {
        // Callers get only a bare sprite pointer, so the Swf it was read from is held here until
        // the fixture goes.
        m_swfs.push_back(read(movie(tags)));
        return findSwfSprite("/art");
    }

    // The same for a movie whose "art" is one frame placing shape 1.
    SwfSprite* loadShapeOneAsArt(swfw::TagStream& tags) {
        // The caller must have defined shape 1 in the same stream already; it is placed at depth 1
        // of sprite 10.
        tags.defineSprite(10, 1, timeline({{SwfTest::place(1, 1)}}));
        tags.exportAssets({{10, "art"}});
        return load(tags);
    }

    // A started object at world (x, y) showing the sprite at one pixel per 20 twips.
    CoSwfRender* swfObject(SwfSprite* sprite, float x, float y) {
        // m_objects holds the object, and with it the returned component, until TearDown().
        m_objects.push_back(makeSwfObject(*m_env, sprite, Vec2(x, y), 0.05f));
        return m_objects.back()->co<CoSwfRender>();
    }

    void drawFrame() { m_pixels = drawSwfFrame(*m_space, 320, 240); }
    Rgb at(int x, int y) const {
        // glReadPixels gives the bottom row first while tests count y downwards, so the row is
        // flipped: (60, 60) is row 179, byte (179 * 320 + 60) * 4 = 229360. x must lie in 0..319
        // and y in 0..239, and a frame must have been drawn.
        const uint8_t* p = &m_pixels[(size_t(239 - y) * 320 + size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    }

    static swfw::Shape shapeOf(int id, const swfw::FillStyle& fill, const std::vector<swfw::ShapeRecord>& r, int size) {
        // The bounds are a square in the order x min, x max, y min, y max; size has to cover the
        // longer side of the outline.
        return oneFill(id, fill, r, swfw::Rect{0, size, 0, size});
    }
    static swfw::FillStyle solid(uint8_t r, uint8_t g, uint8_t b) {
        return swfw::FillStyle::solid(swfw::Rgba{r, g, b, 255});
    }

    StrongPtr<Env> m_env;
    WoGraphical* m_space = nullptr;
    std::vector<StrongPtr<GameObject>> m_objects;
    std::vector<StrongPtr<Swf>> m_swfs;
    std::vector<uint8_t> m_pixels;
};

TEST_F(SwfPixelTest, AFilledRectangleAndACurvedCircleShowInPlace) {
    std::vector<swfw::ShapeRecord> rect, circle;
    addRect(rect, 0, 0, 2000, 2000);  // 100 pixels
    addCircle(circle, 1000, 1000, 1000);
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, solid(255, 0, 0), rect, 2000));
    tags.defineShape(3, shapeOf(2, solid(0, 255, 0), circle, 2000));
    swfw::Place right = SwfTest::place(2, 2);
    // 3000 twips are 150 pixels, so the circle fills the box from x = 160 to 260 with its centre
    // at (210, 60) and a radius of 50.
    right.matrix = swfw::Matrix2D::translate(3000, 0);
    tags.defineSprite(10, 1, timeline({{SwfTest::place(1, 1), right}}));
    tags.exportAssets({{10, "art"}});
    SwfSprite* art = load(tags);
    ASSERT_NE(art, nullptr);
    swfObject(art, 10, 10);
    drawFrame();
    // The points tell a circle from its box: (255, 60) is 45 pixels from the centre and inside,
    // while (165, 15) is about 64 away and outside, though still within the box.
    struct Case {
        const char* name;
        int x, y;
        Rgb colour;
    } cases[] = {
        {"rectangle", 60, 60, kRed},
        {"rectangle corner", 12, 12, kRed},
        {"left of the rectangle", 5, 60, kGrey},
        {"circle centre", 210, 60, kGreen},
        {"circle edge", 255, 60, kGreen},
        {"outside the circle's corner", 165, 15, kGrey},
        {"between", 135, 60, kGrey},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(at(c.x, c.y), c.colour)) << c.name;
}

TEST_F(SwfPixelTest, AHoleStaysClear) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 4000, 4000);
    // Both outlines share one record list and one fill, so the inner one cuts the outer instead of
    // painting over it. The hole runs from pixel 60 to 160 in x and y, leaving a red band 50
    // pixels wide on each side.
    addRect(r, 1000, 1000, 2000, 2000);
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, solid(255, 0, 0), r, 4000));
    SwfSprite* art = loadShapeOneAsArt(tags);
    ASSERT_NE(art, nullptr);
    swfObject(art, 10, 10);
    drawFrame();
    EXPECT_TRUE(near(at(110, 110), kGrey));
    EXPECT_TRUE(near(at(30, 110), kRed));
    EXPECT_TRUE(near(at(190, 190), kRed));
}

TEST_F(SwfPixelTest, ALinearGradientRunsLeftToRight) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 4000, 2000);
    // The gradient square (-16384 .. 16384) stretched over the 4000 twips.
    swfw::Matrix2D m = swfw::Matrix2D::scale(4000.0 / 32768.0, 4000.0 / 32768.0);
    // The scale alone maps -16384..16384 to -2000..2000; the shift moves that to 0..4000, so the
    // first stop falls on the left edge and the last on the right.
    m.translateX = 2000;
    const swfw::FillStyle g =
        swfw::FillStyle::linear(m, {{0, swfw::Rgba{0, 0, 255, 255}}, {255, swfw::Rgba{255, 0, 0, 255}}});
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, g, r, 4000));
    SwfSprite* art = loadShapeOneAsArt(tags);
    ASSERT_NE(art, nullptr);
    swfObject(art, 10, 10);
    drawFrame();
    // The centre of pixel 12 is 2.5 of 200 pixels into the shape: 2.5 / 200 * 255 is about 3 of
    // red, and blue has the rest.
    EXPECT_TRUE(near(at(12, 50), Rgb{3, 0, 252}));
    EXPECT_TRUE(near(at(208, 50), Rgb{252, 0, 3}));
    const Rgb middle = at(110, 50);
    EXPECT_NEAR(middle.r, 128, 6);
    EXPECT_NEAR(middle.b, 127, 6);
    // Red must climb by about 25 per step, which a flat, repeated or mirrored ramp would not do
    // even if the ends and middle matched.
    for (int x = 20; x < 200; x += 20) EXPECT_LT(at(x, 50).r, at(x + 20, 50).r) << x;
}

TEST_F(SwfPixelTest, AChildAtHalfAlphaBlendsOverTheBackground) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 2000, 2000);
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, solid(255, 255, 255), r, 2000));
    // The shape sits in a sprite of its own, so the alpha set on the outer placement has to pass
    // down through a nested timeline.
    tags.defineSprite(5, 1, timeline({{SwfTest::place(1, 1)}}));
    swfw::Place half = SwfTest::place(1, 5);
    swfw::ColorTransform x;
    x.hasMult = true;
    // Multiply terms count in 1/256, so 128 is one half; index 3 is alpha, and the colour terms
    // keep their 256.
    x.mult[3] = 128;
    half.colorTransform = x;
    tags.defineSprite(10, 1, timeline({{half}}));
    tags.exportAssets({{10, "art"}});
    SwfSprite* art = load(tags);
    ASSERT_NE(art, nullptr);
    swfObject(art, 10, 10);
    drawFrame();
    // White at alpha 128/255 over grey 0.3.
    EXPECT_TRUE(near(at(60, 60), Rgb{167, 167, 167}));
    EXPECT_TRUE(near(at(150, 60), kGrey));
}

// A fade of vector art, (1, 1, 1, w) as a cutscene or a menu sets it: w of
// the art over 1 - w of the ground, never the art added onto the ground.
// Both ways the colour terms reach the shader: in the vertex bytes of the
// shared batch, and in a command of their own when the bytes cannot hold
// them (here an add below 0, too small to show).
TEST_F(SwfPixelTest, AFadedShapeBlendsOverTheGroundWhicheverWayItsTermsAreDrawn) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 2000, 2000);
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, solid(230, 200, 60), r, 2000));
    SwfSprite* art = loadShapeOneAsArt(tags);
    ASSERT_NE(art, nullptr);
    CoSwfRender* render = swfObject(art, 10, 10);
    // -0.001 is about a quarter of one 8-bit step, so both passes must give the same colours.
    for (const Vec4& add : {Vec4(0, 0, 0, 0), Vec4(-0.001f, 0, 0, 0)}) {
        for (float w : {0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(std::to_string(w) + (add.x() < 0 ? " in its own command" : " in the batch"));
            render->m_colorScale = Vec4(1, 1, 1, w);
            render->m_colorAdd = add;
            drawFrame();
            // At w = 0.25 a red of 230 gives 57.5 + 57.75, about 115. Art added onto an undimmed
            // ground would give about 134, well outside the tolerance.
            auto blend = [w](int art) { return int(std::lround(w * float(art) + (1 - w) * float(kGrey.r))); };
            EXPECT_TRUE(near(at(60, 60), Rgb{blend(230), blend(200), blend(60)}));
        }
    }
}

TEST_F(SwfPixelTest, ARedOnlyTintReachesEveryRendererOfTheTree) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 2000, 2000);
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, solid(255, 255, 255), r, 2000));
    SwfSprite* art = loadShapeOneAsArt(tags);
    ASSERT_NE(art, nullptr);
    CoSwfRender* parent = swfObject(art, 10, 10);
    CoSwfRender* child = swfObject(art, 150, 10);
    GameObject* root = parent->getOwner();
    // The recursive setters start at root, so the child has to be linked under it before they run.
    child->getOwner()->setParent(root);
    root->addChild(child->getOwner());
    // The child also carries a sprite renderer (as a bitmap stand-in does): both are tinted.
    auto* sprite = new CoSpriteRender;
    child->getOwner()->setComponent(CoSpriteRender::typeName(), sprite);
    setColorScaleRecursive(root, Vec4(1, 0, 0, 1));
    EXPECT_EQ(child->m_colorScale[1], 0.0f);
    EXPECT_EQ(sprite->colorScale(), Vec4(1, 0, 0, 1));
    drawFrame();
    EXPECT_TRUE(near(at(60, 60), kRed));
    EXPECT_TRUE(near(at(200, 60), kRed));
    // The add joins the scale set before and does not replace it: white times red plus blue is
    // (255, 0, 255).
    setColorAddRecursive(root, Vec4(0, 0, 1, 0));
    EXPECT_EQ(sprite->colorAdd(), Vec4(0, 0, 1, 0));
    drawFrame();
    EXPECT_TRUE(near(at(200, 60), Rgb{255, 0, 255}));
}

TEST_F(SwfPixelTest, FramesAdvanceAtSixtyPerSecond) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 2000, 2000);
    swfw::TagStream tags;
    tags.defineShape(3, shapeOf(1, solid(255, 0, 0), r, 2000));
    tags.defineShape(3, shapeOf(2, solid(0, 255, 0), r, 2000));
    tags.defineShape(3, shapeOf(3, solid(0, 0, 255), r, 2000));
    tags.defineSprite(10, 1, timeline({{SwfTest::place(1, 1)}}));
    swfw::Place green = SwfTest::place(1, 2), blue = SwfTest::place(1, 3);
    // With move set, a placement at the occupied depth 1 replaces the shape there, so each frame
    // shows exactly one colour.
    green.move = blue.move = true;
    tags.defineSprite(11, 3, timeline({{SwfTest::place(1, 1)}, {green}, {blue}}));
    tags.exportAssets({{10, "art"}, {11, "art_spin"}});
    SwfSprite* art = load(tags);
    ASSERT_NE(art, nullptr);
    CoSwfRender* render = swfObject(art, 10, 10);
    CoSwfSource* source = render->m_source;
    AnimPlayRequest spin("spin");
    render->getOwner()->co<CoAnimator>()->playAnim(spin.params());
    // The fourth entry checks that the three-frame animation wraps to its first frame.
    const Rgb expected[] = {kRed, kGreen, kBlue, kRed};
    for (const Rgb& want : expected) {
        drawFrame();
        EXPECT_TRUE(near(at(60, 60), want)) << "frame " << source->currentFrameIndex();
        // The source is stepped by hand, without a clock, by exactly one frame's time. It comes
        // after the drawing, so the first picture checks the starting frame.
        source->update(1.0f / 60.0f);
    }
}

}  // namespace
