// The sprite renderer: its bounds, its scale properties, the pixel hit test
// that picking uses, the quads it batches, and a real frame read back from
// the X server.

#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"

#include "LogCapture.h"
#include "engine/Input.h"
#include "engine/Mouse.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "render/AnimPlayParams.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapePoly.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using spritefile::File;
using spritefile::Image;

// 16 x 16 opaque red with a transparent 4 x 4 hole around the middle.
Image holedImage() {
    Image image = Image::filled(16, 16, 255, 0, 0, 255);
    for (int y = 6; y < 10; ++y) {
        for (int x = 6; x < 10; ++x) image.set(x, y, 0, 0, 0, 0);
    }
    return image;
}

class SpriteRenderTest : public SpriteFileTest {
protected:
    void SetUp() override {
        SpriteFileTest::SetUp();
        ensureRenderManager();
        m_env = new Env();
        m_space = WoGraphical::of(*m_env, "default");
    }
    void TearDown() override {
        for (auto& o : m_objects) o->kill();
        m_objects.clear();
        m_env = nullptr;
        SpriteFileTest::TearDown();
    }

    /// Installs and loads a file.
    Sprite* load(const std::string& path, const File& file) {
        install(path, file);
        return Sprite::find(path);
    }

    /// A started object at the transform showing the sprite, with a sprite renderer.
    CoSpriteRender* spriteObject(Sprite* sprite, const Mat3& transform, const Vec2& scale = Vec2(1, 1),
                                 const StrongPtr<Shape>& shape = nullptr, bool useShape = false) {
        StrongPtr<GameObject> o = makeLayered(nullptr, 0);
        o->m_envDir = m_env->m_rootDir.get();
        o->co<CoPlacement>()->setTransform(transform);
        StrongPtr<CoSpriteSource> source(new CoSpriteSource());
        source->setSprite(sprite);
        o->setComponent(CoSpriteSource::typeName(), source.get());
        if (shape) {
            StrongPtr<CoShapeSource> shapeSource(new CoShapeSource());
            shapeSource->setShape(shape);
            o->setComponent(CoShapeSource::typeName(), shapeSource.get());
        }
        StrongPtr<CoSpriteRender> render(new CoSpriteRender());
        render->setScaleV(scale);
        render->m_useShape = useShape;
        o->setComponent(CoSpriteRender::typeName(), render.get());
        o->start();
        m_objects.push_back(o);
        return render.get();
    }

    static std::vector<float> bounds(const CoSpriteRender& r) {
        return std::vector<float>(r.m_renderable.m_bounds, r.m_renderable.m_bounds + 4);
    }

    StrongPtr<Env> m_env;
    WoGraphical* m_space = nullptr;
    std::vector<StrongPtr<GameObject>> m_objects;
};

TEST_F(SpriteRenderTest, BoundsFollowTheSpriteScaleAndPlacement) {
    File file;
    file.base = record(Image::filled(64, 32, 255, 255, 255, 255), "/wide.png", 32, 16);
    Sprite* wide = load("/t/wide.png", file);
    ASSERT_NE(wide, nullptr);

    CoSpriteRender* plain = spriteObject(wide, Mat3::identity(), Vec2(2, 1));
    EXPECT_TRUE(plain->m_renderable.m_hasBounds);
    EXPECT_EQ(bounds(*plain), (std::vector<float>{-64, -16, 64, 16}));
    plain->getOwner()->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(100, 10)));
    EXPECT_EQ(bounds(*plain), (std::vector<float>{36, -6, 164, 26}));

    // A shape with no extent falls back to (-10, -10, 10, 10), scaled.
    StrongPtr<Shape> empty(new ShapePoly());
    CoSpriteRender* shaped = spriteObject(wide, Mat3::identity(), Vec2(2, 1), empty, true);
    EXPECT_EQ(bounds(*shaped), (std::vector<float>{-20, -10, 20, 10}));
}

