// The cutscene player, the start screen and the splash screen, each in a
// level of its own over scratch folders, driven by their thinkers and by
// scripted key presses.

#include "LogCapture.h"
#include "SoundRecorder.h"
#include "app/Startup.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "engine/LevelScript.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/cutscene/CoCutscene.h"
#include "flow/menus/CoSplashScreen.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "platform/Pointer.h"
#include "render/CoSpoolingText.h"
#include "render/CoSpriteRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const int kReturn = 13;  // "buildSelect"
const int kEscape = 27;  // "cutsceneSkip"

// A picture, or the cover: something with a colour multiplier.
std::string picture(const std::string& name, bool instance) {
    // The attribute is written for a template alone. "fg" passes true and so stands in the level
    // as its cover, while "a" and "b" pass false and wait under /pics until a script names them.
    return "<go name=\"" + name + "\"" + (instance ? "" : " instance=\"false\"") +
           "><placement/><spriteSource/><spriteRender/></go>";
}

// Each test builds its own level through play or createLevelEnv. The static helpers then work on
// g_currentEnv, so they may be called only while a level is current.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.write("templs/game/objects.xml", "<gos><go name=\"game\"><game/></go></gos>");
        m_tree.write("levels/cutscenes/objects.xml", "<gos><go name=\"base\"><placement/><focusGroup/><cutscene/>" +
                                                         picture("fg", true) + "</go></gos>");
        m_tree.write("levels/cutscenes/base/objects.xml", "<gos><go name=\"here\"/></gos>");
        m_tree.write("pics/objects.xml", "<gos>" + picture("a", false) + picture("b", false) + "</gos>");
        // The two attachText marks stand 2000 apart, wide enough that a short line at size 20 is
        // not broken. The label carries both the font and the spooling text, which the tests reach
        // through findChild("label").
        m_tree.write("box/objects.xml",
                     "<gos><go name=\"textBox\" instance=\"false\"><placement/>"
                     "<go name=\"attachTextMin\"><placement/></go>"
                     "<go name=\"attachTextMax\"><placement><childOffset><translate>2000, 0</translate>"
                     "</childOffset></placement></go>"
                     "<go name=\"label\"><placement/><renderLayer/><textRender><font>"
                     "<face>/fonts/DejaVuSans.ttf</face><size>20</size></font></textRender><spoolingText/></go>"
                     "</go></gos>");
        m_tree.write("levels/start/objects.xml", "<gos><go name=\"screen\"><focusGroup/><startScreen/></go></gos>");
        m_tree.write("levels/splash/objects.xml",
                     "<gos><go name=\"logo\"><placement/><spriteSource/><spriteRender/><splashScreen/></go></gos>");
        // Mounts are cleared first so that none is carried over from an earlier test. /config has
        // to be mounted before the Config below is made from a path in it, and the fonts before a
        // text box asks for its face.
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(m_tree.path()));
        fs::mount("/assets", new fs::MountImplFopen(m_assets.path()));
        fs::mount("/config", new fs::MountImplFopen(m_config.path()));
        mountFonts();
        g_config = new Config("/config/config.xml");
        // The language has to agree with the file writeScript fills, text/enScript.txt; with
        // another one the cutscenes would not find their sections.
        g_config->setString("language", "en");
        resetInput();
    }
    void TearDown() override {
        // The level ends first, while the config and the mounts it was built over still stand.
        endCurrentLevel();
        resetInput();
        resetLevelScriptsForTests();
        g_config = nullptr;
        fs::resetForTests();
    }

    // Call this before play. The reset drops scripts read earlier, so a test that writes several
    // scripts in turn gets the new text each time.
    void writeScript(const std::string& text) {
        m_assets.write("text/enScript.txt", text);
        resetLevelScriptsForTests();
    }
    // The cutscene level, current, with its cutscene playing `name`.
    CoCutscene& play(const std::string& name, int levelIndex) {
        // The level has to exist before its cutscene can be found, and the text box template is
        // set before play starts the script. The section looked up is the name followed by
        // "cutscene", so "one" plays [onecutscene]. The reference returned belongs to the level
        // and is dead after endCurrentLevel.
        createLevelEnv(CoGame::kCutsceneLevel, {}, {});
        CoCutscene* cutscene = g_currentEnv->findGo(CoGame::kCutsceneLevel)->co<CoCutscene>();
        cutscene->m_textBoxTempl = "/box/textBox";
        cutscene->play(name, levelIndex);
        return *cutscene;
    }
    static void think(float dt) { g_currentEnv->think(dt); }
    // Press and release each get an update of their own, so the key is seen down and then up, and
    // a later press of the same key counts as a new one.
    static void press(int key) {
        keyDown(key);
        updateInput();
        keyUp(key);
        updateInput();
    }
    // The object needs a sprite render component; nothing here checks for a missing one.
    static Vec4 colorOf(GameObject* object) { return object->co<CoSpriteRender>()->colorScale(); }
    static GameObject* cover() { return g_currentEnv->findGo(CoGame::kCutsceneLevel)->findChild("fg"); }
    static CoGame* game() { return findCoGame(*g_currentEnv); }

    // The folders are mounted as /objects, /assets and /config. Object paths leave the first mount
    // out: pics/objects.xml written here holds what a script calls /pics/a. As members they
    // outlive TearDown, so the files are still there while the level ends.
    ScratchFolder m_tree;
    ScratchFolder m_assets;
    ScratchFolder m_config;
};

