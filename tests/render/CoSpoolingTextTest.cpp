// The spooling text: its word wrap between the two markers, and the prefix it
// reveals step by step.

#include "FontTestSupport.h"
#include "LogCapture.h"
#include "RenderTestSupport.h"

#include "object/Env.h"
#include "object/EnvDir.h"
#include "render/CoSpoolingText.h"
#include "render/CoTextRender.h"
#include "render/FontFace.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// Builds a box whose children are the two markers and the text line. Markers usually come before
// spooler(), which starts the box and wraps a text given in the template at that moment; a text
// given later is wrapped by setText.
class CoSpoolingTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        mountTestFonts();
        setPixelScale(1.0f);
        m_font = FontFace::findFont(kSans, 20, true, false, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0);
        ASSERT_TRUE(m_font);
        m_box = makeLayered(nullptr, 0);
        m_box->m_envDir = m_env->m_rootDir.get();
    }
    void TearDown() override { m_box->kill(); }

    /// A marker under the box at that x.
    void marker(const char* name, float x) {
        StrongPtr<GameObject> o = makeLayered(m_box.get(), 0, Vec2(x, 30), name);
        o->co<CoPlacement>()->m_childOffset = Mat3::translation(Vec2(x, 30));  // where the start places it
        o->m_envDir = m_env->m_rootDir.get();
    }
    /// A started text box under the box; `spoolXml` holds the spooling text's properties.
    CoSpoolingText* spooler(const std::string& spoolXml = "", bool withTextRender = true) {
        StrongPtr<GameObject> o = makeLayered(m_box.get(), 0, Vec2(0, 0), "line");
        o->m_envDir = m_env->m_rootDir.get();
        if (withTextRender) {
            m_text = new CoTextRender();
            m_text->setFont(m_font);
            o->setComponent(CoTextRender::typeName(), m_text.get());
        }
        TiXmlDocument doc;
        // The properties go in as raw XML, so the component is made through its template as it
        // would be from data.
        doc.Parse(("<spoolingText>" + spoolXml + "</spoolingText>").c_str());
        StrongPtr<Component> c =
            CoSpoolingText::MyDef::instance()->createTemplate(doc.RootElement())->instantiate(nullptr);
        o->setComponent(CoSpoolingText::typeName(), c.get());
        m_box->start();
        return static_cast<CoSpoolingText*>(c.get());
    }
    float width(const char* text, bool advance) const { return m_font->measure(text, advance).x(); }

    StrongPtr<Env> m_env{new Env};
    StrongPtr<GameObject> m_box;
    Font* m_font = nullptr;
    StrongPtr<CoTextRender> m_text;
};

TEST_F(CoSpoolingTextTest, RevealsOneMoreCharacterEveryStepAndAHalf) {
    marker("attachTextMin", 100);
    marker("attachTextMax", 900);
    CoSpoolingText* spool = spooler();
    spool->setText("Hello world ");
    spool->m_textSpeed = 40;
    EXPECT_EQ(m_text->getText(), "");
    const float dt = 1.0f / 60;
    // At 40 characters a second, a step of 1/60 s reveals 2/3 of a character, and only whole ones
    // show. Step 2 gives 1.33, so "H"; step 5 gives 3.33, so "Hel"; step 16 gives 10.67, so ten
    // characters.
    const std::pair<int, const char*> expected[] = {{2, "H"}, {5, "Hel"}, {10, "Hello "}, {16, "Hello worl"}};
    int step = 0;
    for (const auto& e : expected) {
        while (step < e.first) {
            spool->update(dt);
            ++step;
        }
        EXPECT_EQ(m_text->getText(), e.second) << "step " << step;
        EXPECT_FALSE(spool->m_finished);
    }
    // All 12 characters need 12 / 40 = 0.3 s, which is 18 steps; the 19th allows for rounding in
    // the summed time.
    for (; step < 19; ++step) spool->update(dt);  // 0.3 s and a step of rounding
    EXPECT_TRUE(spool->m_finished);
    EXPECT_EQ(m_text->getText(), "Hello world ");
    spool->update(dt);
    EXPECT_EQ(m_text->getText(), "Hello world ");  // set again every update

    // Without the trailing space the last word is not carried over.
    spool->setText("Hello world");
    EXPECT_EQ(spool->wrappedText(), "Hello ");
    // A new text clears the finished flag of the one before it.
    EXPECT_FALSE(spool->m_finished);
    // 800 / 60 is over 13 characters a step, more than the 6 of "Hello ", so one update finishes.
    spool->m_textSpeed = 800;
    spool->update(dt);
    EXPECT_TRUE(spool->m_finished);
    EXPECT_EQ(m_text->getText(), "Hello ");
}

