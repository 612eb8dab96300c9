// The text renderer: its font XML and which fonts templates share, writing a
// template back, key expansion, and what its draw callback lays out.

#include "FontTestSupport.h"
#include "LogCapture.h"
#include "RenderTestSupport.h"
#include "object/ErrorCapture.h"

#include "object/Env.h"
#include "object/EnvDir.h"
#include "render/CoTextRender.h"
#include "render/FontFace.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

StrongPtr<CoTempl> templateOf(const std::string& xml) {
    TiXmlDocument doc("test.xml");
    doc.Parse(xml.c_str());
    return CoTextRender::MyDef::instance()->createTemplate(doc.RootElement());
}

// Null covers two cases: the template has no "font" value, or the value is a null font. The
// template is released on return while callers go on comparing and measuring the font, so a font
// has to outlive the template that named it.
Font* fontOf(const std::string& fontXml) {
    StrongPtr<CoTempl> t = templateOf("<textRender><font>" + fontXml + "</font></textRender>");
    Font* const* font = t->get<Font*>("font");
    return font ? *font : nullptr;
}

std::string face(const char* name = kSans) { return std::string("<face>") + name + "</face>"; }

// Lets a test build a text renderer from XML on a started object and read back the quads it draws.
// SetUp() opens the GL window and mounts the fonts before a template or a draw call needs them.
class CoTextRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGlWindow(640, 360));
        mountTestFonts();
        setPixelScale(1.0f);
    }
    // The objects are killed while m_env still exists, since they were given its root directory.
    void TearDown() override {
        for (auto& o : m_objects) o->kill();
    }

    /// A started object at pos with a text renderer made from the XML.
    CoTextRender* textObject(const std::string& xml, const Mat3& transform = Mat3::translation(Vec2(100, 50))) {
        StrongPtr<GameObject> o = makeLayered(nullptr, 0);
        o->co<CoPlacement>()->setTransform(transform);
        // Set before start(), so that the object already has its place in the environment when its
        // components start.
        o->m_envDir = m_env->m_rootDir.get();
        StrongPtr<Component> c = templateOf(xml)->instantiate(nullptr);
        o->setComponent(CoTextRender::typeName(), c.get());
        o->start();
        // This reference keeps the object, and the component set on it, alive after the return.
        // The caller's bare pointer is good until TearDown().
        m_objects.push_back(o);
        return static_cast<CoTextRender*>(c.get());
    }

    /// Corners (top-left, bottom-right) of every quad the component draws, in design units.
    std::vector<std::pair<Vec2, Vec2>> drawQuads(CoTextRender& text) {
        RenderManager& rm = *g_renderManager;
        // Sends off what was batched earlier, so that the buffers read below hold this component's
        // quads alone.
        rm.flush();
        // With identity matrices no earlier camera or transform is mixed into the corners. Both
        // are set on the shared manager and are not put back.
        rm.m_projection = Mat4::identity();
        rm.m_matrixStack.assign(1, Mat4::identity());
        text.draw();
        std::vector<std::pair<Vec2, Vec2>> quads;
        // Drawing nothing is a normal result, as for an empty text or a missing font. It gives an
        // empty list without reading the buffers.
        if (rm.numCommands() > 0) {
            const MainVertex* v = rm.vbo()->vertices();
            const auto& idx = rm.indices()->m_indices;
            // Six indices make the two triangles of a quad; the first points to its top-left
            // vertex and the third to its bottom-right. Written as q + 5 < size, the test cannot
            // wrap round on an empty list as size - 5 would.
            for (size_t q = 0; q + 5 < idx.size(); q += 6) {
                quads.emplace_back(Vec2(v[idx[q]].x, v[idx[q]].y), Vec2(v[idx[q + 2]].x, v[idx[q + 2]].y));
            }
        }
        // The corners are copied out before this flush, which leaves the batch empty for the next
        // draw.
        rm.flush();
        return quads;
    }

    // Declared before m_objects, so that the objects are released first when the fixture is
    // destroyed.
    StrongPtr<Env> m_env{new Env};
    std::vector<StrongPtr<GameObject>> m_objects;
};