// Runs the thinkers in steps of dt until the game has a level pending, and
// returns the cutscene's log.
std::vector<std::string> runToEnd(float dt) {
    // The capture starts here, so steps completed before the call are not in the result. The bound
    // of 1000 steps makes a cutscene that never ends fail on its log instead of hanging the run.
    LogCapture log("cutscene");
    for (int i = 0; i < 1000 && !findCoGame(*g_currentEnv)->hasNextLevel(); ++i) g_currentEnv->think(dt);
    return log.lines();
}

TEST_F(ScreenTest, OneBlockFadesInTypesWaitsAndFadesOutWithoutACrossFade) {
    writeScript("[onecutscene]\n=images:/pics/\n-a\nHello there\n");
    CoCutscene& cutscene = play("one", -1);
    ASSERT_TRUE(cutscene.m_incomingImage) << "the first picture arrives with the play";
    EXPECT_EQ(cutscene.m_step, CoCutscene::FADE_IN);
    EXPECT_EQ(colorOf(cover()), Vec4(1, 1, 1, 1)) << "the cover is its template's until the first update";
    // The weight is 0.5 at the middle of the half cosine, so half a second here means an opening
    // fade of one second.
    think(0.5f);
    EXPECT_NEAR(colorOf(cover()).w(), 0.5f, 1e-4f) << "half the fade in";
    // With a single block there is no second FADE_IN | SWAP_IMAGE line: the wait after the text
    // leads straight to the fade out. The loop stops once endCutscene has given the game its next
    // level.
    EXPECT_EQ(runToEnd(0.25f), (std::vector<std::string>{"FADE_IN | SWAP_IMAGE complete", "DELAY_PRE_TEXT complete",
                                                         "WAIT_TEXT complete", "DELAY_POST_TEXT complete",
                                                         "FADE_OUT complete", "endCutscene"}));
    EXPECT_EQ(game()->m_nextLevel, CoGame::kLevelSelect) << "index -1 goes on to the level select";
    EXPECT_EQ(colorOf(cover()), Vec4(1, 1, 1, 1)) << "the cover is back";
    ASSERT_TRUE(cutscene.m_textBox) << "the text stays during the fade";
    EXPECT_FALSE(cutscene.m_textBox->isDead());
}

