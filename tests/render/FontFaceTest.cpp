// Faces and their rasterised fonts, without drawing: which keys share a font,
// the glyph table that rasterising measures, the images made as glyphs are
// first drawn and their atlas pages, the shelf packing,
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

TEST_F(FontFaceTest, GlyphsArePlacedWithoutOverlapInsideTheirPages) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    for (const FontKey& k : {key(12), key(30, false), coloured(Vec4(1, 1, 0, 1), Vec4(0, 0, 0, 1), 1.5f, 20)}) {
        SCOPED_TRACE(k.size);
        Font font;
        ASSERT_TRUE(face->rasterize(font, k));
        ASSERT_EQ(font.m_glyphs.size(), 340u);
        font.placeAllGlyphs();
        ASSERT_FALSE(font.m_pages.empty());
        std::vector<std::vector<int>> owner;
        for (const FontPage& page : font.m_pages) {
            EXPECT_EQ(page.side & (page.side - 1), 0) << "a power of two";
            // The first page half as wide and high as the rest.
            EXPECT_EQ(page.side, owner.empty() ? font.m_pageSide / 2 : font.m_pageSide);
            owner.emplace_back(size_t(page.side) * page.side, -1);
        }
        for (int c = 0; c < 340; ++c) {
            const Glyph& g = font.m_glyphs[c];
            EXPECT_EQ(g.present, c < 256 || c >= 338) << c;
            if (!g.present) continue;
            EXPECT_TRUE(g.placed) << c;
            if (g.width == 0 || g.height == 0) continue;
            ASSERT_LT(size_t(g.page), font.m_pages.size());
            const int side = font.m_pages[size_t(g.page)].side;
            // The cell, the image and its border of one texel, lies inside the page and overlaps no other.
            ASSERT_GE(g.texX, 1);
            ASSERT_GE(g.texY, 1);
            ASSERT_LE(g.texX + g.width + 1, side) << c;
            ASSERT_LE(g.texY + g.height + 1, side) << c;
            std::vector<int>& pageOwner = owner[size_t(g.page)];
            for (int y = int(g.texY) - 1; y < int(g.texY + g.height) + 1; ++y) {
                for (int x = int(g.texX) - 1; x < int(g.texX + g.width) + 1; ++x) {
                    ASSERT_EQ(pageOwner[size_t(y) * side + x], -1)
                        << "glyphs " << pageOwner[size_t(y) * side + x] << " and " << c;
                    pageOwner[size_t(y) * side + x] = c;
                }
            }
        }
        // Each cell handed to GL is the image in a transparent border; the images have ink.
        int inked = 0;
        for (const FontPage& page : font.m_pages) {
            for (const FontPage::PendingCell& cell : page.pending) {
                ASSERT_EQ(cell.rgba.size(), size_t(cell.width) * cell.height * 4);
                for (int y = 0; y < cell.height; ++y) {
                    for (int x = 0; x < cell.width; ++x) {
                        const uint8_t* p = &cell.rgba[(size_t(y) * cell.width + x) * 4];
                        if (x == 0 || y == 0 || x == cell.width - 1 || y == cell.height - 1) {
                            ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "border texel " << x << "," << y;
                        }
                        inked += p[3] > 0;
                        // Premultiplied: no colour brighter than its coverage.
                        ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]);
                    }
                }
            }
        }
        EXPECT_GT(inked, 100);
        // The first page's side is the least whose shelves hold the printable ASCII glyphs.
        auto asciiFits = [&font](int side) {
            FontPage page;
            page.side = side;
            int x = 0, y = 0;
            for (uint32_t c = 32; c < 127; ++c) {
                const Glyph& g = font.m_glyphs[c];
                if (g.width > 0 && g.height > 0 && !page.place(int(g.width) + 2, int(g.height) + 2, x, y)) return false;
            }
            return true;
        };
        EXPECT_TRUE(asciiFits(font.m_pageSide));
        EXPECT_FALSE(asciiFits(font.m_pageSide / 2));
        // The whole set packed at once fits the largest texture: the check that refuses a style up front.
        std::vector<Glyph> again = font.m_glyphs;
        const int side = FontFace::packGlyphs(again, 1 << 20);
        EXPECT_GT(side, 0);
        EXPECT_EQ(FontFace::packGlyphs(again, side / 2), 0);
    }
}