// As a cursor object the sprite shows only where the game draws the pointer:
// pushing it hides it in the scene, and it is all the cursor needs.
TEST_F(SpriteRenderTest, AsTheCursorArtItIsHiddenInTheScene) {
    File file;
    file.base = record(Image::filled(8, 8, 255, 255, 255, 255), "/dot.png", 4, 4);
    Sprite* dot = load("/t/dot.png", file);
    ASSERT_NE(dot, nullptr);
    CoSpriteRender* render = spriteObject(dot, Mat3::identity());
    render->setColorScale(Vec4(1, 0.5f, 1, 1));
    LogCapture log("engError");
    pushCursorObject(render->getOwner());
    EXPECT_EQ(render->colorScale(), Vec4(0, 0, 0, 0));
    EXPECT_EQ(cursorObject(), render->getOwner());
    EXPECT_TRUE(applyCursorObject());
    EXPECT_TRUE(log.lines().empty());
    resetInput();
}

TEST_F(SpriteRenderTest, ScaleVWinsOverScaleInATemplate) {
    CoTemplCoSpriteRender templ;
    ASSERT_TRUE(templ.set("scale", 3.0f));
    ASSERT_TRUE(templ.set("scaleV", Vec2(1, 2)));
    StrongPtr<Component> made = templ.instantiate(nullptr);
    EXPECT_EQ(static_cast<CoSpriteRender*>(made.get())->scale(), Vec2(1, 2));
}

TEST_F(SpriteRenderTest, HitTestAndPickingFollowTheOpaquePixels) {
    // A pack whose texture is opaque beyond the sub-sprite's rectangle.
    File pack;
    pack.hasSubSprites = true;
    pack.subSprites = {{"/s.png", 0, 0, 16, 16}};
    Image wide = Image::filled(24, 16, 0, 255, 0, 255);
    const Image holed = holedImage();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) std::copy(holed.at(x, y), holed.at(x, y) + 4, wide.at(x, y));
    }
    pack.base = record(wide, "/spritePack/hits/pack.png");
    install("/spritePack/hits/pack.png", pack);
    File inPack;
    inPack.base = record(Image(16, 16), "/s.png", 8, 8);
    inPack.base.pack = "hits";
    Sprite* sprite = load("/t/s.png", inPack);
    ASSERT_NE(sprite, nullptr);

    // Placed at (100, 50), scaled (2, 1): texture pixel (u, v) covers world
    // x 100 + (u - 8) x 2 .. + 2 and y 50 + (v - 8) .. + 1.
    CoSpriteRender* r = spriteObject(sprite, Mat3::translation(Vec2(100, 50)), Vec2(2, 1));
    auto centreOf = [](int u, int v) { return Vec2(100 + (float(u) - 8 + 0.5f) * 2, 50 + (float(v) - 8 + 0.5f)); };
    struct Case {
        const char* name;
        int u, v;
        bool hit;
    } cases[] = {
        {"opaque corner", 0, 0, true},
        {"opaque last pixel", 15, 15, true},
        {"hole", 7, 7, false},
        {"hole edge", 6, 9, false},
        {"beside the hole", 5, 7, true},
        {"right of the rectangle, over opaque pack", 16, 3, false},
        {"left of the rectangle (truncation rounds towards 0)", -2, 3, false},
        {"below the rectangle", 3, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r->hitTest(centreOf(c.u, c.v)), c.hit);
        EXPECT_EQ(m_space->pickObject("spriteRender", centreOf(c.u, c.v)), c.hit ? r->getOwner() : nullptr);
    }
    // Far away and non-finite points hit nothing.
    EXPECT_FALSE(r->hitTest(Vec2(1e30f, 0)));
    EXPECT_FALSE(r->hitTest(Vec2(std::nanf(""), 0)));
}

