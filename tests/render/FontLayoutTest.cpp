// Text layout read back from the batch as glyphs: alignment, line breaks,
// wrapping, clamping, colour markup, multi-byte and malformed UTF-8, and the
// measuring that alignment and the spooling text's wrap rely on.

#include "FontTestSupport.h"
#include "LogCapture.h"
#include "RenderTestSupport.h"

#include "render/Font.h"
#include "render/FontFace.h"
#include "render/RenderManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FontLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(640, 360));
        mountTestFonts();
        setPixelScale(1.0f);
        m_font = FontFace::findFont(kSans, 20, true, false, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0);
        ASSERT_TRUE(m_font);
    }
    float advance(char c) const { return m_font->m_glyphs[uint8_t(c)].advance; }
    std::vector<std::string> lines(const std::string& text, const TextClip& clip = TextClip::unbounded()) {
        return drawnLines(*m_font, layOut(*m_font, text, clip));
    }
    static TextClip wrapAt(float width) {
        TextClip clip = TextClip::unbounded();
        clip.min.x() = 0;
        clip.max.x() = width;
        return clip;
    }

    Font* m_font = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(FontLayoutTest, BreaksWrapsAndSkipsAsATable) {
    auto upTo = [this](const char* text) { return m_font->measure(text, true).x(); };
    struct Case {
        std::string text;
        float wrap;  // 0: no wrap
        Lines lines;
    };
    const Case cases[] = {
        {"AB", 0, {"AB"}},
        {"A\nB", 0, {"A", "B"}},
        {"A\\nB", 0, {"A", "B"}},
        {"A\\n", 0, {"A\\n"}},  // the escape's last byte is never examined
        {"   A  B", 0, {"A  B"}},
        {"A\n  B", 0, {"A", "B"}},                                    // leading spaces of a line
        {"aaa bbb ccc", upTo("aaa bbb c") - 1, {"aaa bbb ", "ccc"}},  // the space's quad stays
        {"aaa aaa aaa", upTo("aaa a") - 1, {"aaa ", "aaa ", "aaa"}},
        {"aaaaaaaaaa", upTo("aaa"), {"aaaaaaaaaa"}},                       // wider than a line: overflows
        {"ab aaaaaaaaaa cd", upTo("aaaa"), {"ab ", "aaaaaaaaaa ", "cd"}},  // on a line of its own
        {"ab\naaaaaaaaaa", upTo("aaaa"), {"ab", "aaaaaaaaaa"}},            // no space on the line after a break
        {"ab\\naaaaaaaaaa x", upTo("aaaa"), {"ab", "aaaaaaaaaa ", "x"}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines(c.text, c.wrap > 0 ? wrapAt(c.wrap) : TextClip::unbounded()), c.lines) << c.text;
    }
}

TEST_F(FontLayoutTest, LinesFollowEachOtherByTheLineHeight) {
    const std::vector<DrawnGlyph> drawn = layOut(*m_font, "A\nA\\nA");
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[1].min.y() - drawn[0].min.y(), m_font->m_lineHeight);
    EXPECT_FLOAT_EQ(drawn[2].min.y() - drawn[1].min.y(), m_font->m_lineHeight);
    EXPECT_FLOAT_EQ(drawn[2].min.x(), drawn[0].min.x());
}

TEST_F(FontLayoutTest, AlignmentPlacesTheInkAroundTheOrigin) {
    const std::string text = "Tarnwing";
    const float width = m_font->measure(text, false).x();
    struct Case {
        int xAlign, yAlign;
        float penX, penY;
    };
    const Case cases[] = {
        {-1, -1, 0, 0},
        {0, -1, float(-(int(width) / 2)), 0},
        {1, -1, float(-int(width)), 0},
        {-1, 0, 0, float(-(int(m_font->m_lineHeight) / 2))},
        {-1, 1, 0, float(-m_font->m_ascender)},
        {7, 7, 0, 0},
    };
    const Glyph& t = m_font->m_glyphs['T'];
    for (const Case& c : cases) {
        const std::vector<DrawnGlyph> drawn = layOut(*m_font, text, TextClip::unbounded(), c.xAlign, c.yAlign);
        ASSERT_EQ(drawn.size(), text.size());
        EXPECT_FLOAT_EQ(drawn[0].min.x(), c.penX + t.xOffset) << c.xAlign;
        EXPECT_FLOAT_EQ(drawn[0].min.y(), c.penY + t.yOffset) << c.yAlign;
    }
    // A multi-line text centres its first line only.
    const std::vector<DrawnGlyph> three = layOut(*m_font, "T\nT\nT", TextClip::unbounded(), -1, 0);
    EXPECT_FLOAT_EQ(three[0].min.y(), float(-(int(m_font->m_lineHeight) / 2)) + t.yOffset);
}