// Rasterising measures every glyph but makes no image: each is made when a
// text first draws it, and a glyph never drawn costs no pixels.
TEST_F(FontFaceTest, GlyphImagesAreMadeWhenFirstDrawnAndNeverBefore) {
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    Font font;
    ASSERT_TRUE(face->rasterize(font, coloured(Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 2, 36)));
    ASSERT_EQ(font.m_pages.size(), 1u);
    EXPECT_TRUE(font.m_pages[0].pending.empty());
    EXPECT_GT(font.m_lineHeight, 0);
    EXPECT_GT(font.measure("Whole", true).x(), 0);  // metrics without images
    for (const Glyph& g : font.m_glyphs) EXPECT_FALSE(g.placed);

    font.placeGlyphs("AbA b");
    EXPECT_EQ(font.m_pages[0].pending.size(), 2u);  // "A" and "b" once each; the space has no image
    for (uint32_t c = 0; c < 340; ++c) {
        EXPECT_EQ(font.m_glyphs[c].placed, c == 'A' || c == 'b' || c == ' ') << c;
    }
    // Placed glyphs are not made again.
    font.placeGlyphs("bA");
    EXPECT_EQ(font.m_pages[0].pending.size(), 2u);
}

// The measured boxes are those FreeType draws, for every glyph of the set:
// a glyph's metrics (and the line height, the tallest of them) are the same
// whether the glyph has been drawn or not.
TEST_F(FontFaceTest, MeasuredGlyphBoxesAreTheBoxesFreeTypeDraws) {
    const struct {
        const char* face;
        FontKey key;
    } cases[] = {
        {kSans, key(8)},
        {kSans, key(13, false)},
        {kSans, key(40, false)},
        {kSans, coloured(Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 1.5f, 17)},
        {"/fonts/DejaVuSans-Bold.ttf", coloured(Vec4(1, 0.85f, 0.4f, 1), Vec4(0.15f, 0.05f, 0, 1), 4, 80)},
        {"/fonts/DejaVuSans-Bold.ttf", key(121, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.size);
        FontFace* face = FontFace::find(c.face);
        ASSERT_TRUE(face);
        Font font;
        ASSERT_TRUE(face->rasterize(font, c.key));
        LogCapture log("font");
        font.placeAllGlyphs();
        EXPECT_FALSE(log.saw("other than the one measured"));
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

TEST_F(FontFaceTest, AnAtlasPageFillsShelfByShelfAndRefusesWhatItCannotHold) {
    struct Case {
        std::vector<std::pair<int, int>> cells;   // width, height
        std::vector<std::pair<int, int>> places;  // (-1, -1): refused
    };
    const Case cases[] = {
        {{{4, 2}, {4, 3}, {1, 1}}, {{0, 0}, {4, 0}, {0, 3}}},      // a full shelf: the next starts below its tallest
        {{{8, 8}}, {{0, 0}}},                                      // exactly the page
        {{{9, 1}, {1, 9}, {2, 2}}, {{-1, -1}, {-1, -1}, {0, 0}}},  // larger than the page
        {{{8, 5}, {8, 3}, {1, 1}}, {{0, 0}, {0, 5}, {-1, -1}}},    // full: a new page is needed
        {{{3, 6}, {6, 2}, {2, 2}}, {{0, 0}, {0, 6}, {6, 6}}},      // the last shelf: what fits below the first
        {{{3, 6}, {6, 3}}, {{0, 0}, {-1, -1}}},                    // too tall for the room below the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells.size());
        FontPage page;
        page.side = 8;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            int x = -1, y = -1;
            const bool placed = page.place(c.cells[i].first, c.cells[i].second, x, y);
            EXPECT_EQ(placed, c.places[i].first >= 0) << i;
            if (placed) {
                EXPECT_EQ(std::make_pair(x, y), c.places[i]) << i;
            }
        }
    }
    // A font whose page is full goes on with another, of the font's page side.
    FontFace* face = FontFace::find(kSans);
    ASSERT_TRUE(face);
    Font font;
    ASSERT_TRUE(face->rasterize(font, key(24)));
    font.placeGlyphs("Title");
    ASSERT_EQ(font.m_pages.size(), 1u);
    font.placeAllGlyphs();
    ASSERT_GT(font.m_pages.size(), 2u);
    EXPECT_EQ(font.m_pages.front().side, font.m_pageSide / 2);
    EXPECT_EQ(font.m_pages.back().side, font.m_pageSide);
    EXPECT_EQ(font.m_glyphs['T'].page, 0);  // drawn first
    EXPECT_EQ(font.m_glyphs[339].page, int(font.m_pages.size()) - 1);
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
    auto darkOpaque = [](Font& f) {
        f.placeAllGlyphs();
        int n = 0;
        for (const FontPage& page : f.m_pages) {
            for (const FontPage::PendingCell& cell : page.pending) {
                for (size_t i = 0; i < cell.rgba.size(); i += 4) n += cell.rgba[i + 3] == 255 && cell.rgba[i] < 64;
            }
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
    EXPECT_FALSE(shared->m_glyphs['W'].placed);  // the image is made again at the next draw
    shared->placeGlyphs("W");
    ASSERT_EQ(shared->m_pages.size(), 1u);
    ASSERT_EQ(shared->m_pages[0].pending.size(), 1u);
    EXPECT_EQ(shared->m_pages[0].pending[0].width, int(shared->m_glyphs['W'].width) + 2);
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
        size_t placed = 0;  // the one glyph the use draws, if any
    };
    const Case cases[] = {
        {"glyph", 41, [](Font& f) { f.glyph('A'); }},
        {"measure", 43, [](Font& f) { f.measure("A", true); }},
        {"texture", 47, [](Font& f) { f.texture(); }},
        {"placeGlyphs", 59, [](Font& f) { f.placeGlyphs("A"); }, 'A'},
        {"getFont", 53, [face](Font&) { face->getFont(key(53)); }},
    };
    for (const Case& c : cases) {
        StrongPtr<Font> later = face->fontOnFirstUse(key(c.size));
        ASSERT_TRUE(later) << c.use;
        EXPECT_EQ(face->fontOnFirstUse(key(c.size)), later) << c.use;  // one font per key
        EXPECT_TRUE(later->m_waitingForFirstUse) << c.use;
        EXPECT_EQ(later->m_pageSide, 0) << c.use;
        setPixelScale(2.0f);
        EXPECT_TRUE(later->m_waitingForFirstUse) << c.use;

        c.firstUse(*later);
        EXPECT_FALSE(later->m_waitingForFirstUse) << c.use;
        Font fresh;
        ASSERT_TRUE(face->rasterize(fresh, key(c.size))) << c.use;
        EXPECT_EQ(later->m_pageSide, fresh.m_pageSide) << c.use;
        EXPECT_EQ(later->m_lineHeight, fresh.m_lineHeight) << c.use;
        EXPECT_EQ(later->m_ascender, fresh.m_ascender) << c.use;
        ASSERT_EQ(later->m_glyphs.size(), fresh.m_glyphs.size()) << c.use;
        for (size_t g = 0; g < fresh.m_glyphs.size(); ++g) {
            const Glyph& a = later->m_glyphs[g];
            const Glyph& b = fresh.m_glyphs[g];
            EXPECT_TRUE(a.present == b.present && a.placed == (c.placed != 0 && c.placed == g) && a.width == b.width &&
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
