// Text in real frames under the X server: glyphs land one texel per pixel at
// the window's own scale, outlines surround their fill, markup colours its
// word, and a window resize leaves no font blank.

#include "FontTestSupport.h"
#include "RenderTestSupport.h"
#include "ScopedServices.h"
#include "fs/FsTestSupport.h"

#include "app/FrameLoop.h"
#include "core/Utf8.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "platform/Window.h"
#include "render/CoTextRender.h"
#include "render/FontFace.h"
#include "render/RenderManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using pixeltest::Frame;
using pixeltest::Rgb;

const Rgb kGrey{77, 77, 77};  // the clear colour 0.3
const Rgb kWhite{255, 255, 255};
const Rgb kOrange{255, 128, 0};

bool isBackground(const Rgb& c) { return bool(pixeltest::colourNear(c, kGrey)); }

class FontPixelTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_currentEnv = nullptr;
        for (auto& o : m_objects) o->kill();
        g_config = nullptr;
        setPixelScale(1.0f);
    }

    /// Opens the window at that size with the fonts at its pixel scale.
    bool window(int width, int height) {
        if (!openGlWindow(width, height)) return false;
        mountTestFonts();
        const Letterbox box = computeLetterbox(float(width), float(height));
        g_viewportPos = box.pos;
        g_viewportSize = box.size;
        setPixelScale(box.pixelScale);
        return true;
    }
    /// A label in the "ui" space at a logical position.
    CoTextRender* label(const std::string& text, const std::string& fontXml, const Vec2& pos) {
        StrongPtr<GameObject> o = makeLayered(nullptr, 0, pos);
        o->co<CoPlacement>()->m_spaceName = "ui";
        o->m_envDir = m_env->m_rootDir.get();
        TiXmlDocument doc;
        doc.Parse(("<textRender><font><face>/fonts/DejaVuSans.ttf</face>" + fontXml + "</font></textRender>").c_str());
        StrongPtr<Component> c =
            CoTextRender::MyDef::instance()->createTemplate(doc.RootElement())->instantiate(nullptr);
        o->setComponent(CoTextRender::typeName(), c.get());
        o->start();
        m_objects.push_back(o);
        auto* render = static_cast<CoTextRender*>(c.get());
        render->setText(text);
        return render;
    }
    Frame frame(int width, int height) {
        g_currentEnv = m_env;
        frameStep(0);  // the first clear still has the context's clear colour
        platform::swapBuffers();
        frameStep(0);
        return Frame(width, height);
    }

    StrongPtr<Env> m_env{new Env};
    std::vector<StrongPtr<GameObject>> m_objects;
};

// Opaque texels of the glyphs of a text, read back from the font's atlas pages.
int opaqueTexels(Font& font, const std::string& text) {
    std::vector<std::vector<uint8_t>> pages(font.m_pages.size());
    int n = 0;
    for (char c : text) {
        const Glyph& g = font.m_glyphs[uint8_t(c)];
        if (g.width == 0 || g.height == 0) continue;
        EXPECT_TRUE(g.placed) << c;
        const size_t side = size_t(font.m_pages[size_t(g.page)].side);
        std::vector<uint8_t>& texels = pages[size_t(g.page)];
        if (texels.empty()) {
            texels.resize(side * side * 4);
            g_renderManager->bindTexture(font.texture(g.page));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
        for (int y = int(g.texY); y < int(g.texY + g.height); ++y)
            for (int x = int(g.texX); x < int(g.texX + g.width); ++x)
                n += texels[(size_t(y) * side + x) * 4 + 3] == 255;
    }
    return n;
}

class CrispTextTest : public FontPixelTest, public ::testing::WithParamInterface<int> {};

TEST_P(CrispTextTest, EveryTexelIsOnePixel) {
    const int width = GetParam(), height = width * 9 / 16;
    ASSERT_TRUE(window(width, height));
    // Not antialiased: every pixel is either the text's or the background's.
    const std::string text = "H I T L E W";
    CoTextRender* t = label(text, "<size>24</size><antialiased>false</antialiased>", Vec2(333, 301));
    const Frame f = frame(width, height);
    int odd = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) odd += !(f.at(x, y) == kWhite) && !isBackground(f.at(x, y));
    EXPECT_EQ(odd, 0) << "blurred or blended pixels";
    // One pixel per opaque texel: nothing stretched, nothing dropped.
    const int white = f.count(kWhite);
    EXPECT_GT(white, 100);
    EXPECT_EQ(white, opaqueTexels(*t->getFont(), text));
}

INSTANTIATE_TEST_SUITE_P(WindowWidths, CrispTextTest, ::testing::Values(1280, 1920));

TEST_F(FontPixelTest, AnOutlineSurroundsTheFill) {
    ASSERT_TRUE(window(1280, 720));
    label("OUTLINE", "<size>40</size><outlineColor>0, 0, 0, 1</outlineColor><outlineSize>3</outlineSize>",
          Vec2(300, 300));
    const Frame f = frame(1280, 720);
    int white = 0, black = 0, rows = 0;
    for (int y = 0; y < 720; ++y) {
        bool first = true;
        for (int x = 0; x < 1280; ++x) {
            const Rgb c = f.at(x, y);
            white += c.r > 240 && c.g > 240 && c.b > 240;
            black += c.r < 10 && c.g < 10 && c.b < 10;
            if (first && !isBackground(c)) {
                first = false;
                ++rows;
                EXPECT_TRUE(c.r < 77 && c.g < 77 && c.b < 77) << "row " << y << " starts with fill, not outline";
            }
        }
    }
    EXPECT_GT(white, 200);
    EXPECT_GT(black, 200);
    EXPECT_GT(rows, 20);
}