TEST_F(SpriteRenderTest, WithUseShapeTheShapeDecidesAndTheTextureRepeats) {
    File file;
    file.base = record(holedImage(), "/holed.png");
    Sprite* sprite = load("/t/holed.png", file);
    ASSERT_NE(sprite, nullptr);
    StrongPtr<ShapeCircle> circle(new ShapeCircle());
    circle->setRadius(100);
    CoSpriteRender* r = spriteObject(sprite, Mat3::identity(), Vec2(1, 1), circle, true);
    // u = 16 + 5 tests pixel 5; u = 16 + 7, v = 7 lands in the hole.
    EXPECT_TRUE(r->hitTest(Vec2(21.5f, 2.5f)));
    EXPECT_FALSE(r->hitTest(Vec2(23.5f, 7.5f)));
    EXPECT_TRUE(r->hitTest(Vec2(23.5f, 2.5f)));
    // Outside the circle, nothing, even over opaque texture.
    EXPECT_FALSE(r->hitTest(Vec2(2.5f, 2.5f) + Vec2(150, 0)));
}

TEST_F(SpriteRenderTest, WithoutASpriteNothingIsDrawnOrHit) {
    CoSpriteRender* r = spriteObject(nullptr, Mat3::identity());
    EXPECT_FALSE(r->m_renderable.m_hasBounds);
    EXPECT_FALSE(r->hitTest(Vec2(0, 0)));
    EXPECT_EQ(m_space->pickObject("spriteRender", Vec2(0, 0)), nullptr);
}

TEST_F(SpriteRenderTest, MissingSiblingsAreReportedAndTheRendererStaysIdle) {
    StrongPtr<GameObject> o = makeLayered(nullptr, 0);
    o->m_envDir = m_env->m_rootDir.get();
    StrongPtr<CoSpriteRender> r(new CoSpriteRender());
    o->setComponent(CoSpriteRender::typeName(), r.get());
    o->start();
    m_objects.push_back(o);
    EXPECT_TRUE(m_log.saw("error", "spriteRender on an object without a template needs a placement, a spriteSource"));
    EXPECT_FALSE(r->hitTest(Vec2(0, 0)));
    EXPECT_TRUE(m_log.lines("engError").empty());
}

// With a GL context: quads, batching, textures and real pixels.
class SpriteGlTest : public SpriteRenderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(320, 240));
        SpriteRenderTest::SetUp();
        Texture::setGlUploads(true);
        g_renderManager->flush();
    }
    void TearDown() override {
        g_renderManager->flush();
        g_renderManager->m_projection = Mat4::identity();
        SpriteRenderTest::TearDown();
    }
    void renderSpace() {
        resetDepthBias();
        m_space->render(false);
    }
    // The whole 320 x 240 window, with world (960, 540) drawn at window (100, 80).
    void viewTheWindowAt100By80() {
        glViewport(0, 0, 320, 240);
        g_renderManager->m_projection = orthoMatrix(0, 320, 240, 0, -1, 1);
        m_space->m_viewCenter = Vec2(960 + 860, 540 + 460);
    }
    // A grey frame to draw on, depth-tested as the game draws its layers.
    static void clearForDepthTestedDraw() {
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
    }
    // The colours of the drawn rectangle [x0, x1) x [y0, y1), row by row.
    static std::vector<int> readArea(int x0, int y0, int x1, int y1) {
        const pixeltest::Frame pixels(320, 240);
        std::vector<int> area;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const pixeltest::Rgb c = pixels.at(x, y);
                area.insert(area.end(), {c.r, c.g, c.b});
            }
        }
        return area;
    }
};

