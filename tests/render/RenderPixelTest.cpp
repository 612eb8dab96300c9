// Real frames under the X server: quads in two layers and two spaces go
// through the frame's render pass, and the read-back frame shows them in
// order, under each space's camera, inside the letterbox.

#include "RenderTestSupport.h"

#include "app/FrameLoop.h"
#include "engine/Display.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "platform/Window.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using pixeltest::colourNear;
using pixeltest::Frame;
using pixeltest::Rgb;

const Rgb kClearGrey{77, 77, 77};  // the clear colour 0.3
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kYellow{255, 255, 0};

class RenderPixelTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RenderPixelTest, LayersSpacesAndLetterboxShowInTheFrame) {
    const int width = GetParam().first, height = GetParam().second;
    ASSERT_TRUE(openGlWindow(width, height));
    const Letterbox box = computeLetterbox(float(width), float(height));
    g_viewportPos = box.pos;
    g_viewportSize = box.size;
    // Logical point to window pixel (y down).
    auto pixel = [&](float x, float y, int& px, int& py) {
        px = int(box.pos.x() + x * box.pixelScale);
        py = height - int(box.pos.y() + (1080 - y) * box.pixelScale);
    };
    auto logical = [&](const Frame& f, float x, float y) {
        int px, py;
        pixel(x, y, px, py);
        return f.at(px, py);
    };

    StrongPtr<Env> env(new Env());
    WoGraphical* world = WoGraphical::of(*env, "default");
    WoGraphical* ui = WoGraphical::of(*env, "ui");
    // The world camera looks 100 units to the right of the default centre.
    world->m_viewCenter = Vec2(1060, 540);
    std::vector<StrongPtr<GameObject>> keep;
    auto quad = [&](WoGraphical* space, const Vec2& pos, float layer, const Vec2& half, const Vec4& colour) {
        StrongPtr<GameObject> o = makeLayered(nullptr, layer, pos);
        o->start();
        CoTestQuad::attach(o.get(), space, half, colour);
        keep.push_back(o);
        return static_cast<CoTestQuad*>(o->findComponent("testQuad"));
    };
    // Made in the reverse of their draw order, so only the layers can order them.
    quad(world, Vec2(900, 540), 1, Vec2(200, 200), Vec4(0, 1, 0, 1));   // green over red
    quad(world, Vec2(700, 540), 0, Vec2(200, 200), Vec4(1, 0, 0, 1));   // shows at 600
    quad(ui, Vec2(1500, 540), 0, Vec2(150, 150), Vec4(0, 0, 1, 1));     // ui over the world
    quad(world, Vec2(1500, 540), 5, Vec2(200, 200), Vec4(1, 1, 0, 1));  // shows at 1400
    // Half over the left edge of the logical screen: the letterbox must cut it.
    quad(ui, Vec2(0, 100), 0, Vec2(100, 50), Vec4(1, 0, 0, 1));
    // Translucent: half of green over the grey background (the shader premultiplies).
    quad(ui, Vec2(1700, 950), 0, Vec2(50, 50), Vec4(0, 1, 0, 0.5f));
    // Additive: an opaque colour adds to the grey instead of covering it.
    quad(ui, Vec2(1700, 750), 0, Vec2(50, 50), Vec4(0.2f, 0.4f, 0, 1))->m_additive = true;

    g_currentEnv = env;
    // The first frame's clear still has the context's clear colour.
    frameStep(0);
    platform::swapBuffers();
    frameStep(0);
    Frame frame(width, height);
    g_currentEnv = nullptr;

    EXPECT_TRUE(colourNear(logical(frame, 450, 540), kRed));
    EXPECT_TRUE(colourNear(logical(frame, 750, 540), kGreen));  // overlap: the higher layer
    EXPECT_TRUE(colourNear(logical(frame, 900, 540), kGreen));
    EXPECT_TRUE(colourNear(logical(frame, 1400, 540), kBlue));      // overlap: the ui space
    EXPECT_TRUE(colourNear(logical(frame, 1250, 540), kYellow));    // the world quad shows at 1400
    EXPECT_TRUE(colourNear(logical(frame, 960, 900), kClearGrey));  // background
    EXPECT_TRUE(colourNear(logical(frame, 1700, 950), Rgb{38, 166, 38}));
    EXPECT_TRUE(colourNear(logical(frame, 1700, 750), Rgb{128, 179, 77}));
    EXPECT_TRUE(colourNear(logical(frame, 40, 100), kRed));

    // Bars: outside the viewport only the clear colour, never the quad that crosses the edge.
    if (box.pos.x() > 2) {
        int px, py;
        pixel(40, 100, px, py);
        EXPECT_TRUE(colourNear(frame.at(int(box.pos.x()) / 2, py), kClearGrey));
    }
    if (box.pos.y() > 2) {
        EXPECT_TRUE(colourNear(frame.at(width / 2, int(box.pos.y()) / 2), kClearGrey));
        EXPECT_TRUE(colourNear(frame.at(width / 2, height - 1 - int(box.pos.y()) / 2), kClearGrey));
    }
    for (auto& o : keep) o->kill();
}

