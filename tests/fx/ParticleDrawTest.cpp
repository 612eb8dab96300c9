// Drawing particles: the quads and colours one system writes into the render
// manager's batch, its blending, how systems share commands and how a batch
// too large for 16-bit indices is split, and a real frame read back from the
// X server in which additive particles brighten what lies below them.

#include "FxTestLevel.h"
#include "render/RenderTestSupport.h"

#include "app/FrameLoop.h"
#include "engine/Display.h"
#include "platform/Window.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <GL/glew.h>

#include <cstdlib>

namespace {

using fxtest::effect;
using fxtest::FxLevel;

using fxtest::kQuietEmitter;

// A white square sprite of `size` texture pixels, registered at its centre.
StrongPtr<Sprite> whiteSprite(int size) {
    // Needs a current GL context, so it may run only after `openGlWindow`. The rectangle spans the
    // whole texture, which gives the corners texture coordinates 0 and 1, and the registration
    // point at half the size puts the centre on the particle: size 8 reaches 4 units each way at
    // scale 1.
    StrongPtr<Texture> texture(new Texture);
    texture->createGlTexture();
    // Every texel is opaque white, so the colours seen in a test come from the vertices alone.
    const std::vector<uint8_t> pixels(size_t(size * size * 4), 255);
    texture->uploadLevel(0, size, size, pixels.data(), 0);
    texture->m_width = texture->m_height = float(size);
    StrongPtr<Sprite> sprite(new Sprite);
    sprite->m_texture = texture;
    sprite->m_rect[2] = sprite->m_rect[3] = float(size);
    sprite->m_reg = Vec2(float(size) / 2, float(size) / 2);
    return sprite;
}

class ParticleDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(1280, 720));
        m_sprite = whiteSprite(8);
        // The render manager is a global shared by the tests: the flush empties its batch so that
        // counts start at 0, and the identity matrices leave each vertex where the particle's own
        // numbers put it.
        g_renderManager->flush();
        g_renderManager->m_projection = Mat4::identity();
        g_renderManager->m_matrixStack.assign(1, Mat4::identity());
    }
    // Runs before m_sprite is released, so no recorded command is left holding the name of its
    // texture.
    void TearDown() override { g_renderManager->flush(); }

    CoParticleSystem* systemWithSprite(FxLevel& level, const std::string& path) {
        CoParticleSystem* system = level.system(path);
        level.go(path)->findChild("system")->co<CoSpriteSource>()->setSprite(m_sprite);
        return system;
    }
    static Particle& add(CoParticleSystem* system, const Vec2& at, const Vec4& color, float scale = 1,
                         float angle = 0) {
        Particle& p = system->allocParticle();
        p.position = at;
        p.color = color;
        p.scale = scale;
        p.angle = angle;
        // A life above 0 is what marks a slot as live.
        p.life = 10;
        return p;
    }

    StrongPtr<Sprite> m_sprite;
};

TEST_F(ParticleDrawTest, WritesOneQuadPerLiveParticle) {
    FxLevel level(effect("fx", kQuietEmitter));
    CoParticleSystem* system = systemWithSprite(level, "/fx");
    add(system, Vec2(0, 0), Vec4(1, 1, 1, 1));
    add(system, Vec2(100, 50), Vec4(1, 1, 1, 1), 2, 1.5707964f);
    // Leaves a hole in slot 0: the single quad expected below must come from slot 1, so drawing
    // has to skip dead slots.
    system->freeParticle(0);
    system->draw();
    RenderManager& rm = *g_renderManager;
    ASSERT_EQ(rm.numCommands(), 1);
    const RenderCommand& cmd = rm.command(0);
    EXPECT_EQ(cmd.count, 6);
    EXPECT_EQ(cmd.texture, m_sprite->m_texture->m_glName);
    EXPECT_FALSE(cmd.antialiased);
    ASSERT_EQ(rm.vbo()->vertexCount(), 4);
    // Corners (0,0) (8,0) (8,8) (0,8) less the registration point, scaled
    // by 2 and turned a quarter about the particle.
    const float want[4][4] = {{108, 42, 0, 0}, {108, 58, 1, 0}, {92, 58, 1, 1}, {92, 42, 0, 1}};
    // Corner (0,0) traced: less the centre (4,4) it is (-4,-4), doubled (-8,-8), turned a quarter
    // (8,-8), and moved by the particle's (100,50) it lands on (108,42). The texture coordinates
    // ignore scale and angle.
    const MainVertex* v = rm.vbo()->vertices();
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[k].x, want[k][0], 1e-3f) << k;
        EXPECT_NEAR(v[k].y, want[k][1], 1e-3f) << k;
        EXPECT_EQ(v[k].u, want[k][2]) << k;
        EXPECT_EQ(v[k].v, want[k][3]) << k;
    }
    // Two triangles share the diagonal from corner 0 to corner 2. Comparing up to the end of the
    // buffer also proves that nothing follows the one quad.
    const std::vector<uint16_t>& idx = rm.indices()->m_indices;
    EXPECT_EQ(std::vector<uint16_t>(idx.begin() + cmd.firstIndex, idx.end()),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Drawing ends a particle's fresh state; without a sprite it has to stay, as the test of empty
    // draws checks.
    EXPECT_FALSE(system->particles()[1].fresh);
}