TEST_F(FontLayoutTest, MarkupColoursItsWordAndIsNotDrawn) {
    const std::string text = "a {xxff8000)or ng} b";
    const std::vector<DrawnGlyph> drawn = layOut(*m_font, text, TextClip::unbounded(), -1, -1, Vec4(0.5f, 0.5f, 1, 1));
    std::string shown;
    for (const DrawnGlyph& g : drawn) shown += char(g.code);
    EXPECT_EQ(shown, "a or ng b");
    for (const DrawnGlyph& g : drawn) {
        const bool marked = g.code == 'o' || g.code == 'r' || g.code == 'n' || g.code == 'g' ||
                            (&g - drawn.data() == 4);  // the space inside the markup
        const std::vector<int> want =
            marked ? std::vector<int>{255, 128, 0, 255} : std::vector<int>{127, 127, 255, 255};
        EXPECT_EQ(std::vector<int>(g.color, g.color + 4), want) << char(g.code);
    }
    // The markup has no width, so alignment places the words alone.
    EXPECT_FLOAT_EQ(m_font->measure(text, false).x(), m_font->measure("a or ng b", false).x());

    // A wrap inside the markup keeps its colour on the next line, and the markup is read once.
    const std::vector<DrawnGlyph> wrapped = layOut(*m_font, "aa {xxff8000)bbbb cccc}", wrapAt(5 * advance('b')));
    std::string wrappedText;
    for (const DrawnGlyph& g : wrapped) wrappedText += char(g.code);
    EXPECT_EQ(wrappedText, "aa bbbb cccc");
    EXPECT_EQ(drawnLines(*m_font, wrapped), (Lines{"aa ", "bbbb ", "cccc"}));
    for (const DrawnGlyph& g : wrapped) {
        if (g.code == 'b' || g.code == 'c') {
            EXPECT_EQ(g.color[1], 128);
        }
    }
}

TEST_F(FontLayoutTest, MarkupCutOffByTheEndReadsNothingBeyondIt) {
    // The colour digits would lie past the end: they count as 0.
    for (const char* text : {"{", "{a", "{ab)", "{abff)x", "{ab12345)x}"}) {
        const std::vector<DrawnGlyph> drawn = layOut(*m_font, text);
        for (const DrawnGlyph& g : drawn) EXPECT_EQ(g.code, uint32_t('x')) << text;
    }
    const std::vector<DrawnGlyph> partial = layOut(*m_font, std::string("{abff)x"));
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(std::vector<int>(partial[0].color, partial[0].color + 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(FontLayoutTest, MultiByteAndMalformedTextDrawsWhatItCan) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
        {"\xC5\x92uvre \xC5\x93il", {338, 'u', 'v', 'r', 'e', ' ', 339, 'i', 'l'}},
        {"\xC3"
         "A",
         {'?', 'A'}},                     // malformed: a replacement, and the next letter survives
        {"ab\xE2\x82", {'a', 'b', '?'}},  // cut off at the end
        {"\xFF", {'?'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> codes;
        for (const DrawnGlyph& g : layOut(*m_font, c.text)) codes.push_back(g.code);
        EXPECT_EQ(codes, c.codes) << c.text;
    }
    // Code points outside the glyph set are logged and skipped.
    LogCapture log("font");
    const std::vector<DrawnGlyph> drawn = layOut(*m_font,
                                                 "a\xE1\xBA\x9E"
                                                 "b\xC4\x80");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"missing glyph 1e9e 154", "missing glyph 100 154"}));
}

