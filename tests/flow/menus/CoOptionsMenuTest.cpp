// The options menu over a level: its boxes show and store the settings, its
// buttons leave the level (only where a ship is being built), quit through
// the frame loop and close the menu, and its credits scroll and close.

#include "LogCapture.h"
#include "app/Startup.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/menus/CoOptionsMenu.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "platform/Window.h"
#include "render/CoTextRender.h"
#include "ship/contracts/ShipEditor.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiCheckBox.h"
#include "ui/CoUiTab.h"
#include "ui/UiTestLevel.h"

#include <gtest/gtest.h>

#include <functional>
#include "TestClock.h"

namespace {

const int kReturnKey = 13;  // "buildSelect"
// The code is bound to two actions, so one press can close the menu or, while the credits are up,
// only the credits.
const int kEscape = 27;     // "buildStartMenu" and "cutsceneSkip"

// Stands in for the ship builder: what the menu looks for is a live editor.
class CoEditorProbe : public ComponentT<CoEditorProbe>, public ShipEditor {
public:
    static constexpr const char* className = "CoEditorProbe";
    struct MyDef : ComponentDefT<CoEditorProbe> {
        MyDef() { m_trackInEnv = true; }
    };
};

// A row at (x, y) of the screen with its widget and a label.
std::string row(const std::string& name, float x, float y, const std::string& widget) {
    // The label is given no text, so whatever a test reads from it was put there by the menu. Each
    // row made here has one, found as its child "label".
    const std::string label =
        "<go name=\"label\"><placement><spaceName>ui</spaceName></placement><renderLayer/><textRender><font>"
        "<face>/fonts/DejaVuSans.ttf</face><size>20</size></font></textRender></go>";
    return uitest::target(name, "ui", x, y, 40, 20, uitest::layer(1) + widget + label);
}

// The box takes its mark from the template "mark" in the same objects file. The instance is
// m_check, which is null while the box is unticked.
const char* kBox = "<uiButton/><uiCheckBox><templCheck>/menu/mark</templCheck></uiCheckBox>";

// Two menus share the row names the menu component looks up. In "options" each row has a place of
// its own. In "tabbed" the rows of the game page lie on those of the settings page (exit over mute
// sound, credits over mute music, quit over full screen), so a click at one point shows which page
// is active. Nothing opens until openAgain() instantiates one of them.
std::string menuTemplates() {
    return "<gos><go name=\"options\" instance=\"false\"><placement><spaceName>ui</spaceName></placement>"
           "<renderLayer/><focusGroup/><uiDispatch/><optionsMenu/>" +
           row("checkBoxMuteSound", 300, 100, kBox) + row("checkBoxMuteMusic", 300, 200, kBox) +
           row("checkBoxFullscreen", 300, 300, kBox) + row("buttonExitLevel", 300, 400, "<uiButton/>") +
           row("buttonQuit", 300, 500, "<uiButton/>") + row("buttonCredits", 300, 600, "<uiButton/>") +
           row("buttonClose", 300, 700, "<uiButton/>") +
           "</go><go name=\"mark\" instance=\"false\"><placement><spaceName>ui</spaceName></placement></go>"
           // The same rows in two pages under tabs, both pages in one place.
           "<go name=\"tabbed\" instance=\"false\"><placement><spaceName>ui</spaceName></placement>"
           "<renderLayer/><focusGroup/><uiDispatch/><optionsMenu/>" +
           row("tabSettings", 200, 50, "<uiTab/>") + row("tabGame", 400, 50, "<uiTab/>") +
           row("checkBoxMuteSound", 300, 100, kBox) + row("checkBoxMuteMusic", 300, 200, kBox) +
           row("checkBoxFullscreen", 300, 300, kBox) + row("buttonExitLevel", 300, 100, "<uiButton/>") +
           row("buttonQuit", 300, 300, "<uiButton/>") + row("buttonCredits", 300, 200, "<uiButton/>") +
           row("buttonClose", 300, 700, "<uiButton/>") + "</go></gos>";
}

// Each test gets two scratch folders, one mounted for objects and one for the settings. open()
// keeps the level environment while the same level is asked for, so a test can open several menus
// over one level; a test that needs a new environment ends the level itself.
class OptionsMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Touched before any level is loaded, so that "editorProbe" in the build level finds its
        // definition.
        CoEditorProbe::MyDef::instance();
        m_tree.write("templs/game/objects.xml", "<gos><go name=\"game\"><game/></go></gos>");
        // The two levels differ only in the probe, so whatever the menu does differently over them
        // comes from the live editor.
        m_tree.write("levels/select/objects.xml", "<gos><go name=\"here\"/></gos>");
        m_tree.write("levels/build/objects.xml", "<gos><go name=\"builder\"><editorProbe/></go></gos>");
        m_tree.write("menu/objects.xml", menuTemplates());
        m_tree.write("templs/ui/credits/objects.xml",
                     "<gos><go name=\"credits\" instance=\"false\"><placement><spaceName>ui</spaceName></placement>"
                     "<focusGroup/><go name=\"text\"><placement><childOffset><translate>700, 800</translate>"
                     "</childOffset><spaceName>ui</spaceName></placement></go></go></gos>");
        // Mounts are global, so those of the test before go first; the settings can be opened only
        // once "/config" is mounted. That folder is still empty here, so a setting starts at the
        // default its reader passes.
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(m_tree.path()));
        fs::mount("/config", new fs::MountImplFopen(m_config.path()));
        mountFonts();
        g_config = new Config("/config/config.xml");
        resetSoundForTests();
        resetInput();
        g_quitRequested = false;
    }
    // The level goes first, while the input, sound, settings and mounts that its objects were made
    // with are still there.
    void TearDown() override {
        endCurrentLevel();
        resetInput();
        resetSoundForTests();
        g_quitRequested = false;
        g_config = nullptr;
        fs::resetForTests();
    }

    // Makes the level current and opens the menu over it, as the level select does.
    GameObject* open(const char* level) {
        // Naming the same level twice keeps its environment, so the second menu opens over the
        // same game object. m_level must match the current environment, or a later call would keep
        // the wrong level.
        if (!g_currentEnv || m_level != level) createLevelEnv(level, {}, {});
        m_level = level;
        return openAgain();
    }
    // The menu is hung under the environment's root, which keeps it alive after the local
    // StrongPtr ends; the caller gets a plain pointer. A test that asks about an object after
    // updates that may remove it holds a StrongPtr of its own, as the credits tests do.
    GameObject* openAgain(const char* templPath = "/menu/options") {
        GoTempl* templ = g_currentEnv->findTempl(templPath);
        StrongPtr<GameObject> menu = templ->instantiate(g_currentEnv->m_rootDir.get(), nullptr, true, nullptr, true);
        g_currentEnv->think(kDt);  // the boxes show their marks at their first update
        return menu.get();
    }
    static CoUiCheckBox* box(GameObject* menu, const char* name) { return menu->findChild(name)->co<CoUiCheckBox>(); }
    // Fires the event directly, without a pointer, so it does not depend on the row being shown or
    // uncovered. Tests about what can be picked use clickAt() instead.
    static void click(GameObject* menu, const char* name) {
        menu->findChild(name)->co<CoUiButton>()->m_clickEvent->fire();
    }
    static void key(int code, bool down) {
        if (down)
            keyDown(code);
        else
            keyUp(code);
        updateInput();
    }
    // A frame with the pointer there, then the left button down and up, a
    // frame each, as the frame loop runs them.
    static void clickAt(ScopedTestPointer& pointer, const Vec2& at) {
        for (int step = 0; step < 3; ++step) {
            if (step == 1) mouseButtonDown(1);
            if (step == 2) mouseButtonUp(1);
            pointer.moveTo(at);
            g_currentEnv->think(kDt);
        }
    }
    // Reads the file itself and not g_config, so it proves that a setting was written out.
    std::string settingsFile() const { return m_config.read("config.xml"); }

    ScratchFolder m_tree;
    ScratchFolder m_config;
    std::string m_level;
};