TEST_F(SpriteGlTest, QuadVerticesCarryTheTintAndTextureCoordinates) {
    File file;
    file.base = record(Image::filled(64, 32, 255, 255, 255, 255), "/wide.png", 32, 16);
    Sprite* sprite = load("/t/wide.png", file);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->m_texture->m_glName, 0u);
    CoSpriteRender* r = spriteObject(sprite, Mat3::translation(Vec2(960, 540)));
    r->setColorScale(Vec4(1, 1, 1, 0.5f));
    r->setColorAdd(Vec4(0, 0.5f, 0, 0));
    renderSpace();
    RenderManager& rm = *g_renderManager;
    ASSERT_EQ(rm.numCommands(), 1);
    EXPECT_EQ(rm.command(0).texture, sprite->m_texture->m_glName);
    EXPECT_TRUE(rm.command(0).antialiased);
    EXPECT_EQ(rm.command(0).count, 6);
    const MainVertex* v = rm.vbo()->vertices();
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::vector<int>(v[i].colorScale, v[i].colorScale + 4), (std::vector<int>{255, 255, 255, 127}));
        EXPECT_EQ(std::vector<int>(v[i].colorAdd, v[i].colorAdd + 4), (std::vector<int>{0, 127, 0, 0}));
        EXPECT_EQ(v[i].u, uv[i][0]);
        EXPECT_EQ(v[i].v, uv[i][1]);
    }
}

TEST_F(SpriteGlTest, SpritesSharingATextureBatchIntoOneCommand) {
    File a, b;
    a.base = record(holedImage(), "/a.png", 8, 8);
    b.base = record(holedImage(), "/b.png", 8, 8);
    Sprite* sa = load("/t/a.png", a);
    Sprite* sb = load("/t/b.png", b);
    for (int i = 0; i < 5; ++i) spriteObject(sa, Mat3::translation(Vec2(900 + 20 * float(i), 500)));
    renderSpace();
    EXPECT_EQ(g_renderManager->numCommands(), 1);
    EXPECT_EQ(g_renderManager->command(0).count, 30);
    g_renderManager->flush();
    spriteObject(sb, Mat3::translation(Vec2(900, 600)));
    renderSpace();
    EXPECT_EQ(g_renderManager->numCommands(), 2);
}

TEST_F(SpriteGlTest, AFreedTextureLeavesNoStaleBinding) {
    File file;
    file.base = record(holedImage(), "/first.png");
    install("/t/first.png", file);
    StrongPtr<Sprite> first = Sprite::load("/t/first.png");
    ASSERT_NE(first, nullptr);
    const unsigned oldName = first->m_texture->m_glName;
    g_renderManager->bindTexture(oldName);
    first = nullptr;  // the only holder: the texture goes
    EXPECT_NE(g_renderManager->m_boundTexture, oldName);

    // GL may hand the freed name to the next texture it makes, and binding
    // that name must then reach GL, which unbound the name when it freed it.
    // Binding the name itself (an unused name makes a new texture) checks
    // that whatever names GL hands out.
    g_renderManager->bindTexture(oldName);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(unsigned(bound), oldName);
    unsigned made = oldName;
    g_renderManager->deleteTexture(made);
}

TEST_F(SpriteGlTest, AFrameShowsTheSpriteWithItsHolesScaledAndHalfTransparent) {
    File file;
    file.base = record(holedImage(), "/holed.png", 8, 8);
    Sprite* sprite = load("/t/holed.png", file);
    ASSERT_NE(sprite, nullptr);
    // One logical unit per window pixel, y down; the space's view is the identity at scale 1.
    glViewport(0, 0, 320, 240);
    g_renderManager->m_projection = orthoMatrix(0, 320, 240, 0, -1, 1);
    // World (960 + x, 540 + y) shows at logical (960 + x, 540 + y); move the view so the object is at (100, 80).
    m_space->m_viewCenter = Vec2(960 + 860, 540 + 460);
    CoSpriteRender* r = spriteObject(sprite, Mat3::translation(Vec2(960, 540)), Vec2(2, 1));
    r->setColorScale(Vec4(1, 1, 1, 0.5f));  // a fade half way: straight, as every multiplier

    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    renderSpace();
    g_renderManager->flush();
    const pixeltest::Frame frame(320, 240);
    const pixeltest::Rgb grey{77, 77, 77};
    const pixeltest::Rgb halfRed{166, 38, 38};  // 0.5 red over 0.3 grey at alpha 0.5
    struct Case {
        const char* name;
        int x, y;
        pixeltest::Rgb colour;
    } cases[] = {
        {"the hole at the registration point", 100, 80, grey},
        {"left part", 88, 80, halfRed},
        {"right part, twice as far as it is tall", 113, 80, halfRed},
        {"top part", 100, 73, halfRed},
        {"bottom part", 100, 86, halfRed},
        {"past the scaled width", 118, 80, grey},
        {"past the height", 100, 90, grey},
        {"left of the quad", 82, 80, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(pixeltest::colourNear(frame.at(c.x, c.y), c.colour));
    }
}

}  // namespace

