// The tessellation cache under the X server: a movie drawn in a first run
// (tessellated afresh, the cache written) and in a second run (its shapes
// read back from the cache) gives the same pixels, for art with curves,
// gradients and nested sprites.

#include "SwfArt.h"
#include "SwfPixelSupport.h"
#include "SwfTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "swf/SwfGradientTexture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using namespace swfart;

constexpr int kWidth = 320, kHeight = 240;

class SwfCachePixelTest : public SwfTest {
protected:
    void SetUp() override {
        SwfTest::SetUp();
        ASSERT_TRUE(openGlWindow(kWidth, kHeight));
        resetGradientTexture();
        g_renderManager->flush();
        std::filesystem::create_directories(m_folder.at("assets"));
        std::filesystem::create_directories(m_folder.at("swfCache"));
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(m_folder.at("assets")));
        fs::mount("/swfCache", new fs::MountImplFopen(m_folder.at("swfCache")));
        glViewport(0, 0, kWidth, kHeight);
        g_renderManager->m_projection = orthoMatrix(0, kWidth, kHeight, 0, -1, 1);
    }
    void TearDown() override {
        g_renderManager->flush();
        g_renderManager->m_projection = Mat4::identity();
        unloadSwfAssets();
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
        SwfTest::TearDown();
    }

    // One run of the game as far as the cache goes: the movie read (from its
    // cache when fresh), its sprite shown at (x, y) at `scale` and drawn once.
    // `fromCache` tells whether every shape the sprite shows came from the cache.
    std::vector<uint8_t> run(const std::string& path, const std::string& sprite, float x, float y, float scale,
                             bool writeCache, bool& cacheMissing, bool& fromCache) {
        StrongPtr<Swf> swf = Swf::get(path);
        cacheMissing = swf->cacheMissing;
        SwfSprite* art = findSwfSprite(sprite);
        EXPECT_NE(art, nullptr);
        if (!art) return {};
        // What the import does for a sprite that becomes an object.
        art->markReferenced();
        fromCache = true;
        for (const StrongPtr<SwfChar>& c : swf->characters)
            if (c && c->kind == SwfChar::kShape && c->referenced && !static_cast<SwfShape*>(c.get())->tessellated)
                fromCache = false;

        StrongPtr<Env> env(new Env());
        WoGraphical* space = WoGraphical::of(*env, "default");
        space->m_viewCenter = Vec2(960, 540);  // world points show at the same window pixels
        StrongPtr<GameObject> o = makeSwfObject(*env, art, Vec2(x, y), scale);
        const std::vector<uint8_t> pixels = drawSwfFrame(*space, kWidth, kHeight);
        o->kill();

        if (writeCache) {
            EXPECT_TRUE(swf->writeCache());
        }
        // The end of the run: blocks, movies, sprites and gradient rows go.
        swf = nullptr;
        unloadSwfAssets();
        return pixels;
    }

    // The pixels that are not the clear colour.
    static int drawnPixels(const std::vector<uint8_t>& pixels) {
        int n = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (std::abs(pixels[i] - 77) > 3 || std::abs(pixels[i + 1] - 77) > 3 || std::abs(pixels[i + 2] - 77) > 3)
                ++n;
        return n;
    }
    // The distinct colours drawn, a rough measure of shading.
    static size_t colours(const std::vector<uint8_t>& pixels) {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            seen.insert(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
        return seen.size();
    }
    static ::testing::AssertionResult samePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
        int differing = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < a.size(); i += 4) {
            if (std::equal(&a[i], &a[i] + 3, &b[i])) continue;
            if (differing++ == 0) {
                firstX = int(i / 4) % kWidth;
                firstY = kHeight - 1 - int(i / 4) / kWidth;
            }
        }
        if (differing == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << differing << " pixels differ, the first at (" << firstX << ", " << firstY << ")";
    }

    static swfw::FillStyle solid(uint8_t r, uint8_t g, uint8_t b) {
        return swfw::FillStyle::solid(swfw::Rgba{r, g, b, 255});
    }

    static swfw::Matrix2D rotated(double angle, double scale, int x, int y) {
        swfw::Matrix2D m;
        m.scaleX = m.scaleY = scale * std::cos(angle);
        m.rotateSkew0 = scale * std::sin(angle);
        m.rotateSkew1 = -scale * std::sin(angle);
        m.translateX = x;
        m.translateY = y;
        return m;
    }

    // A disc lit by a gradient, and inside it a sprite that places a
    // sprite of a linear-gradient ellipse and a solid moon (curves only), turned,
    // scaled and tinted at each level. Shown at one pixel per 20 twips it is
    // about 250 by 200 pixels.
    static std::string nestedMovie() {
        swfw::TagStream tags;
        std::vector<swfw::ShapeRecord> disc;
        addCircle(disc, 2000, 2000, 1900);
        // Lit from the top left: a linear gradient turned across the disc.
        const swfw::Matrix2D light = rotated(0.8, 4200.0 / 32768.0, 2000, 2000);
        tags.defineShape(3, oneFill(1,
                                    swfw::FillStyle::linear(light, {{0, swfw::Rgba{255, 255, 230, 255}},
                                                                    {140, swfw::Rgba{60, 120, 220, 255}},
                                                                    {255, swfw::Rgba{10, 20, 80, 255}}}),
                                    disc, swfw::Rect{100, 3900, 100, 3900}));

        std::vector<swfw::ShapeRecord> ellipse;
        addCircle(ellipse, 0, 0, 1000);
        swfw::Matrix2D across = swfw::Matrix2D::scale(2000.0 / 32768.0, 2000.0 / 32768.0);
        tags.defineShape(3, oneFill(2,
                                    swfw::FillStyle::linear(across, {{0, swfw::Rgba{230, 40, 20, 255}},
                                                                     {255, swfw::Rgba{250, 220, 30, 255}}}),
                                    ellipse, swfw::Rect{-1000, 1000, -1000, 1000}));
        std::vector<swfw::ShapeRecord> moon;
        addCircle(moon, 0, 0, 500);
        tags.defineShape(3, oneFill(3, solid(30, 200, 90), moon, swfw::Rect{-500, 500, -500, 500}));

        swfw::Place stretched = place(1, 2);
        stretched.matrix = swfw::Matrix2D::scale(1.6, 0.7);
        swfw::Place moonPlace = place(2, 3);
        moonPlace.matrix = swfw::Matrix2D::translate(700, -300);
        tags.defineSprite(20, 1, timeline({{stretched, moonPlace}}));

        swfw::Place inner = place(1, 20);
        inner.matrix = rotated(0.6, 0.8, 0, 0);
        swfw::ColorTransform tint;
        tint.hasMult = true;
        tint.mult[1] = 200;
        tint.mult[3] = 220;
        inner.colorTransform = tint;
        tags.defineSprite(21, 1, timeline({{inner}}));

        swfw::Place a = place(2, 21);
        a.matrix = rotated(-0.3, 1.0, 2000, 1700);
        swfw::Place b = place(3, 21);
        b.matrix = rotated(2.2, 0.5, 4200, 3300);
        tags.defineSprite(10, 1, timeline({{place(1, 1), a, b}}));
        tags.exportAssets({{10, "art"}});
        return movie(tags);
    }

    ScratchFolder m_folder;
};