TEST_F(ScreenTest, ACutscenePlaysItsSectionsMusicOrTheCutsceneMusic) {
    struct Case {
        const char* script;
        const char* music;
    };
    const Case cases[] = {
        {"[onecutscene]\n=images:/pics/\n=music:harbourTheme\n-a\nHello there\n", "harbourTheme"},
        {"[onecutscene]\n=images:/pics/\n-a\nHello there\n", "cutscene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        writeScript(c.script);
        // The recorder has to exist before play, since the music is asked for during that call.
        SoundRecorder sounds;
        play("one", -1);
        EXPECT_EQ(sounds.music(), std::vector<std::string>{c.music}) << "asked for once, when the cutscene starts";
        think(0.25f);
        EXPECT_EQ(sounds.music().size(), 1u);
        endCurrentLevel();
    }
}

TEST_F(ScreenTest, APressWhileTypingFinishesTheTextButStillWaitsASecondGoesOn) {
    // The first text is long so that it is still typing when the key comes, and the second block
    // gives the second press a picture to go on to.
    writeScript("[twocutscene]\n=images:/pics/\n-a\nA rather long line of text that types for a while\n-b\nTwo\n");
    CoCutscene& cutscene = play("two", -1);
    for (int i = 0; i < 100 && cutscene.m_step != CoCutscene::WAIT_TEXT; ++i) think(0.1f);
    ASSERT_EQ(cutscene.m_step, CoCutscene::WAIT_TEXT);
    think(0.1f);
    CoSpoolingText* label = cutscene.m_textBox->findChild("label")->co<CoSpoolingText>();
    // This guards the checks below: a label that laid out no text could count as finished without
    // having typed anything.
    ASSERT_GT(label->totalChars(), 20) << "the text box has a font";
    EXPECT_FALSE(label->m_finished);
    // The press changes the typing speed and does not finish the text by itself; that takes the
    // updates that follow. The timer check after them shows the full wait still ahead, so the
    // hurry has not eaten into it.
    press(kReturn);
    EXPECT_EQ(label->m_textSpeed, CoCutscene::kHurriedTextSpeed);
    think(0.1f);
    think(0.1f);
    EXPECT_TRUE(label->m_finished);
    EXPECT_EQ(cutscene.m_step, CoCutscene::DELAY_POST_TEXT) << "typed, and still waiting";
    EXPECT_NEAR(cutscene.m_timer, cutscene.m_postTextDelay, 1e-4f);
    press(kReturn);
    EXPECT_EQ(cutscene.m_step, CoCutscene::SWAP_IMAGE) << "the second press goes on";
    // Between two blocks the old text box goes away at once, unlike in the last fade out, where it
    // stays.
    EXPECT_TRUE(cutscene.m_textBox->isDead());
    ASSERT_TRUE(cutscene.m_incomingImage);
    EXPECT_EQ(colorOf(cutscene.m_incomingImage.get()), Vec4(0, 0, 0, 0));
    // The new picture rises from nothing as the old one sinks. Halfway through the one second swap
    // both weights are 0.5.
    think(0.5f);
    EXPECT_NEAR(colorOf(cutscene.m_incomingImage.get()).w(), 0.5f, 1e-4f) << "cross-fade, half way";
    EXPECT_NEAR(colorOf(cutscene.m_shownImage.get()).w(), 0.5f, 1e-4f);
}

TEST_F(ScreenTest, ASkipInTheOpeningFadeStartsAWholeFadeOutASecondChangesNothing) {
    writeScript("[onecutscene]\n=images:/pics/\n-a\nHello there\n");
    CoCutscene& cutscene = play("one", 2);
    // A quarter of a second in, the cover is only partly faded, so the skip has to deal with a
    // fade already under way.
    think(0.25f);
    const Vec4 pictureColor = colorOf(cutscene.m_incomingImage.get());
    press(kEscape);
    EXPECT_EQ(cutscene.m_step, CoCutscene::FADE_OUT);
    EXPECT_EQ(cutscene.m_timer, cutscene.m_fadeOutTime);
    // A step of no length applies the fade's starting weight without using up any of its time.
    think(0.0f);
    EXPECT_NEAR(colorOf(cover()).w(), 0.0f, 1e-6f) << "w starts at 1: the cover is clear again";
    // This moves the timer off its starting value. Without it, a second skip that restarted the
    // fade would leave the same number and go unnoticed.
    think(0.5f);
    const float timer = cutscene.m_timer;
    press(kEscape);
    EXPECT_EQ(cutscene.m_timer, timer) << "a second skip changes nothing";
    EXPECT_EQ(colorOf(cutscene.m_incomingImage.get()), pictureColor) << "the pictures keep their colours";
}

TEST_F(ScreenTest, TheFadeWeightFollowsHalfACosine) {
    writeScript("[onecutscene]\n-a\nHi\n");
    CoCutscene& cutscene = play("one", -1);
    struct Case {
        float duration, timer, w;
    };
    // The weight is (1 - cos(pi * timer / duration)) / 2, with the timer running down. For {4, 1}
    // that is (1 - 0.7071) / 2 = 0.1464. For {2, -1} the bare formula would give 0.5, so a timer
    // past its end has to count as 0, and a duration of 0 must give 0 and not the NaN of 0 / 0.
    const Case cases[] = {{2, 2, 1}, {2, 1, 0.5f}, {2, 0, 0}, {2, -1, 0}, {4, 1, 0.1464466f}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " " + std::to_string(c.timer));
        cutscene.m_duration = c.duration;
        cutscene.m_timer = c.timer;
        const float w = cutscene.fadeWeight();
        EXPECT_FALSE(std::isnan(w));
        EXPECT_NEAR(w, c.w, 1e-5f);
    }
}

