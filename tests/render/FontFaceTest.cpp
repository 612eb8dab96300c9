// Faces and their rasterised fonts, without drawing: which keys share a font,
// the glyph table and texture image that rasterising makes, the shelf packing,
// and the faces that cannot be loaded.

#include "FontTestSupport.h"
#include "LogCapture.h"

#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "render/Font.h"
#include "render/FontFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

class FontFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mountTestFonts();
        setPixelScale(1.0f);
    }
    void TearDown() override { setPixelScale(1.0f); }

    static FontKey key(int size, bool antialiased = true) {
        FontKey k;
        k.size = size;
        k.antialiased = antialiased;
        return k;
    }
    static FontKey coloured(const Vec4& color, const Vec4& outline, float outlineSize, int size = 14) {
        FontKey k = key(size);
        k.coloured = true;
        k.color = color;
        k.outlineColor = outline;
        k.outlineSize = outlineSize;
        return k;
    }
};

TEST_F(FontFaceTest, KeysThatDifferOnlyInIgnoredColoursShareOneFont) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    EXPECT_EQ(FontFace::find(kSans), face);  // one face per name

    FontKey plain = key(14);
    FontKey plainTinted = key(14);
    plainTinted.color = Vec4(1, 0, 0, 1);
    plainTinted.outlineColor = Vec4(0, 0, 1, 1);
    plainTinted.outlineSize = 3;
    EXPECT_FALSE(plain < plainTinted);
    EXPECT_FALSE(plainTinted < plain);
    StrongPtr<Font> a = face->getFont(plain);
    ASSERT_TRUE(a);
    EXPECT_EQ(face->getFont(plainTinted), a);
    EXPECT_EQ(FontFace::findFont(kSans, 14, true, false, Vec4(0, 1, 0, 1), Vec4(1, 1, 1, 1), 2), a.get());

    // Coloured keys tell every colour component and the outline apart.
    const FontKey red = coloured(Vec4(1, 0, 0, 1), Vec4(1, 1, 1, 1), 0);
    const FontKey redTranslucent = coloured(Vec4(1, 0, 0, 0.5f), Vec4(1, 1, 1, 1), 0);
    const FontKey redOutlined = coloured(Vec4(1, 0, 0, 1), Vec4(0, 0, 0, 1), 0);
    const FontKey redThick = coloured(Vec4(1, 0, 0, 1), Vec4(1, 1, 1, 1), 1);
    EXPECT_TRUE(redTranslucent < red);
    EXPECT_TRUE(redOutlined < red);
    EXPECT_TRUE(red < redThick);
    EXPECT_TRUE(plain < red);                                        // uncoloured first
    EXPECT_TRUE(key(14, false) < plain);                             // not antialiased first
    EXPECT_TRUE(coloured(Vec4(9, 9, 9, 9), Vec4(), 9, 13) < plain);  // size first
    StrongPtr<Font> r = face->getFont(red);
    EXPECT_NE(r, a);
    EXPECT_NE(face->getFont(redTranslucent), r);
    EXPECT_NE(face->getFont(redOutlined), r);
    EXPECT_EQ(face->getFont(coloured(Vec4(1, 0, 0, 1), Vec4(1, 1, 1, 1), 0)), r);
}

