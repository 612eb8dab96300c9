// The builder's Go button and its enemy-edit tool, driven by a scripted
// pointer over the interface targets of a test level.

#include "builder/CoShipBuilder.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "builder/tools/CoBuilderToolEnemyEdit.h"
#include "engine/Config.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "object/GoTempl.h"
#include "ui/CoUiButton.h"
#include "ui/UiTestLevel.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// A held director that records the states asked of it.
std::vector<std::string>* recordStates(UiLevel& level) {
    // Static, so the capture-less lambda can reach it and the returned pointer stays valid. Each
    // call empties it, so only the latest level's states are recorded.
    static std::vector<std::string> names;
    names.clear();
    GameObject* object = level.go("/director");
    object->setActive(false);
    // Notes the name and still makes the real state, so the code that asked gets what it expects.
    object->co<CoDirector>()->m_makeState = [](const std::string& name) {
        names.push_back(name);
        return makeDirectorState(name);
    };
    return &names;
}

// Settings in the level's scratch folder, with "cheats" as asked.
struct ScopedCheats {
    // Needs the level's scratch folder, so it is declared after the level and is destroyed before
    // it. The folder is mounted first because the settings are opened by their mounted path.
    ScopedCheats(UiLevel& level, bool on) {
        fs::mount("/config", new fs::MountImplFopen(level.scratch.at("config")));
        g_config = new Config("/config/config.xml");
        g_config->setBool("cheats", on);
    }
    // The settings are global; clearing them keeps one case's cheats out of the next.
    ~ScopedCheats() { g_config = nullptr; }
};

}  // namespace

TEST(CoBuilderHudButtonGo, AClickAsksForTheBattleIntroUnlessTheButtonIsDisabled) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        UiLevel level(menu(target("go", "ui", 100, 100, 40, 20, "<uiButton/><builderHudButtonGo/>")) +
                      "<go name=\"director\"><director/></go>");
        std::vector<std::string>* states = recordStates(level);
        level.child("go")->co<CoUiButton>()->m_disabled = disabled;
        // A frame with the pointer over the button comes before the press, as with a real pointer.
        level.frame(100, 100);
        level.press(100, 100);
        level.release(100, 100);
        // Compares the whole list, so a second request from the same click would fail as well.
        EXPECT_EQ(*states, disabled ? std::vector<std::string>{} : std::vector<std::string>{"battleIntro"});
    }
}

TEST(CoBuilderHudButtonGo, WithoutAButtonItSaysSo) {
    UiLevel level(menu(target("go", "ui", 100, 100, 40, 20, "<builderHudButtonGo/>")));
    // The test makes no press: the message has to come from the start of the level.
    EXPECT_TRUE(level.log.saw("error", "Go button without a uiButton"));
}

namespace {

// The enemy-edit tool on the build space, a stand-in builder that never
// thinks (the test says what is hovered), a game object, and two ships.
std::string enemyEditLevel() {
    // "/enemy" is made from two templates, and the tests expect the first, "/enemyBase", as the
    // ship to edit. "/mine" is a ship of team 0, and "/loose" belongs to no ship.
    return menu(target("buildSpace", "ui", 960, 540, 960, 540, "<go name=\"tool\"><builderToolEnemyEdit/></go>")) +
           "<go name=\"builder\" isActive=\"false\"><shipBuilder/></go><go name=\"game\"><game/></go>"
           "<go name=\"enemyBase\" instance=\"false\"><ship/><teamOwned><teamId>1</teamId></teamOwned>"
           "<go name=\"plate\"><placement/></go></go>"
           "<go name=\"enemy\" templs=\"/enemyBase /other\"/>"
           "<go name=\"other\" instance=\"false\"/>"
           "<go name=\"mineBase\" instance=\"false\"><ship/><teamOwned><teamId>0</teamId></teamOwned>"
           "<go name=\"plate\"/></go>"
           "<go name=\"mine\" templs=\"/mineBase\"/>"
           "<go name=\"loose\"><placement/></go>";
}

}  // namespace

TEST(CoBuilderToolEnemyEdit, APressOnAnEnemyPieceEditsItsShipAndNothingElseDoes) {
    struct Case {
        const char* hovered;  // null: nothing
        bool down;
        const char* edited;  // the ship template asked for; "" when none
    };
    // The first row is the one that works; the others each change one thing: a release, a piece of
    // the player's team, a piece without a ship, nothing hovered.
    const Case cases[] = {
        {"/enemy.plate", true, "/enemyBase"},
        {"/enemy.plate", false, ""},
        {"/mine.plate", true, ""},
        {"/loose", true, ""},
        {nullptr, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hovered ? c.hovered : "nothing") + (c.down ? " press" : " release"));
        UiLevel level(enemyEditLevel());
        ScopedCheats cheats(level, true);
        // A global that outlives the level, so it is emptied before and after each case.
        g_editShipName.clear();
        // The tool starts again with the settings in place.
        GameObject* space = level.child("buildSpace");
        StrongPtr<GameObject> tool = level.env->findTempl("/menu.buildSpace.tool")->create(space, true);
        // Opened after the tool was made, so the tool's greeting is not among the lines compared
        // exactly below.
        LogCapture cheatLog("builderCheat", true);
        CoShipBuilder* builder = level.go("/builder")->co<CoShipBuilder>();
        builder->m_hovered = c.hovered ? level.go(c.hovered) : nullptr;
        // Called directly: the pointer plays no part, and the hovered piece is the one set above.
        tool->co<CoBuilderToolEnemyEdit>()->onPress(c.down);
        EXPECT_EQ(g_editShipName, c.edited);
        const std::vector<std::string> lines = cheatLog.lines();
        if (*c.edited) {
            EXPECT_EQ(lines, (std::vector<std::string>{std::string("editShip=") + c.edited}));
        } else {
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        g_editShipName.clear();
    }
}

TEST(CoBuilderToolEnemyEdit, WithoutCheatsItTakesNoPresses) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        UiLevel level(enemyEditLevel());
        ScopedCheats cheats(level, on);
        g_editShipName.clear();
        GameObject* space = level.child("buildSpace");
        // Opened before the tool is made, unlike in the test above, because the greeting logged at
        // its start is what is checked.
        LogCapture cheatLog("builderCheat", true);
        StrongPtr<GameObject> tool = level.env->findTempl("/menu.buildSpace.tool")->create(space, true);
        EXPECT_EQ(cheatLog.saw("Select enemy to edit"), on);
        level.go("/builder")->co<CoShipBuilder>()->m_hovered = level.go("/enemy.plate");
        level.frame(500, 500);
        // Goes through the pointer this time, not onPress, so it shows whether the tool takes
        // presses on the build space at all. The inactive builder leaves the hovered piece as set.
        level.press(500, 500);
        EXPECT_EQ(g_editShipName, on ? "/enemyBase" : "");
        g_editShipName.clear();
    }
}