std::string windmillMovie() {
    std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/data/assets/swf/windmill.swf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SwfCachePixelTest, TheSecondRunDrawsFromTheCacheWhatTheFirstRunTessellated) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* path;
        const char* sprite;
        float x, y, scale;
    } cases[] = {
        {"nested sprites with gradients", nestedMovie(), "/art/nested.swf", "/art", 20, 20, 0.05f},
        {"the sample windmill", windmillMovie(), "/swf/windmill.swf", "/windmill", 160, 200, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        m_folder.write(std::string("assets") + c.path, c.bytes);
        bool cacheMissing = false, fromCache = false;
        const std::vector<uint8_t> first = run(c.path, c.sprite, c.x, c.y, c.scale, true, cacheMissing, fromCache);
        EXPECT_TRUE(cacheMissing);
        EXPECT_FALSE(fromCache);
        // Enough art, and shading enough, for a difference to show.
        EXPECT_GT(drawnPixels(first), 8000);
        EXPECT_GT(colours(first), 100u);
        EXPECT_GT(std::filesystem::file_size(m_folder.at(std::string("swfCache") + c.path)), 100u);

        const std::vector<uint8_t> second = run(c.path, c.sprite, c.x, c.y, c.scale, false, cacheMissing, fromCache);
        EXPECT_FALSE(cacheMissing);
        EXPECT_TRUE(fromCache);
        EXPECT_TRUE(samePixels(first, second));
    }
    EXPECT_EQ(m_log.lines(), std::vector<std::string>{});
}

}  // namespace