// Fonts are compared by pointer: the same style has to give the very same Font, not just one that
// looks alike.
TEST_F(CoTextRenderTest, FontElementsWithTheSameStyleShareOneFont) {
    Font* plain = fontOf(face() + "<size>18</size>");
    ASSERT_TRUE(plain);
    // The colours count only when the fourth argument is true. White here and Vec4() further down
    // both find the plain font, so lookups of plain fonts can leave them at zero.
    EXPECT_EQ(plain, FontFace::findFont(kSans, 18, true, false, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0));
    EXPECT_EQ(fontOf(face() + "<size>18</size><antialiased>true</antialiased>"), plain);
    // An empty element counts as absent and keeps the default, true.
    EXPECT_EQ(fontOf(face() + "<size>18</size><antialiased></antialiased>"), plain);
    EXPECT_EQ(fontOf(face() + "<size>18</size><antialiased>no</antialiased>"),
              FontFace::findFont(kSans, 18, false, false, Vec4(), Vec4(), 0));
    // An outline needs both its colour and its width.
    EXPECT_EQ(fontOf(face() + "<size>18</size><outlineColor>0, 0, 0, 1</outlineColor>"), plain);
    EXPECT_EQ(fontOf(face() + "<size>18</size><outlineSize>2</outlineSize>"), plain);
    Font* outlined =
        fontOf(face() + "<size>18</size><outlineColor>0, 0, 0, 1</outlineColor><outlineSize>2</outlineSize>");
    EXPECT_NE(outlined, plain);
    EXPECT_EQ(outlined, FontFace::findFont(kSans, 18, true, true, Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 2));
    // A colour makes it coloured; missing components read as 0.
    EXPECT_EQ(fontOf(face() + "<size>18</size><color>1, 0.5</color>"),
              FontFace::findFont(kSans, 18, true, true, Vec4(1, 0.5f, 0, 0), Vec4(1, 1, 1, 1), 0));
    EXPECT_EQ(fontOf(face()), FontFace::findFont(kSans, 12, true, false, Vec4(), Vec4(), 0));  // defaults
}

// Reading a template only names the font: it is rasterised when first drawn
// or measured, so a start-up reading many templates rasterises none.
TEST_F(CoTextRenderTest, ReadingAFontLeavesItsRasterForItsFirstUse) {
    // Fonts are shared, so one of a common size may already have been rasterised by another test.
    // Size 37 in green appears nowhere else here, so this font is still waiting.
    Font* font = fontOf(face() + "<size>37</size><color>0, 1, 0, 1</color>");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->m_waitingForFirstUse);
    EXPECT_EQ(font->m_pageSide, 0);
    EXPECT_GT(font->measure("Tarn", true).x(), 0.0f);
    EXPECT_FALSE(font->m_waitingForFirstUse);
    EXPECT_GT(font->m_pageSide, 0);
}