TEST_F(FontLayoutTest, TheClipBoxClampsCornersAndKeepsTexelsOnePerPixel) {
    TextClip clip = wrapAt(1000);
    clip.min.y() = 5;
    const std::vector<DrawnGlyph> drawn = layOut(*m_font, "Hg", clip, 1);  // right-aligned: piles up at x = 0
    ASSERT_EQ(drawn.size(), 2u);
    for (const DrawnGlyph& g : drawn) {
        EXPECT_GE(g.min.x(), 0);
        EXPECT_GE(g.min.y(), 5);
    }
    EXPECT_EQ(drawn[0].code, uint32_t('H'));  // cut on the left and top, still from its own corner texel
}

TEST_F(FontLayoutTest, MarkupHasNoWidthWhereverTheMeasuredPieceStarts) {
    struct Case {
        const char* text;
        TextMarkup from;
        const char* drawn;  // what layout draws of it
        TextMarkup after;
    };
    const Case cases[] = {
        {"{xxff8000)cannon}", TextMarkup::Outside, "cannon", TextMarkup::Outside},
        {"a {xxff8000)or ng} b", TextMarkup::Outside, "a or ng b", TextMarkup::Outside},
        {"{xxff8000)or", TextMarkup::Outside, "or", TextMarkup::Coloured},  // a coloured part spanning words
        {"ng}", TextMarkup::Coloured, "ng", TextMarkup::Outside},
        {"ng}", TextMarkup::Outside, "ng}", TextMarkup::Outside},
        {"{xx", TextMarkup::Outside, "", TextMarkup::BeforeColour},
        {"ff8000)ab", TextMarkup::BeforeColour, "ab", TextMarkup::Coloured},
        {"{ab12345)x}", TextMarkup::Outside, "x", TextMarkup::Outside},
    };
    for (const Case& c : cases) {
        for (bool advance : {false, true}) {
            TextMarkup state = c.from;
            EXPECT_FLOAT_EQ(m_font->measure(c.text, advance, &state).x(), m_font->measure(c.drawn, advance).x())
                << c.text << (advance ? " with advance" : "");
            EXPECT_EQ(state, c.after) << c.text;
        }
    }
}

TEST_F(FontLayoutTest, ATextLongerThanABatchGoesOnInTheNext) {
    // One quad per byte: 20,000 take two batches of at most 65,536 vertices.
    const int length = 20000;
    const std::string text(size_t(length), 'a');
    RenderManager& rm = *g_renderManager;
    rm.flush();
    rm.m_polys = 0;
    const std::vector<DrawnGlyph> last = layOut(*m_font, text);
    EXPECT_EQ(rm.m_polys, 2 * length);
    // The batch left open holds the tail, placed where the pen had got to.
    const int inFirst = RenderManager::kMaxVertices / 4;
    ASSERT_EQ(last.size(), size_t(length - inFirst));
    const Glyph& a = m_font->m_glyphs['a'];
    EXPECT_FLOAT_EQ(last[0].min.x(), float(inFirst) * a.advance + a.xOffset);
    EXPECT_FLOAT_EQ(last.back().min.x(), float(length - 1) * a.advance + a.xOffset);
}

TEST_F(FontLayoutTest, MeasuringCountsInkOrAdvance) {
    EXPECT_EQ(m_font->measure("", true), Vec2(0, m_font->m_lineHeight));
    const Glyph& a = m_font->m_glyphs['a'];
    const float space = advance(' ');
    EXPECT_FLOAT_EQ(m_font->measure("a", false).x(), a.xOffset + a.width);
    EXPECT_FLOAT_EQ(m_font->measure("a", true).x(), std::max(a.xOffset + a.width, a.advance));
    // Spaces count with their position: up to where the second starts, or past its advance.
    EXPECT_FLOAT_EQ(m_font->measure("a  ", false).x(), a.advance + space);
    EXPECT_FLOAT_EQ(m_font->measure("a  ", true).x(), a.advance + 2 * space);
    // Design units: the same text at twice the pixel scale measures the same, give or take hinting.
    const float at1 = m_font->measure("Tarnwing", true).x();
    setPixelScale(2.0f);
    EXPECT_NEAR(m_font->measure("Tarnwing", true).x(), at1, at1 * 0.05f);
    setPixelScale(1.0f);
}

}  // namespace