TEST_F(FontFaceTest, GlyphsArePackedWithoutOverlapInsideTheirTexture) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    for (const FontKey& k : {key(12), key(30, false), coloured(Vec4(1, 1, 0, 1), Vec4(0, 0, 0, 1), 1.5f, 20)}) {
        SCOPED_TRACE(k.size);
        Font font;
        ASSERT_TRUE(face->rasterize(font, k));
        ASSERT_EQ(font.m_glyphs.size(), 340u);
        const int side = font.m_textureSize;
        const int height = font.m_textureHeight;
        EXPECT_EQ(side & (side - 1), 0) << "a power of two";
        std::vector<int> owner(size_t(side) * height, -1);
        int lowestBottom = 0;
        for (int c = 0; c < 340; ++c) {
            const Glyph& g = font.m_glyphs[c];
            EXPECT_EQ(g.present, c < 256 || c >= 338) << c;
            if (!g.present) continue;
            ASSERT_GE(g.texX, 0);
            ASSERT_GE(g.texY, 0);
            ASSERT_LE(g.texX + g.width, side) << c;
            ASSERT_LE(g.texY + g.height, height) << c;
            lowestBottom = std::max(lowestBottom, int(g.texY + g.height));
            for (int y = int(g.texY); y < int(g.texY + g.height); ++y) {
                for (int x = int(g.texX); x < int(g.texX + g.width); ++x) {
                    ASSERT_EQ(owner[size_t(y) * side + x], -1)
                        << "glyphs " << owner[size_t(y) * side + x] << " and " << c;
                    owner[size_t(y) * side + x] = c;
                }
            }
        }
        EXPECT_EQ(height, lowestBottom) << "the texture ends where the lowest glyph does";
        // Outside every glyph the texture is transparent black; the glyphs have ink.
        ASSERT_EQ(font.m_pendingPixels.size(), size_t(side) * height * 4);
        int inked = 0;
        for (size_t i = 0; i < owner.size(); ++i) {
            const uint8_t* p = &font.m_pendingPixels[i * 4];
            if (owner[i] < 0) {
                ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "texel " << i;
            } else {
                inked += p[3] > 0;
                // Premultiplied: no colour brighter than its coverage.
                ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]);
            }
        }
        EXPECT_GT(inked, 100);
        // The side is the least that the doubling reaches: half of it does not hold the glyphs.
        std::vector<Glyph> again = font.m_glyphs;
        EXPECT_EQ(FontFace::packGlyphs(again, side / 2), 0);
        EXPECT_EQ(FontFace::packGlyphs(again, 1 << 20), side);
        for (int c = 0; c < 340; ++c) EXPECT_EQ(again[c].texX, font.m_glyphs[c].texX);  // deterministic
    }
}