TEST_F(FontPixelTest, MarkupShowsItsWordInOrange) {
    ASSERT_TRUE(window(1280, 720));
    label("plain {xxff8000)orange} plain", "<size>30</size><antialiased>false</antialiased>", Vec2(200, 400));
    const Frame f = frame(1280, 720);
    int whiteMin = 1280, whiteMax = -1, orangeMin = 1280, orangeMax = -1, orange = 0;
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const Rgb c = f.at(x, y);
            if (c == kWhite) whiteMin = std::min(whiteMin, x), whiteMax = std::max(whiteMax, x);
            if (c == kOrange) orangeMin = std::min(orangeMin, x), orangeMax = std::max(orangeMax, x), ++orange;
        }
    }
    EXPECT_GT(orange, 100);
    EXPECT_LT(whiteMin, orangeMin);  // plain, then orange, then plain
    EXPECT_GT(whiteMax, orangeMax);
}

TEST_F(FontPixelTest, AResizeRasterisesAgainAndNoFontGoesBlank) {
    ScratchFolder save;
    fs::mount("/config", new fs::MountImplFopen(save.path()));
    g_config = new Config("/config/config.xml");
    ASSERT_TRUE(window(1280, 720));
    ScopedServices rasterising(&Services::pixelScaleChanged, &FontFace::rerasterizeAll);
    CoTextRender* t = label("Resize", "<size>30</size><antialiased>false</antialiased>", Vec2(200, 200));
    const int before = frame(1280, 720).count(kWhite);
    EXPECT_GT(before, 100);

    ASSERT_TRUE(openGlWindow(1920, 1080));
    setScreenSize(Vec2(1920, 1080));
    EXPECT_EQ(g_pixelScale, Vec2(1, 1));
    // The old textures are gone; the new one comes with the next draw.
    ASSERT_EQ(t->getFont()->m_pages.size(), 1u);
    EXPECT_EQ(t->getFont()->m_pages[0].texture, 0u);
    // The binding cache names no deleted texture: GL may hand the name out
    // again, and a stale entry would skip binding the new texture for upload.
    const unsigned bound = g_renderManager->m_boundTexture;
    EXPECT_TRUE(bound == 0 || glIsTexture(bound)) << bound;
    const int after = frame(1920, 1080).count(kWhite);
    EXPECT_GT(after, before * 3 / 2);  // larger glyphs, drawn
    EXPECT_EQ(after, opaqueTexels(*t->getFont(), "Resize"));
}

// A glyph's image is made when a text first draws it; the text then looks
// exactly as it does with every glyph of the set made at once, on whatever
// page and at whatever place each image lands.
TEST_F(FontPixelTest, TextDrawnWithGlyphsMadeOnFirstUseEqualsTextWithEveryGlyphMade) {
    struct Case {
        const char* text;
        const char* fontXml;
    };
    const Case cases[] = {
        {"Quick \xc3\xa9t\xc3\xa9 \xc5\x93uvre", "<size>31</size>"},
        {"Zo\xc3\xab \xc3\x85s",
         "<size>43</size><color>1, 0.85, 0.4, 1</color><outlineColor>0.15, 0.05, 0, 1</outlineColor>"
         "<outlineSize>4</outlineSize>"},
        {"Mono \xc3\xbf!", "<size>29</size><antialiased>false</antialiased>"},
    };
    ASSERT_TRUE(window(1280, 720));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontXml);
        CoTextRender* t = label(c.text, c.fontXml, Vec2(300, 300));
        Font& font = *t->getFont();
        const Frame firstUse = frame(1280, 720);
        // Only the text's glyphs have images: one page, and a glyph never drawn has no place.
        EXPECT_EQ(font.m_pages.size(), 1u);
        EXPECT_FALSE(font.m_glyphs['W'].placed);
        EXPECT_FALSE(font.m_glyphs[0xC6].placed);
        EXPECT_TRUE(font.m_glyphs[uint8_t(c.text[1])].placed);

        // Every glyph made at once, in code-point order: the text's images
        // land elsewhere, the accented ones on a later page.
        font.clearAtlas();
        font.placeAllGlyphs();
        ASSERT_GT(font.m_pages.size(), 1u);
        EXPECT_GT(font.m_glyphs[0xFF].page, font.m_glyphs['o'].page);
        // The text's own images now lie on more than one page: drawn in runs, one command per page.
        std::set<int> textPages;
        for (size_t i = 0; i < std::strlen(c.text);) {
            const Glyph* g = font.glyph(utf8NextCodePoint(c.text, i));
            if (g && g->width > 0) textPages.insert(g->page);
        }
        EXPECT_GT(textPages.size(), 1u);
        const Frame everyGlyph = frame(1280, 720);
        int differing = 0, inked = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                differing += !(firstUse.at(x, y) == everyGlyph.at(x, y));
                inked += !isBackground(everyGlyph.at(x, y));
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 200);
        t->setText("");
    }
}

}  // namespace