// A bad value costs only itself: it falls back to its default and the font keeps its other
// settings. A face that fails leaves no font at all, as there is no fallback face.
TEST_F(CoTextRenderTest, BadFontElementsAreReportedAndFallBack) {
    Font* twelve = FontFace::findFont(kSans, 12, true, false, Vec4(), Vec4(), 0);
    struct Case {
        std::string xml;
        Font* font;
        const char* logged;
    };
    // 4294967308 is 2^32 + 12 and -4294967284 is 12 - 2^32, so a read cut to 32 bits would give 12
    // for both. That is also the fallback size, so the font pointer cannot tell the two apart;
    // only the logged message can.
    const Case cases[] = {
        {face() + "<size>0</size>", twelve, "test.xml line 1: font size \"0\" is not a size from 1 to 300; using 12"},
        {face() + "<size>100000</size>", twelve, "font size \"100000\""},
        {face() + "<size>big</size>", twelve, "font size \"big\""},
        // Read whole: a number past int's range is not its low 32 bits (12
        // here), and one with more after it is no size.
        {face() + "<size>4294967308</size>", twelve,
         "test.xml line 1: font size \"4294967308\" is not a size from 1 to 300; using 12"},
        {face() + "<size>-4294967284</size>", twelve, "font size \"-4294967284\""},
        {face() + "<size>99999999999999999999</size>", twelve, "font size \"99999999999999999999\""},
        {face() + "<size>18px</size>", twelve, "font size \"18px\""},
        {face() + "<size>18.5</size>", twelve, "font size \"18.5\""},
        {face() + "<size>-5</size>", twelve, "font size \"-5\""},
        {face() + "<size>301</size>", twelve, "font size \"301\""},
        {face() + "<size>12</size><outlineColor>0,0,0,1</outlineColor><outlineSize>-1</outlineSize>",
         FontFace::findFont(kSans, 12, true, true, Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 0), "font outlineSize \"-1\""},
        // A number that is not finite keeps that value's default, and the font its other values.
        {face() + "<size>12</size><color>1, nan, 1, 1</color>",
         FontFace::findFont(kSans, 12, true, true, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0),
         "test.xml line 1: font color \"1, nan, 1, 1\" is not four finite numbers; using the default"},
        {face() + "<size>12</size><outlineColor>0, 0, inf, 1</outlineColor><outlineSize>2</outlineSize>",
         FontFace::findFont(kSans, 12, true, true, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 2), "font outlineColor"},
        {face() + "<size>12</size><outlineColor>0,0,0,1</outlineColor><outlineSize>nan</outlineSize>",
         FontFace::findFont(kSans, 12, true, true, Vec4(1, 1, 1, 1), Vec4(0, 0, 0, 1), 0), "font outlineSize \"nan\""},
        {face("/fonts/Missing.ttf"), nullptr, "could not be made"},
        {face("../fonts/DejaVuSans.ttf"), nullptr, "refused"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from an earlier one cannot satisfy the
        // check.
        LogCapture log("error");
        EXPECT_EQ(fontOf(c.xml), c.font) << c.xml;
        EXPECT_TRUE(log.saw(c.logged)) << c.xml;
    }
    // Sizes from 1 to 300, white space around them allowed, are taken without a word.
    for (const int size : {1, 18, 300}) {
        LogCapture log("error");
        EXPECT_EQ(fontOf(face() + "<size> " + std::to_string(size) + "\n</size>"),
                  FontFace::findFont(kSans, size, true, false, Vec4(), Vec4(), 0));
        EXPECT_EQ(log.lines(), std::vector<std::string>{}) << size;
    }
    // A missing face and an empty one count the same, and both give a null font.
    for (const char* noFace : {"<size>12</size>", "<face></face>"}) {
        ErrorCapture errors;
        EXPECT_EQ(fontOf(noFace), nullptr);
        EXPECT_EQ(errors.errors(), std::vector<std::string>{"Font needs a face"});
    }
}

TEST_F(CoTextRenderTest, AWrittenTemplateLeavesTheFontOut) {
    StrongPtr<CoTempl> t =
        templateOf("<textRender><text>hi</text><font>" + face() + "</font><xAlign>0</xAlign></textRender>");
    TiXmlElement out("textRender");
    // The element starts with a font child already in it, so writeXml() has to remove it; just not
    // adding one would fail.
    out.InsertEndChild(TiXmlElement("font"));
    t->writeXml(out);
    EXPECT_EQ(out.FirstChildElement("font"), nullptr);
    ASSERT_TRUE(out.FirstChildElement("text"));
    EXPECT_STREQ(out.FirstChildElement("text")->GetText(), "hi");
    EXPECT_TRUE(out.FirstChildElement("xAlign"));
}

// Each character of the expanded text gives one quad, so the counts check the expansion as well:
// "hello!" makes 6.
TEST_F(CoTextRenderTest, DrawsTheExpandedTextOnceSet) {
    CoTextRender* text = textObject("<textRender><text>$(fiz)!</text><font>" + face() + "</font></textRender>");
    EXPECT_EQ(drawQuads(*text).size(), 6u);
    EXPECT_EQ(text->expandedText(), "hello!");
    text->setText("$(fiz) $(nothing)x");
    // The space has a quad too: five letters, a space and the x make 7.
    EXPECT_EQ(drawQuads(*text).size(), 7u);  // "hello x": the unknown key expands to nothing
    text->setText("");
    EXPECT_TRUE(drawQuads(*text).empty());

    // Only a font: nothing to show.
    CoTextRender* bare = textObject("<textRender><font>" + face() + "</font></textRender>");
    EXPECT_TRUE(drawQuads(*bare).empty());
}

// The error comes while the object is made and started. It is checked before the draw, which then
// has to cope with having no font.
TEST_F(CoTextRenderTest, WithoutAFontItIsReportedAndDrawsNothing) {
    ErrorCapture errors;
    CoTextRender* text = textObject("<textRender><text>shown?</text></textRender>");
    EXPECT_EQ(errors.errors(), std::vector<std::string>{"CoTextRender needs a font"});
    EXPECT_TRUE(drawQuads(*text).empty());
}

// A font that was named but failed is handled more gently than one left out: the log gets an error
// line, but errors() stays empty.
TEST_F(CoTextRenderTest, AFontThatCouldNotBeMadeShowsNoTextAndStopsNothing) {
    for (const char* faceName : {"/fonts/Missing.ttf", "../fonts/DejaVuSans.ttf"}) {
        ErrorCapture errors;
        CoTextRender* text =
            textObject("<textRender><text>shown?</text><font>" + face(faceName) + "</font></textRender>");
        // gtest evaluates the streamed text only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(errors.errors().empty()) << faceName << ": " << errors.errors().front();
        EXPECT_TRUE(errors.saw("error", "its text is not shown")) << faceName;
        EXPECT_EQ(text->getFont(), nullptr) << faceName;
        EXPECT_TRUE(drawQuads(*text).empty()) << faceName;
    }
}

TEST_F(CoTextRenderTest, PositionOnlyDrawsUprightAndAWrapWidthClampsToItsBox) {
    const std::string xml = "<textRender><text>Ab</text><font>" + face() + "</font></textRender>";
    // Turned by one radian and doubled in size, but at the same position (100, 50). A renderer
    // that uses only the position must therefore give exactly the same corners as the upright one.
    const Mat3 turned = Mat3::translation(Vec2(100, 50)) * Mat3::rotation(1.0f) * Mat3::scale(Vec2(2, 2));
    const auto upright = drawQuads(*textObject(xml));
    const auto turnedUpright = drawQuads(*textObject(xml, turned));
    ASSERT_EQ(upright.size(), 2u);
    EXPECT_EQ(turnedUpright, upright);
    CoTextRender* full = textObject(xml, turned);
    full->m_posOnly = false;
    EXPECT_NE(drawQuads(*full), upright);

    // Centred with a wrap width: the left half piles up at x = 0 of the object.
    CoTextRender* boxed = textObject("<textRender><text>Abc</text><xAlign>0</xAlign><wrapWidth>500</wrapWidth><font>" +
                                     face() + "</font></textRender>");
    // The object stands at x = 100, so x = 0 of its box is 100 here. Without the clamp, centring
    // would put the first letters to the left of that.
    for (const auto& quad : drawQuads(*boxed)) EXPECT_GE(quad.first.x(), 100.0f);
}

}  // namespace