TEST_F(CoSpoolingTextTest, WrapsBetweenTheMarkers) {
    marker("attachTextMin", 100);
    // One unit too narrow for both words, so "world" has to move to the next line.
    marker("attachTextMax", 100 + width("Hello world", false) - 1);
    LogCapture log("spool");
    CoSpoolingText* spool = spooler();
    spool->setText("Hello world \tto\nyou ");
    EXPECT_EQ(spool->wrappedText(), "Hello \nworld \tto\nyou ");
    // The inserted line break counts as a character, as do the tab and the break that were in the
    // text: 6 + 1 + 6 + 1 + 2 + 1 + 4 = 21.
    EXPECT_EQ(spool->totalChars(), 21);
    ASSERT_FALSE(log.lines().empty());
    // The log shows the positions of both markers, at the height of 30 that marker() gives them.
    // The cast to int prints the number without decimals.
    EXPECT_EQ(log.lines().back(),
              "Vec2(100, 30) Vec2(" + std::to_string(int(100 + width("Hello world", false) - 1)) + ", 30)");
}

TEST_F(CoSpoolingTextTest, ColourMarkupTakesNoRoomOnTheLine) {
    // The line is just wide enough for the words as drawn.
    marker("attachTextMin", 100);
    // Measured without the markup. If its characters took up room, the line would break before
    // "and". The three cases put the markup around one word, across two words and around the whole
    // first line.
    marker("attachTextMax", 100 + width("Load the cannon and", false) + 1);
    CoSpoolingText* spool = spooler();
    struct Case {
        std::string text, wrapped;
    };
    const Case cases[] = {
        {"Load the {xxff8000)cannon} and hold on ", "Load the {xxff8000)cannon} and \nhold on "},
        {"Load {xxff8000)the cannon} and hold on ", "Load {xxff8000)the cannon} and \nhold on "},
        {"{xxff8000)Load the cannon and} hold on ", "{xxff8000)Load the cannon and} \nhold on "},
    };
    for (const Case& c : cases) {
        spool->setText(c.text);
        EXPECT_EQ(spool->wrappedText(), c.wrapped) << c.text;
    }
}

TEST_F(CoSpoolingTextTest, WithoutMarkersEveryWordGetsALineOfItsOwn) {
    CoSpoolingText* spool = spooler();
    spool->setText("Hello world ");
    // With no markers there is no width to fill, so a break goes before each word, the first
    // included.
    EXPECT_EQ(spool->wrappedText(), "\nHello \nworld ");  // an empty first line too
}

TEST_F(CoSpoolingTextTest, RevealsMultiByteCharactersWhole) {
    // 60 characters a second at 1/60 s a step reveals exactly one character per update.
    CoSpoolingText* spool = spooler("<textSpeed>60</textSpeed>");
    // These markers come after the start and still count, because the wrap happens in setText.
    // Without them the text would begin with a line break and the byte counts below would shift.
    marker("attachTextMin", 0);
    marker("attachTextMax", 1000);
    spool->setText("\xC3\xA9t\xC3\xA9 ");
    std::vector<int> bytes;
    for (int i = 0; i < 5; ++i) {
        spool->update(1.0f / 60);
        bytes.push_back(spool->revealedBytes());
    }
    // The accented letters take two bytes each, so the prefix grows by 2, 1, 2 and 1 bytes and
    // then stays at 6. A count of 1 or 4 would mean a letter cut in half.
    EXPECT_EQ(bytes, (std::vector<int>{2, 3, 5, 6, 6}));
    EXPECT_TRUE(spool->m_finished);
}

TEST_F(CoSpoolingTextTest, SpeedZeroShowsNothingAndAnEmptyTextFinishesAtOnce) {
    CoSpoolingText* spool = spooler();
    spool->setText("Hello ");
    // No speed is set in this test, so it is the default that reveals nothing, however long it
    // runs.
    for (int i = 0; i < 100; ++i) spool->update(1.0f / 60);
    EXPECT_EQ(m_text->getText(), "");
    EXPECT_FALSE(spool->m_finished);
    spool->setText("");
    spool->update(1.0f / 60);
    // With nothing left to reveal, the text is finished even at speed zero.
    EXPECT_TRUE(spool->m_finished);
}

// XML drops the space at the end of an element's text: the template's text gets it back.
TEST_F(CoSpoolingTextTest, ATextFromTheTemplateIsWrappedAtStart) {
    marker("attachTextMin", 0);
    marker("attachTextMax", 1000);
    // The markers must already exist here, as the start inside spooler() wraps the text. 6000 / 60
    // = 100 characters a step shows all 11 in one update.
    CoSpoolingText* spool = spooler("<text>Ahoy there</text><textSpeed>6000</textSpeed>");
    EXPECT_EQ(spool->wrappedText(), "Ahoy there ");
    spool->update(1.0f / 60);
    EXPECT_EQ(m_text->getText(), "Ahoy there ");
}

TEST_F(CoSpoolingTextTest, WithoutATextRendererNothingIsWrappedOrShown) {
    CoSpoolingText* spool = spooler("<textSpeed>60</textSpeed>", false);
    spool->setText("Hello ");
    spool->update(1.0f / 60);
    EXPECT_EQ(spool->wrappedText(), "");
    // The wrapped text is empty, so the first update already counts as finished and nothing waits
    // for a text that cannot appear.
    EXPECT_TRUE(spool->m_finished);
}

}  // namespace