TEST_F(OptionsMenuTest, TheBoxesShowTheSettingsAndKeepThemWhenOpenedAgain) {
    struct Case {
        bool sfxMuted, musicMuted, fullScreen;
    };
    // Between them the two cases show each box both ticked and unticked.
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
        setSfxMuted(c.sfxMuted);
        setMusicMuted(c.musicMuted);
        g_config->setBool("fullScreen", c.fullScreen);
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            GameObject* menu = open("/levels/select");
            const std::pair<const char*, bool> rows[] = {{"checkBoxMuteSound", c.sfxMuted},
                                                         {"checkBoxMuteMusic", c.musicMuted},
                                                         {"checkBoxFullscreen", c.fullScreen}};
            for (const auto& r : rows) {
                EXPECT_EQ(box(menu, r.first)->m_ticked, r.second) << r.first;
                // The tick and its mark are checked apart: m_ticked is the state, m_check the
                // object made for it at the first update.
                EXPECT_EQ(box(menu, r.first)->m_check != nullptr, r.second) << r.first << ": its mark";
            }
            click(menu, "buttonClose");
            EXPECT_TRUE(menu->isDead());
        }
        EXPECT_EQ(sfxMuted(), c.sfxMuted);
        EXPECT_EQ(musicMuted(), c.musicMuted);
        // The default passed is the opposite of what is wanted, so a setting that had got lost
        // would fail here.
        EXPECT_EQ(g_config->getBool("fullScreen", !c.fullScreen), c.fullScreen);
    }
}

