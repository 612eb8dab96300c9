// Sprite strips and trails on a GL frame: the strip's four vertices, a strip
// tied between two objects with end widths and colours, what it does when an
// end object dies, and a trail fading behind a moving object.

#include "AuxRenderTestLevel.h"
#include "render/RenderTestSupport.h"

#include "fx/CoTileLineBetween.h"
#include "fx/CoTrailFx.h"
#include "object/GoTempl.h"
#include "render/CoSpriteSource.h"
#include "render/Vbo.h"

#include <gtest/gtest.h>

namespace {

using auxtest::Frame;
using auxtest::kGrey;
using auxtest::Level;
using auxtest::placed;

// Gives each test an open window, a fresh white sprite and its own log capture.
class TileLineGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(Frame::kW, Frame::kH));
        // The sprite's 8 pixels also set the scale of a strip that uses the sprite width: a width
        // of 3 then means 24 units.
        m_white = auxtest::solidSprite(8, 8, 255, 255, 255, 255, true);
    }
    // Copies the four bytes into a vector, so that a comparison looks at the values and not at the
    // pointers, and a failure prints them.
    static std::vector<int> bytes(const uint8_t* b) { return {b[0], b[1], b[2], b[3]}; }

    StrongPtr<Sprite> m_white;
    LogCapture m_log;
};