namespace {

// A hit flash on sprite art: the added colour shows on the sprite's opaque
// pixels and nowhere else, not as a box around it.
TEST_F(SpriteGlTest, AnAddedColourShowsOnTheSpriteAndNotInItsHoles) {
    File file;
    file.base = record(holedImage(), "/flash.png", 8, 8);
    Sprite* sprite = load("/t/flash.png", file);
    ASSERT_NE(sprite, nullptr);
    viewTheWindowAt100By80();
    CoSpriteRender* r = spriteObject(sprite, Mat3::translation(Vec2(960, 540)));
    setColorScaleRecursive(r->getOwner(), Vec4(0.5f, 0.5f, 0.5f, 1));
    setColorAddRecursive(r->getOwner(), Vec4(0, 0, 1, 0));

    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    renderSpace();
    g_renderManager->flush();
    const pixeltest::Frame frame(320, 240);
    EXPECT_TRUE(pixeltest::colourNear(frame.at(94, 80), pixeltest::Rgb{128, 0, 255}));  // half red, blue added
    EXPECT_TRUE(pixeltest::colourNear(frame.at(100, 80), pixeltest::Rgb{77, 77, 77}));  // the hole shows the ground
}

}  // namespace

namespace {

// A cutscene's cross-fade: two opaque pictures on one spot, the incoming one
// at (1, 1, 1, 1 - w), the shown one at (1, 1, 1, w). Each lets its share of
// what lies below through, so no moment of the change is brighter than both
// pictures; the ends show one picture alone.
TEST_F(SpriteGlTest, ACrossFadeOfTwoOpaquePicturesIsNeverBrighterThanEither) {
    const pixeltest::Rgb shownColour{230, 200, 60}, incomingColour{60, 170, 240};
    File shownFile, incomingFile;
    shownFile.base = record(Image::filled(16, 16, 230, 200, 60, 255), "/shown.png", 8, 8);
    incomingFile.base = record(Image::filled(16, 16, 60, 170, 240, 255), "/incoming.png", 8, 8);
    Sprite* shownSprite = load("/t/shown.png", shownFile);
    Sprite* incomingSprite = load("/t/incoming.png", incomingFile);
    ASSERT_TRUE(shownSprite && incomingSprite);
    viewTheWindowAt100By80();
    GameObject* shown = spriteObject(shownSprite, Mat3::translation(Vec2(960, 540)))->getOwner();
    GameObject* incoming = spriteObject(incomingSprite, Mat3::translation(Vec2(960, 540)))->getOwner();
    auto brighter = [](int a, int b) { return a > b ? a : b; };
    for (float w : {1.0f, 0.9f, 0.75f, 0.5f, 0.25f, 0.1f, 0.0f}) {
        SCOPED_TRACE(w);
        setColorScaleRecursive(incoming, Vec4(1, 1, 1, 1 - w));
        setColorScaleRecursive(shown, Vec4(1, 1, 1, w));
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        renderSpace();
        g_renderManager->flush();
        const pixeltest::Frame frame(320, 240);
        const pixeltest::Rgb c = frame.at(100, 80);
        EXPECT_LE(c.r, brighter(shownColour.r, incomingColour.r) + 2);
        EXPECT_LE(c.g, brighter(shownColour.g, incomingColour.g) + 2);
        EXPECT_LE(c.b, brighter(shownColour.b, incomingColour.b) + 2);
        if (w == 1.0f) {
            EXPECT_TRUE(pixeltest::colourNear(c, shownColour));
        }
        if (w == 0.0f) {
            EXPECT_TRUE(pixeltest::colourNear(c, incomingColour));
        }
    }
}

}  // namespace