// Straight bytes: the shader premultiplies them.
TEST_F(ParticleDrawTest, ClampsTheColourIntoStraightBytes) {
    struct Case {
        Vec4 color;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {Vec4(1, 0.5f, 0, 0.5f), {255, 127, 0, 127}},
        {Vec4(1, 1, 1, 1), {255, 255, 255, 255}},
        // Out of range: clamped, not wrapped.
        {Vec4(2, -1, 0.5f, 1.5f), {255, 0, 127, 255}},
        {Vec4(1.004f, 1, 1, -0.5f), {255, 255, 255, 0}},
    };
    // The value 1.004 is the sharp case: times 255 it is 256.02, which a bare cast to a byte would
    // turn into 0, making a slightly too bright particle lose its red.
    FxLevel level(effect("fx", kQuietEmitter));
    CoParticleSystem* system = systemWithSprite(level, "/fx");
    for (const Case& c : cases) add(system, Vec2(0, 0), c.color);
    system->draw();
    const MainVertex* v = g_renderManager->vbo()->vertices();
    // The particles were added in case order to an empty system, so case i owns vertices 4i to 4i
    // + 3, all four of one colour.
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (int k = 0; k < 4; ++k) {
            const MainVertex& corner = v[4 * i + size_t(k)];
            EXPECT_EQ(std::vector<int>(corner.colorScale, corner.colorScale + 4), cases[i].bytes) << i;
            // A particle only scales the texture colour; the added colour must be written as zero,
            // not left as it was in the buffer.
            EXPECT_EQ(std::vector<int>(corner.colorAdd, corner.colorAdd + 4), (std::vector<int>{0, 0, 0, 0}));
        }
    }
}

TEST_F(ParticleDrawTest, BlendModeOneDrawsAdditively) {
    for (int mode : {1, 0, 2, -1}) {
        SCOPED_TRACE(mode);
        FxLevel level(effect("fx", kQuietEmitter, "", 0, 0));
        CoParticleSystem* system = systemWithSprite(level, "/fx");
        system->m_blendMode = mode;
        add(system, Vec2(0, 0), Vec4(1, 1, 1, 1));
        // Drops the command of the previous mode, which would otherwise still be counted below.
        g_renderManager->flush();
        system->draw();
        ASSERT_EQ(g_renderManager->numCommands(), 1);
        EXPECT_EQ(g_renderManager->command(0).additive, mode == 1);
    }
}

TEST_F(ParticleDrawTest, SystemsShareCommandsAndLargeBatchesSplitAtTheIndexLimit) {
    FxLevel level(effect("a", kQuietEmitter) + effect("b", kQuietEmitter) +
                  effect("glow", kQuietEmitter, "", 0, 0, "<blendMode>1</blendMode>"));
    CoParticleSystem* a = systemWithSprite(level, "/a");
    CoParticleSystem* b = systemWithSprite(level, "/b");
    CoParticleSystem* glow = systemWithSprite(level, "/glow");
    for (int i = 0; i < 3; ++i) add(a, Vec2(0, 0), Vec4(1, 1, 1, 1));
    for (int i = 0; i < 2; ++i) add(b, Vec2(0, 0), Vec4(1, 1, 1, 1));
    add(glow, Vec2(0, 0), Vec4(1, 1, 1, 1));
    RenderManager& rm = *g_renderManager;
    a->draw();
    b->draw();
    glow->draw();
    // Systems a and b use the same texture and blending, so their 5 quads become one command of 30
    // indices. The additive system needs its own, with 6. The six quads together hold 24 vertices.
    ASSERT_EQ(rm.numCommands(), 2);
    EXPECT_EQ(rm.command(0).count, 30);
    EXPECT_EQ(rm.command(1).count, 6);
    EXPECT_EQ(rm.vbo()->vertexCount(), 24);
    rm.flush();

    // 20,000 quads are 80,000 vertices: more than one batch can index.
    for (int i = 0; i < 20000; ++i) add(a, Vec2(float(i), 0), Vec4(1, 1, 1, 1));
    // Reset after the flush above and before the draw, because a draw that fills the batch may
    // submit part of it at once.
    rm.m_polys = rm.m_dynCalls = 0;
    a->draw();
    rm.flush();
    // The three particles added earlier are still alive, hence 20,003 quads of two triangles.
    // Their 80,012 vertices exceed the 65,536 that 16-bit indices can reach but fit in two
    // batches.
    EXPECT_EQ(rm.m_polys, 2 * 20003);
    EXPECT_EQ(rm.m_dynCalls, 2);
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutASpriteOrParticles) {
    FxLevel level(effect("fx", kQuietEmitter));
    CoParticleSystem* system = level.system("/fx");
    add(system, Vec2(0, 0), Vec4(1, 1, 1, 1));
    system->draw();
    EXPECT_EQ(g_renderManager->numCommands(), 0);
    // A draw that bails out for want of a sprite must not touch the particles: this one has not
    // been shown yet.
    EXPECT_TRUE(system->particles()[0].fresh);
    level.go("/fx")->findChild("system")->co<CoSpriteSource>()->setSprite(m_sprite);
    system->freeParticle(0);
    system->draw();
    EXPECT_EQ(g_renderManager->numCommands(), 0);
}