TEST_F(TileLineGlTest, AStripIsOneQuadWithStraightEndColoursAndTheSpriteRectangleOnce) {
    Level level(placed("a", 0, 0,
                       "<spriteSource/><tileLineBetween><p0>10, 20</p0><p1>110, 20</p1>"
                       "<color0>1, 0.5, 0, 0.5</color0><color1>2, 0, 0, 1</color1><width0>2</width0>"
                       "<width1>0</width1><useSpriteWidth>false</useSpriteWidth></tileLineBetween>") +
                placed("b", 0, 0, "<spriteSource/><tileLineBetween/>"));
    // A sprite of its own, because its rectangle is changed below.
    StrongPtr<Sprite> sub = auxtest::solidSprite(8, 8, 255, 255, 255, 255, true);
    // Left, top, right and bottom in pixels of the 8 x 8 texture. Divided by 8 they give the
    // expected u from 0.25 to 0.75 and v from 0.125 to 0.625.
    const float rect[4] = {2, 1, 6, 5};
    std::copy(rect, rect + 4, sub->m_rect);
    level.co<CoSpriteSource>("/a")->setSprite(sub);
    level.co<CoSpriteSource>("/b")->setSprite(sub);
    Frame frame;
    resetDepthBias();
    level.space()->render();
    RenderManager& rm = *g_renderManager;
    // Both strips show the same sprite, so they join in one command.
    ASSERT_EQ(rm.numCommands(), 1);
    EXPECT_EQ(rm.command(0).texture, sub->m_texture->m_glName);
    EXPECT_TRUE(rm.command(0).antialiased);
    // Counts indices, not vertices: each strip has 4 vertices and 6 indices, its two triangles
    // sharing the diagonal from the first corner to the third. The second strip's indices start at
    // 4.
    EXPECT_EQ(rm.command(0).count, 12);
    EXPECT_EQ(std::vector<int>(rm.indices()->m_indices.begin(), rm.indices()->m_indices.end()),
              (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    const MainVertex* v = rm.vbo()->vertices();
    // Rebuilds the transform from strip a's draw depth to find where world points should land. It
    // serves strip b as well, since just x and y are compared.
    const Mat4 m = rm.drawTransform(Mat3::identity(), level.co<CoTileLineBetween>("/a")->m_renderable.m_drawDepth);
    // The corners run around the quad: along one side from p0 to p1, then back along the other.
    // With the sprite width off, width0 of 2 is in world units and puts p0's corners 1 to either
    // side of y = 20.
    struct Corner {
        Vec2 world;
        std::vector<int> color;
        float u, v;
    } corners[4] = {
        {Vec2(10, 19), {255, 127, 0, 127}, 0.25f, 0.125f},  // p0 - w0/2 s, with s = (0, 1)
        {Vec2(110, 20), {255, 0, 0, 255}, 0.75f, 0.125f},   // width 0: the wedge's point; red clamped
        {Vec2(110, 20), {255, 0, 0, 255}, 0.75f, 0.625f},
        {Vec2(10, 21), {255, 127, 0, 127}, 0.25f, 0.625f},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec4 p = m * Vec4(corners[i].world.x(), corners[i].world.y(), 0, 1);
        EXPECT_NEAR(v[i].x, p.x(), 1e-5f);
        EXPECT_NEAR(v[i].y, p.y(), 1e-5f);
        EXPECT_EQ(bytes(v[i].colorScale), corners[i].color);
        EXPECT_EQ(bytes(v[i].colorAdd), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_FLOAT_EQ(v[i].u, corners[i].u);
        EXPECT_FLOAT_EQ(v[i].v, corners[i].v);
    }
    // Untouched ends and colours: opaque white, all four corners on the origin (no NaN).
    const Vec4 origin = m * Vec4(0, 0, 0, 1);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(bytes(v[i].colorScale), (std::vector<int>{255, 255, 255, 255}));
        // A strip of no length has no direction to take a sideways vector from. Had a NaN come out
        // of that, this comparison would fail, as NaN equals nothing.
        EXPECT_EQ(Vec2(v[i].x, v[i].y), Vec2(origin.x(), origin.y()));
    }
    rm.flush();
}

TEST_F(TileLineGlTest, AStripBetweenTwoObjectsShowsItsEndWidthsAndColours) {
    Level level(placed("from", 60, 120, "") + placed("to", 260, 120, "") +
                placed("strip", 0, 0,
                       "<spriteSource/><tileLineBetween><go0>/from</go0><go1>/to</go1><width0>1</width0>"
                       "<width1>3</width1><color0>1, 0, 0, 1</color0><color1>0, 0, 1, 1</color1></tileLineBetween>"));
    level.co<CoSpriteSource>("/strip")->setSprite(m_white);
    CoTileLineBetween* strip = level.co<CoTileLineBetween>("/strip");
    const std::vector<int> red{255, 0, 0}, blue{0, 0, 255};
    struct Case {
        const char* name;
        int x, y;
        std::vector<int> colour;
        int tolerance;
    } cases[] = {
        // The sprite is 8 pixels wide: full widths 8 at the first end, 24 at the second.
        {"first end", 62, 120, red, 8},
        {"first end, inside its half width", 62, 117, red, 8},
        {"first end, past its half width", 62, 125, kGrey, 4},
        {"second end", 257, 120, blue, 8},
        {"second end, inside its half width", 257, 130, blue, 8},
        {"second end, past its half width", 257, 134, kGrey, 4},
        {"halfway: the colours mix", 160, 120, {127, 0, 127}, 24},
        {"before the first end", 50, 120, kGrey, 4},
        {"past the second end", 270, 120, kGrey, 4},
    };
    {
        Frame frame;
        frame.draw(*level.space());
        // The half widths are 4 and 12, so near the first end the strip covers about y 116 to 124
        // and near the second about 108 to 132. The probes at 125 and 134 fall just outside.
        // Halfway, red and blue are mixed in equal parts, 127 each.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(Frame::near(frame.at(c.x, c.y), c.colour, c.tolerance)) << Frame::text(frame.at(c.x, c.y));
        }
    }
    // The positions of the two objects have been written into the strip's own points, which is
    // what lets an end outlast its object further down.
    EXPECT_EQ(strip->m_p0, Vec2(60, 120));
    EXPECT_EQ(strip->m_p1, Vec2(260, 120));

    // The strip follows its ends as they move.
    level.go("/to")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(260, 40)));
    {
        Frame frame;
        frame.draw(*level.space());
        // The strip now slopes up to (260, 40), so its old end shows the background. The probe
        // (256, 42) lies close to the new centre line, about 4.5 before the end, where a trace of
        // red is left; hence the wider tolerance.
        EXPECT_TRUE(Frame::near(frame.at(257, 120), kGrey));
        EXPECT_TRUE(Frame::near(frame.at(256, 42), blue, 12)) << Frame::text(frame.at(256, 42));
    }

    // Once an end object has died the strip is gone, not left hanging.
    level.go("/to")->kill();
    {
        Frame frame;
        frame.draw(*level.space());
        // Probed at the first end, whose object is still alive: one dead end hides the whole
        // strip.
        EXPECT_TRUE(Frame::near(frame.at(62, 120), kGrey)) << Frame::text(frame.at(62, 120));
    }
    // Letting go of the dead end keeps its last point and draws again.
    strip->setTo(nullptr);
    {
        Frame frame;
        frame.draw(*level.space());
        // The strip runs to (260, 40) again, and (62, 120) is less than 1 from its centre line.
        EXPECT_TRUE(Frame::near(frame.at(62, 120), red, 8)) << Frame::text(frame.at(62, 120));
    }
    EXPECT_EQ(strip->m_p1, Vec2(260, 40));
    // Neither the death of an end object nor letting go of it counts as an error.
    EXPECT_TRUE(m_log.lines("error").empty());
}