// A command of a buffer of its own (as vector art keeps) draws without an
// index list, from its first vertex on.
TEST(RenderPlainDraw, ACommandOfItsOwnBufferDrawsFromItsFirstVertex) {
    const int width = 640, height = 360;
    ASSERT_TRUE(openGlWindow(width, height));
    RenderManager& rm = *g_renderManager;
    rm.flush();
    rm.logStats();
    const Mat4 projection = rm.m_projection;
    rm.m_projection = Mat4::identity();
    glViewport(0, 0, width, height);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);

    StrongPtr<MainShaderVbo> vbo(new MainShaderVbo());
    ASSERT_TRUE(vbo->acquireData());
    ASSERT_TRUE(vbo->reserve(9));
    auto vertex = [](float x, float y, uint8_t r, uint8_t b) {
        return MainVertex{x, y, 0, {r, 0, b, 255}, {0, 0, 0, 0}, 0.5f, 0.5f};
    };
    MainVertex* v = vbo->vertices();
    // Vertices 0 to 2: a red triangle over the whole screen, which shows if the draw starts at vertex 0.
    v[0] = vertex(-1, -1, 255, 0);
    v[1] = vertex(3, -1, 255, 0);
    v[2] = vertex(-1, 3, 255, 0);
    // Vertices 3 to 8: a blue rectangle over the right half of the screen (clip space).
    const float xs[6] = {0, 1, 1, 0, 1, 0}, ys[6] = {-1, -1, 1, -1, 1, 1};
    for (int i = 0; i < 6; ++i) v[3 + i] = vertex(xs[i], ys[i], 0, 255);
    vbo->upload(false);

    RenderCommand* cmd = rm.allocCommand();
    *cmd = RenderCommand();
    const Mat4 identity = Mat4::identity();
    std::copy(identity.data(), identity.data() + 16, cmd->matrix);
    cmd->vbo = vbo.get();
    cmd->texture = rm.m_whiteTexture;
    cmd->firstVertex = 3;
    cmd->count = 6;
    rm.flush();
    Frame frame(width, height);
    rm.m_projection = projection;

    EXPECT_EQ(rm.m_calls, 1);
    EXPECT_EQ(rm.m_dynCalls, 0) << "a plain call is no indexed one";
    EXPECT_EQ(rm.m_polys, 2);
    EXPECT_TRUE(colourNear(frame.at(width * 3 / 4, height / 2), kBlue));
    EXPECT_TRUE(colourNear(frame.at(width / 4, height / 2), kClearGrey));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Plain quads draw from one index buffer of quad triangles, made once, and
// from the vertices where they were written: wherever a plain command starts
// in its buffer (after a quad of the main program, after a texture change,
// past the vertices one batch can index), the frame shows the very pixels the
// main program draws from the same quads.
TEST(RenderPlainQuads, EveryCommandShowsThePixelsOfTheMainProgram) {
    struct PlainQuadSpec {
        float x0, y0, x1, y1;  // clip space
        Vec4 colour;           // of the quad's 1x1 texture
        bool tinted;           // half alpha multiplier: only the main program draws it
    };
    struct PlainQuadCase {
        const char* name;
        int hiddenQuads;  // plain quads off the screen before the visible ones
        std::vector<PlainQuadSpec> quads;
    };
    const Vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    const std::vector<PlainQuadCase> cases = {
        {"one command", 0, {{-0.9f, -0.9f, -0.3f, 0.2f, red, false}, {-0.5f, -0.2f, 0.4f, 0.7f, red, false}}},
        {"commands after a tinted quad and texture changes",
         3,
         {{-0.9f, -0.9f, -0.3f, 0.2f, red, false},
          {-0.6f, -0.5f, 0.1f, 0.4f, green, true},
          {-0.2f, -0.8f, 0.5f, 0.1f, red, false},
          {0.0f, 0.0f, 0.6f, 0.9f, blue, false},
          {0.3f, -0.6f, 0.9f, 0.5f, red, false}}},
        {"across the batch's vertex limit",
         RenderManager::kMaxVertices / 4 - 2,
         {{-0.9f, -0.9f, -0.3f, 0.2f, red, false},
          {-0.5f, -0.2f, 0.4f, 0.7f, blue, false},
          {0.1f, -0.7f, 0.8f, 0.3f, red, false},
          {0.3f, 0.1f, 0.9f, 0.9f, blue, false}}},
    };
    const int width = 640, height = 360;
    ASSERT_TRUE(openGlWindow(width, height));
    RenderManager& rm = *g_renderManager;
    rm.flush();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    auto quadVertices = [](const PlainQuadSpec& q, MainVertex out[4]) {
        const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
        for (int i = 0; i < 4; ++i) {
            out[i] =
                MainVertex{xs[i], ys[i], 0, {255, 255, 255, uint8_t(q.tinted ? 128 : 255)}, {0, 0, 0, 0}, 0.5f, 0.5f};
        }
    };
    for (const PlainQuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int>> frames;
        for (bool plain : {true, false}) {
            rm.m_plainQuads = plain;
            glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            MainVertex v[4];
            quadVertices(PlainQuadSpec{2, 2, 2.5f, 2.5f, green, false}, v);
            for (int i = 0; i < c.hiddenQuads; ++i) rm.appendQuad(solidColorTexture(green), v);
            for (const PlainQuadSpec& q : c.quads) {
                quadVertices(q, v);
                rm.appendQuad(solidColorTexture(q.colour), v);
            }
            rm.flush();
            // The plain quads were drawn from their block, which is back in the pool.
            EXPECT_FALSE(rm.plainQuadVbo() && rm.plainQuadVbo()->hasData());
            const Frame frame(width, height);
            std::vector<int> pixels;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const Rgb p = frame.at(x, y);
                    pixels.insert(pixels.end(), {p.r, p.g, p.b});
                }
            }
            frames.push_back(pixels);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "the plain-quad program drew other pixels";
        EXPECT_NE(frames[0], std::vector<int>(frames[0].size(), 77));  // something was drawn
    }
    rm.m_plainQuads = true;
}

// One window wider than 16:9 (bars left and right), one taller (bars above and below).
INSTANTIATE_TEST_SUITE_P(WindowSizes, RenderPixelTest,
                         ::testing::Values(std::make_pair(1000, 400), std::make_pair(640, 480)));

}  // namespace