// The script is the player's to edit: a picture is never looked up outside its prefix.
TEST_F(ScreenTest, AMissingOrRefusedPictureShowsNothingWhileItsTextRuns) {
    struct Case {
        const char* images;
        const char* key;
        const char* log;  // expected on "error", or "" for a quiet miss
    };
    // In the last two cases the path leads to the real picture /pics/a, so an empty
    // m_incomingImage there shows that the path was refused and not that the picture was missing.
    // A key may not name a folder, and a prefix may not climb with "..".
    const Case cases[] = {
        {"/pics/", "gone", ""},
        {"/pics/", "../a", "leaves its folder"},
        {"/", "pics/a", "leaves its folder"},
        {"/pics/../pics/", "a", "leaves its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.images) + c.key);
        writeScript(std::string("[xcutscene]\n=images:") + c.images + "\n-" + c.key + "\nStill told\n");
        // Capture before play, because the picture is looked up during that call.
        LogCapture errors("error");
        CoCutscene& cutscene = play("x", -1);
        EXPECT_FALSE(cutscene.m_incomingImage);
        for (int i = 0; i < 100 && !cutscene.m_textBox; ++i) think(0.1f);
        ASSERT_TRUE(cutscene.m_textBox);
        think(0.1f);
        EXPECT_EQ(cutscene.m_textBox->findChild("label")->co<CoSpoolingText>()->wrappedText(), "Still told\n ");
        const bool logged = !errors.lines().empty();
        EXPECT_EQ(logged, *c.log != 0);
        if (logged) {
            EXPECT_NE(errors.lines()[0].find(c.log), std::string::npos) << errors.lines()[0];
        }
        endCurrentLevel();
    }
}

TEST_F(ScreenTest, ACutsceneWithoutItsSectionEndsAtOnce) {
    writeScript("[othercutscene]\n-a\nHi\n");
    LogCapture errors("error");
    // "none" asks for [nonecutscene], which the script lacks. The index -1 then leads to the level
    // select, as at the end of a cutscene that played.
    CoCutscene& cutscene = play("none", -1);
    EXPECT_FALSE(cutscene.m_script);
    ASSERT_EQ(errors.lines().size(), 1u);
    EXPECT_NE(errors.lines()[0].find("nonecutscene"), std::string::npos) << errors.lines()[0];
    EXPECT_EQ(game()->m_nextLevel, CoGame::kLevelSelect) << "the game goes on at once";
    think(1.0f);  // no thinker, no null script
}

TEST_F(ScreenTest, TheStartScreenActsOnThePressOfBuildSelectOnly) {
    createLevelEnv("/levels/start", {}, {});
    // The key is driven by hand here, as press would let it go again before the held state could
    // be looked at.
    keyDown(kReturn);
    updateInput();
    EXPECT_EQ(game()->m_nextLevel, CoGame::kLevelSelect);
    // The first request is taken back so that a second one, from holding or letting go, would
    // show.
    game()->clearNextLevel();
    for (int i = 0; i < 3; ++i) updateInput();
    EXPECT_FALSE(game()->hasNextLevel()) << "holding it asks nothing more";
    keyUp(kReturn);
    updateInput();
    EXPECT_FALSE(game()->hasNextLevel()) << "nor does letting go";
    press(kReturn);
    EXPECT_EQ(game()->m_nextLevel, CoGame::kLevelSelect);
}

// Left alone, the start screen shows the attract battles: it asks for the
// first one once the player has done nothing for its delay, and only once;
// any key, button or pointer move starts the wait again.
TEST_F(ScreenTest, TheStartScreenLeftAloneStartsTheAttractSequenceOnce) {
    struct Case {
        const char* what;
        const char* properties;          // inside "startScreen"
        std::function<void()> actAt20s;  // the player's act, if any
        float asksAt;                    // seconds of updates; < 0: never
    };
    const auto pointerMove = [] {
        // The first position may be the one already set and so no move at all; the second differs
        // by one pixel and is certain to be one.
        platform::setPointerClientPosForTest(std::make_pair(100, 100));
        updateInput();
        platform::setPointerClientPosForTest(std::make_pair(101, 100));
        updateInput();
    };
    const Case cases[] = {
        {"the default wait", "", {}, 30.0f},
        {"a wait of its own", "<attractDelay>5</attractDelay>", {}, 5.0f},
        {"a key starts the wait again", "", [] { press('x'); }, 50.0f},
        {"a mouse button too", "",
         [] {
             mouseButtonDown(3);
             mouseButtonUp(3);
             updateInput();
         },
         50.0f},
        {"and a pointer move", "", pointerMove, 50.0f},
        {"no wait: never", "<attractDelay>0</attractDelay>", {}, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_tree.write("levels/idle/objects.xml", std::string("<gos><go name=\"screen\"><focusGroup/><startScreen>") +
                                                    c.properties + "</startScreen></go></gos>");
        createLevelEnv("/levels/idle", {}, {});
        // The pointer standing where it stands is no act of the player.
        platform::setPointerClientPosForTest(std::make_pair(100, 100));
        updateInput();
        float askedAt = -1.0f;
        // 160 steps of half a second make 80 seconds, long enough for the default wait of 30 to
        // run out twice if it were not stopped after the first time. The act falls in step 40,
        // which ends at 20.0 s and adds nothing to the new wait, so the request comes at 20 + 30 =
        // 50.
        for (int i = 1; i <= 160; ++i) {
            if (i == 40 && c.actAt20s) c.actAt20s();
            updateInput();
            think(0.5f);
            // Only the first time is kept. Multiples of 0.5 are exact in a float, so the
            // comparison below needs no tolerance.
            if (askedAt < 0.0f && game()->hasNextLevel()) askedAt = float(i) * 0.5f;
        }
        EXPECT_EQ(askedAt, c.asksAt);
        // Each call moves the sequence on by a battle: one call, one battle.
        EXPECT_EQ(game()->m_attractIndex, c.asksAt < 0.0f ? 0 : 1);
        // The test position and the input state are dropped so that the next case does not start
        // with this one's pointer.
        platform::setPointerClientPosForTest(std::nullopt);
        endCurrentLevel();
        resetInput();
    }
}

TEST_F(ScreenTest, TheSplashHoldsDarkensAndAsksForTheStartScreen) {
    struct Case {
        std::vector<float> steps;
        Vec4 color;
        bool asks;
    };
    // The logo keeps its full colour up to 2.0 s, is half dark at 3.0 and asks at 4.0. The update
    // that reaches the end leaves the colour alone: after 1 + 2 + 1 it is still the half of 3.0 s,
    // and a single step of 5 never darkens it.
    const Case cases[] = {
        {{3.0f}, Vec4(0.5f, 0.5f, 0.5f, 1), false},
        {{2.0f}, Vec4(1, 1, 1, 1), false},
        {{1.0f, 2.0f, 1.0f}, Vec4(0.5f, 0.5f, 0.5f, 1), true},  // 4.0 s: asked, the colour untouched
        {{5.0f}, Vec4(1, 1, 1, 1), true},
        {{1.5f}, Vec4(1, 1, 1, 1), false},
    };
    for (const Case& c : cases) {
        createLevelEnv("/levels/splash", {}, {});
        GameObject* logo = g_currentEnv->findGo("/activeLevel/logo");
        // The component is updated directly, so each step reaches it with exactly the length
        // given.
        for (float dt : c.steps) logo->co<CoSplashScreen>()->update(dt);
        EXPECT_EQ(colorOf(logo), c.color);
        EXPECT_EQ(game()->m_nextLevel, c.asks ? CoGame::kStartScreen : "");
        endCurrentLevel();
    }
}

}  // namespace