TEST_F(TileLineGlTest, ATrailFadesBehindAMovingObjectAndThenEnds) {
    Level level(placed("shell", 40, 120, "") +
                "<go name=\"trail\" instance=\"false\"><placement/><renderLayer/><spriteSource/>"
                "<tileLineBetween/><trailFx/></go>");
    GameObject* shell = level.go("/shell");
    // The trail is declared with instance="false", so it has to be made from its template here.
    // Its place, sprite, target and colours are set before start() is called.
    StrongPtr<GameObject> trail =
        level.env->findTempl("/trail")->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
    trail->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(40, 120)));
    trail->co<CoSpriteSource>()->setSprite(m_white);
    CoTrailFx* fx = trail->co<CoTrailFx>();
    fx->m_target = shell;
    // Colour 0 belongs to the tail, where the trail began, and colour 1 to the head at the target:
    // transparent to opaque.
    fx->m_color0 = Vec4(1, 1, 1, 0);
    fx->m_color1 = Vec4(1, 1, 1, 1);
    trail->start();

    // The shell flies right; the trail stretches from where it started.
    for (int x = 40; x <= 280; x += 40) {
        shell->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(float(x), 120)));
        // Runs after the move, so the trail sees the shell's new place in the same step. The last
        // pass leaves the head at x = 280.
        level.env->think(1.0f / 60);
    }
    const std::vector<int> white{255, 255, 255};
    {
        Frame frame;
        frame.draw(*level.space());
        EXPECT_TRUE(Frame::near(frame.at(276, 120), white, 6)) << Frame::text(frame.at(276, 120));
        // Halfway between 40 and 280 the alpha is 0.5, which gives a value midway between white
        // and the grey behind. At 276 it is 236/240, nearly full, and at 44 it is 4/240, hardly to
        // be seen.
        EXPECT_TRUE(Frame::near(frame.at(160, 120), {191, 191, 191}, 8)) << Frame::text(frame.at(160, 120));
        EXPECT_TRUE(Frame::near(frame.at(44, 120), kGrey, 6)) << Frame::text(frame.at(44, 120));
        EXPECT_TRUE(Frame::near(frame.at(160, 126), kGrey)) << Frame::text(frame.at(160, 126));
    }

    // The shell is gone: after 10 of the 20 fade steps the head is half as strong.
    shell->kill();
    for (int i = 0; i < 10; ++i) level.env->think(1.0f / 60);
    {
        Frame frame;
        frame.draw(*level.space());
        // The head stays at the shell's last place while it fades. Its alpha there is about 0.98 x
        // 0.5 = 0.49.
        EXPECT_TRUE(Frame::near(frame.at(276, 120), {189, 189, 189}, 8)) << Frame::text(frame.at(276, 120));
    }
    // Makes 21 steps since the shell died, one more than the fade takes, so the trail has ended
    // itself by now. The strong pointer keeps the object readable for the check of its state.
    for (int i = 0; i < 11; ++i) level.env->think(1.0f / 60);
    EXPECT_EQ(trail->getState(), GameObject::Dead);
    {
        Frame frame;
        frame.draw(*level.space());
        EXPECT_TRUE(Frame::near(frame.at(276, 120), kGrey)) << Frame::text(frame.at(276, 120));
    }
}

}  // namespace