TEST_F(OptionsMenuTest, EachRowIsLabelledWithItsTextKey) {
    GameObject* menu = open("/levels/select");
    // getText() gives the key as stored, with its "$(...)" unresolved. The empty text of the close
    // button means the menu puts none there.
    const std::pair<const char*, const char*> labels[] = {{"checkBoxMuteSound", "$(optionsMuteSound)"},
                                                          {"checkBoxMuteMusic", "$(optionsMuteMusic)"},
                                                          {"checkBoxFullscreen", "$(optionsFullscreen)"},
                                                          {"buttonExitLevel", "$(optionsExitLevel)"},
                                                          {"buttonQuit", "$(optionsQuit)"},
                                                          {"buttonCredits", "$(optionsCredits)"},
                                                          {"buttonClose", ""}};
    for (const auto& l : labels)
        EXPECT_EQ(menu->findChild(l.first)->findChild("label")->co<CoTextRender>()->getText(), l.second) << l.first;
}

TEST_F(OptionsMenuTest, TickingABoxStoresItsSettingAtOnceAndUntickingStoresTheOpposite) {
    struct Case {
        const char* row;
        const char* ticked;          // what the settings file holds once ticked
        const char* unticked;        // and once unticked again
        std::function<bool()> live;  // the switch as the game reads it
    };
    // The sound settings are stored as "on" and shown as "muted", so ticking writes false; full
    // screen is stored as shown, so ticking writes true.
    const Case cases[] = {
        {"checkBoxMuteSound", "<sfxOn>false</sfxOn>", "<sfxOn>true</sfxOn>", [] { return sfxMuted(); }},
        {"checkBoxMuteMusic", "<musicOn>false</musicOn>", "<musicOn>true</musicOn>", [] { return musicMuted(); }},
        {"checkBoxFullscreen", "<fullScreen>true</fullScreen>", "<fullScreen>false</fullScreen>",
         [] { return g_config->getBool("fullScreen", false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        GameObject* menu = open("/levels/select");
        EXPECT_FALSE(c.live());
        click(menu, c.row);
        EXPECT_TRUE(c.live());
        EXPECT_NE(settingsFile().find(c.ticked), std::string::npos) << settingsFile();
        click(menu, c.row);
        EXPECT_FALSE(c.live());
        EXPECT_NE(settingsFile().find(c.unticked), std::string::npos) << settingsFile();
        click(menu, "buttonClose");
    }
}

TEST_F(OptionsMenuTest, FullScreenSwitchesTheWindowAtOnce) {
    // The display the window would fill; without one the stored size stands in.
    std::string error;
    int x = 0, y = 0, screenWidth = 0, screenHeight = 0;
    const bool display = platform::initVideo(error) && platform::primaryScreenBounds(x, y, screenWidth, screenHeight);
    g_config->setInt("screenSize.x", 1000);
    g_config->setInt("screenSize.y", 600);
    GameObject* menu = open("/levels/select");
    // A size that neither mode gives, so the check after the first click holds only if the click
    // really set the window's size.
    g_windowSize = Vec2(1, 1);
    click(menu, "checkBoxFullscreen");
    if (display) {
        EXPECT_EQ(g_windowSize, Vec2(float(screenWidth), float(screenHeight))) << "full screen";
    } else {
        EXPECT_EQ(g_windowSize, Vec2(1000, 600)) << "applied";
    }
    click(menu, "checkBoxFullscreen");
    EXPECT_EQ(g_windowSize, Vec2(1000, 600)) << "windowed again, at the stored size";
    // Full screen must leave the stored size alone, or there would be nothing to return to.
    EXPECT_EQ(g_config->getInt("screenSize.x", 0), 1000);
    // g_windowSize is global; later tests should not inherit 1000 by 600.
    g_windowSize = Vec2(1280, 720);
}

TEST_F(OptionsMenuTest, ExitLevelIsOfferedOnlyWhereAShipIsBeingBuilt) {
    ScopedTestPointer pointer;
    // In the level select nothing is built: the row is neither drawn nor picked.
    GameObject* menu = open("/levels/select");
    GameObject* exitRow = menu->findChild("buttonExitLevel");
    EXPECT_FALSE(exitRow->isActive());
    // (300, 400) is the place of the exit row in "options". The same click is made over both
    // levels, so only the editor accounts for the different result.
    clickAt(pointer, Vec2(300, 400));
    EXPECT_FALSE(findCoGame(*g_currentEnv)->hasNextLevel());

    // Over a level with its builder the row shows, and the pointer's click
    // asks for the level select.
    menu = open("/levels/build");
    exitRow = menu->findChild("buttonExitLevel");
    EXPECT_TRUE(exitRow->isActive());
    clickAt(pointer, Vec2(300, 400));
    EXPECT_EQ(findCoGame(*g_currentEnv)->m_nextLevel, CoGame::kLevelSelect);
}

// With tabs the menu shows one page at a time, the settings first; a tab's
// press shows its rows and hides the other page's, and the exit row still
// shows only where a ship is being built.
TEST_F(OptionsMenuTest, TabsShowOnePageAtATime) {
    const char* const settingsRows[] = {"checkBoxMuteSound", "checkBoxMuteMusic", "checkBoxFullscreen"};
    // The exit row belongs to the game page too but is checked apart, since it also depends on the
    // level. The close button is on neither page.
    const char* const gameRows[] = {"buttonCredits", "buttonQuit"};
    struct Case {
        const char* level;
        bool exitShown;
    };
    for (const Case& c : {Case{"/levels/build", true}, Case{"/levels/select", false}}) {
        SCOPED_TRACE(c.level);
        ScopedTestPointer pointer;
        // Created here because open() would open "/menu/options"; m_level is set so that open()'s
        // record stays true.
        createLevelEnv(c.level, {}, {});
        m_level = c.level;
        GameObject* menu = openAgain("/menu/tabbed");
        auto shows = [menu](const char* name) { return menu->findChild(name)->isActive(); };
        auto selected = [menu](const char* name) { return menu->findChild(name)->co<CoUiTab>()->m_selected; };
        for (const char* name : settingsRows) EXPECT_TRUE(shows(name)) << name;
        for (const char* name : gameRows) EXPECT_FALSE(shows(name)) << name;
        // Hidden in both cases: over the build level it is the page, not a lack of an editor, that
        // hides it.
        EXPECT_FALSE(shows("buttonExitLevel"));
        EXPECT_TRUE(selected("tabSettings"));
        EXPECT_FALSE(selected("tabGame"));

        clickAt(pointer, Vec2(400, 50));
        for (const char* name : settingsRows) EXPECT_FALSE(shows(name)) << name;
        for (const char* name : gameRows) EXPECT_TRUE(shows(name)) << name;
        EXPECT_EQ(shows("buttonExitLevel"), c.exitShown);
        EXPECT_FALSE(selected("tabSettings"));
        EXPECT_TRUE(selected("tabGame"));
        EXPECT_TRUE(shows("buttonClose"));
        // The pointer now finds the page shown: the quit button where the full-screen box was.
        clickAt(pointer, Vec2(300, 300));
        EXPECT_TRUE(g_quitRequested);
        // The box lies at the same point on the hidden page and must not have taken the click.
        EXPECT_FALSE(box(menu, "checkBoxFullscreen")->m_ticked);
        g_quitRequested = false;

        clickAt(pointer, Vec2(200, 50));
        for (const char* name : settingsRows) EXPECT_TRUE(shows(name)) << name;
        for (const char* name : gameRows) EXPECT_FALSE(shows(name)) << name;
        EXPECT_TRUE(selected("tabSettings"));
        EXPECT_FALSE(selected("tabGame"));
        endCurrentLevel();
    }
}

TEST_F(OptionsMenuTest, QuitEndsTheFrameLoopAndLeavesTheProcessRunning) {
    GameObject* menu = open("/levels/select");
    click(menu, "buttonQuit");
    // Reaching this line at all shows that the button only sets the flag and does not end the
    // process.
    EXPECT_TRUE(g_quitRequested) << "the frame loop ends and shuts down as when the window closes";
}

TEST_F(OptionsMenuTest, StartMenuClosesTheMenuOnPressOnly) {
    GameObject* first = open("/levels/select");
    key(kEscape, true);
    EXPECT_TRUE(first->isDead()) << "closed on the press";
    // A menu opened while the key is held stays open when it is released.
    GameObject* second = openAgain();
    // This release belongs to the press that closed the first menu; the frame after it gives the
    // second menu the chance to close wrongly.
    key(kEscape, false);
    g_currentEnv->think(kDt);
    EXPECT_FALSE(second->isDead());
    key(kEscape, true);
    EXPECT_TRUE(second->isDead());
}

TEST_F(OptionsMenuTest, TheCreditsRiseForSevenSecondsRestAndCloseAtNine) {
    GameObject* menu = open("/levels/select");
    click(menu, "buttonCredits");
    CoOptionsMenu* options = menu->co<CoOptionsMenu>();
    StrongPtr<GameObject> credits = options->m_credits;
    ASSERT_TRUE(credits);
    EXPECT_EQ(credits->getParent(), menu);
    GameObject* text = credits->findChild("text");
    EXPECT_EQ(positionOf(text), Vec2(700, 800)) << "from its template until the first update";
    struct Step {
        float time;  // seconds since the credits opened
        float y;
    };
    // The text rises 240 a second from 800: after 0.5 s it is at 800 - 120 = 680, after 3.5 s at
    // 800 - 840 = -40. At 7 s it reaches 800 - 1680 = -880 and rests there.
    const Step steps[] = {{0.5f, 680},  {1.0f, 560},  {3.5f, -40}, {6.5f, -760},
                          {7.0f, -880}, {7.5f, -880}, {8.5f, -880}};
    float time = 0;
    for (const Step& s : steps) {
        while (time < s.time) {
            // Steps of half a second add up exactly in floats, so the times and places can be
            // compared without a tolerance.
            g_currentEnv->think(0.5f);
            time += 0.5f;
        }
        EXPECT_EQ(positionOf(text), Vec2(700, s.y)) << s.time;
        EXPECT_FALSE(credits->isDead()) << s.time;
    }
    g_currentEnv->think(0.5f);
    EXPECT_TRUE(credits->isDead()) << "closed at 9 s";
    EXPECT_FALSE(menu->isDead());
    // One more update after the close: a clock still running would show 9.5.
    g_currentEnv->think(0.5f);
    EXPECT_FLOAT_EQ(options->m_creditsTime, 9.0f) << "the clock stops with the credits";
}

TEST_F(OptionsMenuTest, SelectOrSkipClosesOnlyTheCredits) {
    for (int code : {kReturnKey, kEscape}) {
        SCOPED_TRACE(code);
        GameObject* menu = open("/levels/select");
        click(menu, "buttonCredits");
        StrongPtr<GameObject> credits = menu->co<CoOptionsMenu>()->m_credits;
        g_currentEnv->think(1.0f);
        // One press, heard by the credits alone. Escape is also the menu's own key, so the second
        // round would close both if the press went on to the menu.
        key(code, true);
        key(code, false);
        EXPECT_TRUE(credits->isDead());
        EXPECT_FALSE(menu->isDead()) << "the menu's own keys were not on top";
        g_currentEnv->think(1.0f);
        // Another second has passed since the key, yet the clock stands at the 1 s it had reached
        // before.
        EXPECT_FLOAT_EQ(menu->co<CoOptionsMenu>()->m_creditsTime, 1.0f);
        // With the credits gone the menu hears its keys again.
        key(kEscape, true);
        key(kEscape, false);
        EXPECT_TRUE(menu->isDead());
    }
}

TEST_F(OptionsMenuTest, MissingRowsAreLoggedUnlessTheMenuHasNoneAtAll) {
    struct Case {
        const char* name;
        std::string rows;
        std::vector<std::string> errors;
    };
    // The first case has a complete close row and a quit row without a label. That gives one error
    // for each of the five absent rows and one for the label, in the order the menu looks them up.
    // The second has no rows at all, which is taken as a menu without art and not as an error.
    const Case cases[] = {
        {"art that lacks rows",
         row("buttonClose", 300, 700, "<uiButton/>") +
             "<go name=\"buttonQuit\"><placement/><uiTarget/><uiButton/></go>",
         {"optionsMenu on /menu/options has no row checkBoxMuteSound; it is left out",
          "optionsMenu on /menu/options has no row checkBoxMuteMusic; it is left out",
          "optionsMenu on /menu/options has no row checkBoxFullscreen; it is left out",
          "optionsMenu on /menu/options has no row buttonExitLevel; it is left out",
          "optionsMenu on /menu/options: row buttonQuit has no label",
          "optionsMenu on /menu/options has no row buttonCredits; it is left out"}},
        {"the behaviour without its art", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_tree.write("menu/objects.xml",
                     "<gos><go name=\"options\" instance=\"false\"><placement/><focusGroup/>"
                     "<optionsMenu/>" +
                         c.rows + "</go></gos>");
        // Without this, open() would keep the environment of the round before; a new one is needed
        // to load the objects file just written.
        endCurrentLevel();
        m_level.clear();
        LogCapture log;
        GameObject* menu = open("/levels/select");
        EXPECT_EQ(log.lines("error"), c.errors);
        EXPECT_EQ(log.saw("ui", "optionsMenu on /menu/options has no rows"), c.errors.empty());
        // What is there works: the quit row without its label, and the key.
        if (GameObject* quit = menu->findChild("buttonQuit")) quit->co<CoUiButton>()->m_clickEvent->fire();
        EXPECT_EQ(g_quitRequested, !c.errors.empty());
        g_quitRequested = false;
        key(kEscape, true);
        key(kEscape, false);
        EXPECT_TRUE(menu->isDead());
    }
}

}  // namespace