TEST_F(FontFaceTest, ShelfPackingDoublesAndStartsOverAsNeeded) {
    auto glyphs = [](std::initializer_list<std::pair<int, int>> sizes) {
        std::vector<Glyph> out;
        for (auto s : sizes) {
            Glyph g;
            g.present = true;
            g.width = float(s.first);
            g.height = float(s.second);
            out.push_back(g);
        }
        return out;
    };
    struct Case {
        std::vector<Glyph> glyphs;
        int side;
        std::vector<std::pair<int, int>> places;
    };
    const Case cases[] = {
        {glyphs({{1, 1}}), 1, {{0, 0}}},
        {glyphs({{2, 2}, {2, 2}}), 4, {{0, 0}, {2, 0}}},
        {glyphs({{3, 1}, {3, 1}}), 4, {{0, 0}, {0, 1}}},                  // second shelf
        {glyphs({{1, 3}, {5, 1}}), 8, {{0, 0}, {1, 0}}},                  // wider than the texture: doubles again
        {glyphs({{0, 0}, {0, 5}, {2, 2}}), 8, {{0, 0}, {0, 0}, {0, 0}}},  // empty images take no room
        {glyphs({{2, 1}, {2, 1}, {2, 1}, {2, 3}}), 4, {{0, 0}, {2, 0}, {0, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<Glyph> g = c.glyphs;
        ASSERT_EQ(FontFace::packGlyphs(g, 1024), c.side);
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(g[i].texX, float(c.places[i].first)) << i;
            EXPECT_EQ(g[i].texY, float(c.places[i].second)) << i;
        }
    }
    std::vector<Glyph> tooWide = glyphs({{20, 1}});
    EXPECT_EQ(FontFace::packGlyphs(tooWide, 16), 0);
    Glyph absent;
    absent.width = 100;
    std::vector<Glyph> none{absent};
    EXPECT_EQ(FontFace::packGlyphs(none, 16), 1);
}

TEST_F(FontFaceTest, OutlinesWidenTheAdvanceAndTheImage) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    Font plain, outlined;
    ASSERT_TRUE(face->rasterize(plain, coloured(Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 0)));
    ASSERT_TRUE(face->rasterize(outlined, coloured(Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 1.5f)));
    for (uint32_t c : {uint32_t('A'), uint32_t('g'), uint32_t(0xE9), uint32_t(339)}) {
        EXPECT_EQ(outlined.m_glyphs[c].advance, plain.m_glyphs[c].advance + 2) << c;  // ceil(1.5)
        EXPECT_GT(outlined.m_glyphs[c].width, plain.m_glyphs[c].width) << c;
    }
    // The outline is black under a white fill: dark texels with full coverage exist only with an outline.
    auto darkOpaque = [](const Font& f) {
        int n = 0;
        for (size_t i = 0; i < f.m_pendingPixels.size(); i += 4) {
            n += f.m_pendingPixels[i + 3] == 255 && f.m_pendingPixels[i] < 64;
        }
        return n;
    };
    EXPECT_EQ(darkOpaque(plain), 0);
    EXPECT_GT(darkOpaque(outlined), 100);
}

TEST_F(FontFaceTest, ColourBytesKeepTheLowEightBits) {
    EXPECT_EQ(FontFace::colorByte(1.0f), 255);
    EXPECT_EQ(FontFace::colorByte(0.5f), 127);
    EXPECT_EQ(FontFace::colorByte(1.2f), 50);
    EXPECT_EQ(FontFace::colorByte(std::nanf("")), 0);
    EXPECT_EQ(FontFace::colorByte(1e30f), 0);
}

TEST_F(FontFaceTest, TheRasterSizeFollowsThePixelScaleAndReloadKeepsTheFont) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    // A 1280-pixel game area: 0.6666667 is a hair above 2/3, so size 12 rasterises at 9, not 8.
    setPixelScale(1280.0f / 1920.0f);
    Font scaled12;
    ASSERT_TRUE(face->rasterize(scaled12, key(12)));
    setPixelScale(1.0f);
    Font nine, eight;
    ASSERT_TRUE(face->rasterize(nine, key(9)));
    ASSERT_TRUE(face->rasterize(eight, key(8)));
    EXPECT_EQ(scaled12.m_lineHeight, nine.m_lineHeight);
    EXPECT_EQ(scaled12.m_glyphs['W'].advance, nine.m_glyphs['W'].advance);
    EXPECT_NE(nine.m_glyphs['W'].advance, eight.m_glyphs['W'].advance);

    // Every font of the face is made again in place at the new scale.
    StrongPtr<Font> shared = face->getFont(key(16));
    ASSERT_TRUE(shared);
    const float before = shared->m_glyphs['W'].advance;
    setPixelScale(2.0f);
    EXPECT_EQ(face->getFont(key(16)), shared);
    EXPECT_GT(shared->m_glyphs['W'].advance, 1.8f * before);
    EXPECT_FALSE(shared->m_pendingPixels.empty());
}