// One frame of the game's render pass, read back before the swap.
std::vector<uint8_t> drawFrame(Env& env, int width, int height) {
    g_currentEnv = &env;
    frameStep(0);
    platform::swapBuffers();
    // This second frame is not swapped, so it is still in the back buffer when the pixels are
    // read.
    frameStep(0);
    std::vector<uint8_t> pixels(size_t(width * height * 4));
    // Rows follow each other without padding, as the pixel lookup in the test below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The level dies soon after its frame; the global must not keep pointing at its environment.
    g_currentEnv = nullptr;
    return pixels;
}

TEST_F(ParticleDrawTest, AdditiveParticlesBrightenWhatLiesBelow) {
    const int width = 1280, height = 720;
    const Letterbox box = computeLetterbox(float(width), float(height));
    g_viewportPos = box.pos;
    g_viewportSize = box.size;
    // Logical point to the RGB of its window pixel.
    auto at = [&](const std::vector<uint8_t>& pixels, float x, float y) {
        const int px = int(box.pos.x() + x * box.pixelScale);
        // GL returns the bottom row first while logical y grows downwards, hence 1080 - y. At a
        // scale of 2/3, y 540 is row 360 above the box's lower edge.
        const int py = int(box.pos.y() + (1080 - y) * box.pixelScale);
        const size_t i = (size_t(py) * size_t(width) + size_t(px)) * 4;
        return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    // Three steps of 255 per channel leave room for rounding in the blending and the framebuffer.
    auto near = [](const std::vector<int>& got, const std::vector<int>& want) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(got[size_t(c)] - want[size_t(c)]) > 3) return false;
        return true;
    };
    struct Case {
        int blendMode;
        std::vector<int> overRed;   // where the glow covers the red particle
        std::vector<int> overGrey;  // where it covers only the clear colour
    };
    // The glow is (0.2, 0.4, 0), or 51, 102, 0 in bytes. Added to red it saturates at 255, 102, 0;
    // added to the clear colour of 77 it gives 128, 179, 77. Without blending mode 1 the same
    // bytes replace either background.
    const Case cases[] = {
        {1, {255, 102, 0}, {128, 179, 77}},  // adds to what is there
        {0, {51, 102, 0}, {51, 102, 0}},     // an opaque particle covers it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blendMode);
        FxLevel level(
            effect("below", kQuietEmitter) +
            effect("glow", kQuietEmitter, "", 0, 0, "<blendMode>" + std::to_string(c.blendMode) + "</blendMode>"));
        // The sprite is 8 units wide, so scale 40 makes 320 units about x 600 and scale 20 makes
        // 160 about x 700. The expected colours need this object drawn before the glow.
        add(systemWithSprite(level, "/below"), Vec2(600, 540), Vec4(1, 0, 0, 1), 40);       // 440 .. 760
        add(systemWithSprite(level, "/glow"), Vec2(700, 540), Vec4(0.2f, 0.4f, 0, 1), 20);  // 620 .. 780
        const std::vector<uint8_t> pixels = drawFrame(*level.env, width, height);
        // The four probes meet red alone at 500, both at 700, the glow alone at 772, just past the
        // red edge at 760, and the bare clear colour at 900.
        EXPECT_TRUE(near(at(pixels, 500, 540), {255, 0, 0}));
        EXPECT_TRUE(near(at(pixels, 700, 540), c.overRed)) << at(pixels, 700, 540)[1];
        EXPECT_TRUE(near(at(pixels, 772, 540), c.overGrey)) << at(pixels, 772, 540)[1];
        EXPECT_TRUE(near(at(pixels, 900, 540), {77, 77, 77}));
    }
}

}  // namespace