namespace {

// A sprite file whose animation's two frames differ in size and registration
// point, so that a new frame moves every corner of the quad.
File keptQuadFile() {
    File file;
    file.base = record(holedImage(), "/kept.png", 8, 8);
    spritefile::Anim spin;
    spin.name = "spin";
    spin.frames.push_back(record(Image::filled(16, 8, 0, 255, 0, 255), "/kept_spin_0.png", 8, 4));
    spin.frames.push_back(record(Image::filled(8, 16, 0, 0, 255, 255), "/kept_spin_1.png", 2, 12));
    spin.times = {0.1f, 0.2f};
    file.anims.push_back(spin);
    return file;
}

// The pack of the animation below: its two frames side by side.
File keptPackFile() {
    File pack;
    pack.hasSubSprites = true;
    pack.subSprites = {{"/keptPacked_spin_0.png", 0, 0, 16, 8}, {"/keptPacked_spin_1.png", 16, 0, 32, 8}};
    pack.base = record(Image::filled(32, 8, 0, 255, 0, 255), "/spritePack/keptPacked/pack.png");
    return pack;
}

// An animation whose two frames are of one size and registration point in a
// pack: a new frame keeps every corner's position and moves the texture
// coordinates to its rectangle of the pack.
File keptPackedQuadFile() {
    File file;
    file.base = record(holedImage(), "/keptPacked.png", 8, 8);
    spritefile::Anim spin;
    spin.name = "spin";
    for (const char* path : {"/keptPacked_spin_0.png", "/keptPacked_spin_1.png"}) {
        spin.frames.push_back(record(Image(16, 8), path, 8, 4));
        spin.frames.back().pack = "keptPacked";
    }
    spin.times = {0.1f, 0.2f};
    file.anims.push_back(spin);
    return file;
}

struct KeptQuadBatch {
    unsigned texture = 0;
    std::vector<uint8_t> vertexBytes;
};

// The texture and vertex bytes of the one quad in the batch.
KeptQuadBatch keptQuadBatch() {
    KeptQuadBatch out;
    RenderManager& rm = *g_renderManager;
    if (rm.numCommands() != 1 || rm.command(0).count != 6) return out;
    out.texture = rm.command(0).texture;
    Vbo& vbo = *rm.command(0).vbo;
    const uint8_t* bytes = vbo.data();
    if (bytes) out.vertexBytes.assign(bytes, bytes + 4 * vbo.stride());
    return out;
}

// A sprite that stood still since the last frame draws the quad it was placed
// with then, kept by its space; whatever changed in between, the frame's quad
// is the one a fresh placement of the sprite as it stands gives.
TEST_F(SpriteGlTest, AKeptQuadIsTheQuadAFreshPlacementGives) {
    install("/t/kept.png", keptQuadFile());
    install("/spritePack/keptPacked/pack.png", keptPackFile());
    install("/t/keptPacked.png", keptPackedQuadFile());
    struct KeptSprite {
        const char* name;
        Sprite* sprite;
    } sprites[] = {
        {"frames that move every corner", Sprite::find("/t/kept.png")},
        {"frames of one size in a pack", Sprite::find("/t/keptPacked.png")},
    };
    struct Case {
        const char* name;
        std::function<void(CoSpriteRender&, WoGraphical&)> change;
    } cases[] = {
        {"nothing", [](CoSpriteRender&, WoGraphical&) {}},
        {"moved and turned",
         [](CoSpriteRender& r, WoGraphical&) {
             r.m_placement->setTransform(Mat3::translation(Vec2(900, 500)) * Mat3::rotation(0.5f));
         }},
        {"the next frame of its animation", [](CoSpriteRender& r, WoGraphical&) { r.m_source->update(0.15f); }},
        {"back to the base sprite",
         [](CoSpriteRender& r, WoGraphical&) {
             r.m_source->setSprite(r.m_source->getSprite()->m_anims->m_baseSprite);
         }},
        {"colour scale", [](CoSpriteRender& r, WoGraphical&) { r.setColorScale(Vec4(1, 0.5f, 1, 0.5f)); }},
        {"colour add", [](CoSpriteRender& r, WoGraphical&) { r.setColorAdd(Vec4(0, 0.25f, 0, 0)); }},
        {"scale", [](CoSpriteRender& r, WoGraphical&) { r.setScaleV(Vec2(2, 0.5f)); }},
        {"hidden as cursor art", [](CoSpriteRender& r, WoGraphical&) { r.hideCursorArt(); }},
        {"the view moved", [](CoSpriteRender&, WoGraphical& space) { space.m_viewCenter = Vec2(1000, 560); }},
        {"the view zoomed", [](CoSpriteRender&, WoGraphical& space) { space.m_viewScale = 1.5f; }},
    };
    for (const KeptSprite& k : sprites) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.sprite, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            m_space->m_viewCenter = Vec2(960, 540);
            m_space->m_viewScale = 1.0f;
            CoSpriteRender* r = spriteObject(k.sprite, Mat3::translation(Vec2(960, 540)));
            AnimPlayRequest spin("spin");
            spin.setLoop(true);
            r->m_source->playAnim(spin.params());
            r->m_source->update(0.05f);
            renderSpace();
            g_renderManager->flush();

            c.change(*r, *m_space);
            renderSpace();
            const KeptQuadBatch kept = keptQuadBatch();
            g_renderManager->flush();
            // Setting the colour it has places the quad afresh.
            r->setColorScale(r->colorScale());
            renderSpace();
            const KeptQuadBatch fresh = keptQuadBatch();
            g_renderManager->flush();
            EXPECT_NE(fresh.texture, 0u);
            EXPECT_EQ(kept.texture, fresh.texture);
            EXPECT_EQ(kept.vertexBytes, fresh.vertexBytes);
            r->getOwner()->kill();
        }
    }
}