// A font that data asks for waits for its first draw or measure (a resize
// before then leaves it waiting), and then holds exactly what rasterising its
// key at the scale of that use makes.
TEST_F(FontFaceTest, AFontForLaterIsRasterisedAtItsFirstUseAtThatScale) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    struct Case {
        const char* use;
        int size;  // a size no other test asks for: the fonts outlive a test
        std::function<void(Font&)> firstUse;
    };
    const Case cases[] = {
        {"glyph", 41, [](Font& f) { f.glyph('A'); }},
        {"measure", 43, [](Font& f) { f.measure("A", true); }},
        {"texture", 47, [](Font& f) { f.texture(); }},
        {"getFont", 53, [face](Font&) { face->getFont(key(53)); }},
    };
    for (const Case& c : cases) {
        StrongPtr<Font> later = face->fontOnFirstUse(key(c.size));
        ASSERT_TRUE(later) << c.use;
        EXPECT_EQ(face->fontOnFirstUse(key(c.size)), later) << c.use;  // one font per key
        EXPECT_TRUE(later->m_waitingForFirstUse) << c.use;
        EXPECT_EQ(later->m_textureSize, 0) << c.use;
        setPixelScale(2.0f);
        EXPECT_TRUE(later->m_waitingForFirstUse) << c.use;

        c.firstUse(*later);
        EXPECT_FALSE(later->m_waitingForFirstUse) << c.use;
        Font fresh;
        ASSERT_TRUE(face->rasterize(fresh, key(c.size))) << c.use;
        EXPECT_EQ(later->m_textureSize, fresh.m_textureSize) << c.use;
        EXPECT_EQ(later->m_lineHeight, fresh.m_lineHeight) << c.use;
        EXPECT_EQ(later->m_ascender, fresh.m_ascender) << c.use;
        // With a GL context (left by an earlier test) `texture` hands the pixels to GL.
        if (later->m_texture == 0) {
            EXPECT_TRUE(later->m_pendingPixels == fresh.m_pendingPixels) << c.use;
        }
        ASSERT_EQ(later->m_glyphs.size(), fresh.m_glyphs.size()) << c.use;
        for (size_t g = 0; g < fresh.m_glyphs.size(); ++g) {
            const Glyph& a = later->m_glyphs[g];
            const Glyph& b = fresh.m_glyphs[g];
            EXPECT_TRUE(a.present == b.present && a.texX == b.texX && a.texY == b.texY && a.width == b.width &&
                        a.height == b.height && a.xOffset == b.xOffset && a.yOffset == b.yOffset &&
                        a.advance == b.advance)
                << c.use << " glyph " << g;
        }
        EXPECT_EQ(face->getFont(key(c.size)), later) << c.use;
        setPixelScale(1.0f);
    }
}

TEST_F(FontFaceTest, FacesThatCannotBeLoadedGiveNoFontAndALogLine) {
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"/fonts/NoSuchFont.ttf", "no font file"},
        {"/badFonts/garbage.ttf", "not a font file"},
        {"/badFonts/empty.ttf", "empty"},
        {"fonts/DejaVuSans.ttf", "refused"},            // would open "assetsfonts/..."
        {"/fonts/../fonts/DejaVuSans.ttf", "refused"},  // leaves its folder
        {"/", "refused"},
        {"", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log("error");
        EXPECT_EQ(FontFace::find(c.name), nullptr);
        EXPECT_EQ(FontFace::findFont(c.name, 12, true, false, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0), nullptr);
        EXPECT_TRUE(log.saw(c.logged));
    }
}

// A face file past 4 GiB is refused whole: a size cut to 32 bits would read
// only its first bytes (here a whole good font) and take them for the file.
TEST_F(FontFaceTest, AFaceFilePast4GiBIsRefusedNotReadInPart) {
    ScratchFolder folder;
    std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::stringstream bytes;
    bytes << font.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    folder.write("huge.ttf", bytes.str());
    folder.growSparse("huge.ttf", int64_t(1) << 32);
    fs::mount("/assets/hugeFonts", new fs::MountImplFopen(folder.path()));
    LogCapture log("error");
    EXPECT_EQ(FontFace::find("/hugeFonts/huge.ttf"), nullptr);
    EXPECT_TRUE(log.saw("more than a file of ours can be"));
    fs::mount("/assets/hugeFonts", nullptr);
}

TEST_F(FontFaceTest, StylesThatCannotBeRasterisedFailWithALogLine) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    FontKey zero = key(0), huge = key(5000);
    FontKey negativeOutline = coloured(Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), -2);
    FontKey nanOutline = coloured(Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), std::nanf(""));
    for (const FontKey& k : {zero, huge, negativeOutline, nanOutline}) {
        LogCapture log("error");
        EXPECT_EQ(face->getFont(k), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        Font font;
        EXPECT_FALSE(face->rasterize(font, k));
        EXPECT_EQ(font.glyph('A'), nullptr);  // an empty font: draws nothing
        EXPECT_EQ(font.measure("AB", true), Vec2(0, 0));
    }
}

}  // namespace