// The space keeps one quad for each sprite renderer it draws and gives the
// slot back when the renderer goes; a renderer moved to another space draws
// there through its own call.
TEST_F(SpriteGlTest, TheSpaceKeepsAQuadPerSpriteWhileTheRendererLives) {
    File file;
    file.base = record(holedImage(), "/slot.png", 8, 8);
    Sprite* sprite = load("/t/slot.png", file);
    ASSERT_NE(sprite, nullptr);
    const size_t before = m_space->spriteQuadCount();
    CoSpriteRender* r = spriteObject(sprite, Mat3::translation(Vec2(960, 540)));
    EXPECT_EQ(m_space->spriteQuadCount(), before + 1);
    EXPECT_NE(m_space->spriteQuadOf(&r->m_renderable), nullptr);

    // As the builder's grab moves a part between spaces: the new tree takes its own hold on the object.
    WoGraphical* ui = WoGraphical::of(*m_env, "ui");
    r->m_renderable.unlink();
    ui->addRenderable(&r->m_renderable);
    r->getOwner()->release();
    resetDepthBias();
    ui->render(false);
    EXPECT_EQ(keptQuadBatch().texture, sprite->m_texture->m_glName);
    g_renderManager->flush();

    m_objects.clear();
    r->getOwner()->kill();
    m_env->destroyAllObjects();
    for (int i = 0; i < 40; ++i) ui->render(false);  // the purge lets the last holders go
    g_renderManager->flush();
    EXPECT_EQ(m_space->spriteQuadCount(), before);
}

// Two overlapping sprites, the second drawn over the first: a frame drawn from
// kept quads shows the very pixels of the frame that placed them.
TEST_F(SpriteGlTest, AFrameFromKeptQuadsShowsThePixelsOfTheFrameThatPlacedThem) {
    File a, b;
    a.base = record(holedImage(), "/under.png", 8, 8);
    b.base = record(Image::filled(16, 16, 0, 0, 255, 255), "/over.png", 8, 8);
    Sprite* under = load("/t/under.png", a);
    Sprite* over = load("/t/over.png", b);
    ASSERT_TRUE(under && over);
    viewTheWindowAt100By80();
    spriteObject(under, Mat3::translation(Vec2(960, 540)));
    spriteObject(over, Mat3::translation(Vec2(966, 543)) * Mat3::rotation(0.3f))->setColorScale(Vec4(1, 1, 1, 0.75f));
    std::vector<std::vector<int>> frames;
    for (int frame = 0; frame < 2; ++frame) {
        clearForDepthTestedDraw();
        renderSpace();
        g_renderManager->flush();
        frames.push_back(readArea(80, 60, 125, 100));
    }
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(frames[0], frames[1]);
    // The blue one lies over the red one where they overlap.
    const pixeltest::Frame last(320, 240);
    EXPECT_GT(last.at(104, 83).b, last.at(104, 83).r);
}

}  // namespace

namespace {

// Sprites of white multipliers and zero addends take the plain-quad program:
// a frame of them, overlapping, turned, scaled and with holes, shows the very
// pixels the main program draws, whether their renderers place them or the
// space draws them from their kept quads.
TEST_F(SpriteGlTest, PlainQuadsShowThePixelsOfTheMainProgram) {
    File a, b;
    a.base = record(holedImage(), "/plainA.png", 8, 8);
    b.base = record(Image::filled(12, 20, 40, 200, 90, 200), "/plainB.png", 6, 10);
    Sprite* holed = load("/t/plainA.png", a);
    Sprite* tall = load("/t/plainB.png", b);
    ASSERT_TRUE(holed && tall);
    viewTheWindowAt100By80();
    spriteObject(holed, Mat3::translation(Vec2(960, 540)), Vec2(1.5f, 1));
    spriteObject(tall, Mat3::translation(Vec2(965.5f, 541.25f)) * Mat3::rotation(0.4f));
    spriteObject(holed, Mat3::translation(Vec2(950.25f, 548)) * Mat3::rotation(-1.1f), Vec2(0.75f, 2));
    std::vector<std::vector<int>> frames;
    const int depthShift[] = {1, 2};
    for (bool plain : {true, false}) {
        g_renderManager->m_plainQuads = plain;
        for (const char* frame : {"placed", "kept"}) {
            SCOPED_TRACE(frame);
            // Another depth for every sprite in each program's first frame: no
            // quad is kept from the other program's frame.
            resetDepthBias();
            nextDepthBias(float(depthShift[plain ? 0 : 1]));
            clearForDepthTestedDraw();
            m_space->render(false);
            ASSERT_GT(g_renderManager->numCommands(), 0);
            EXPECT_EQ(g_renderManager->command(0).plainQuad, plain);
            g_renderManager->flush();
            frames.push_back(readArea(70, 50, 130, 110));
        }
    }
    g_renderManager->m_plainQuads = true;
    glDisable(GL_DEPTH_TEST);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[0], frames[i]) << "frame " << i;
    EXPECT_NE(frames[0], std::vector<int>(frames[0].size(), 77));  // something was drawn
}

}  // namespace
