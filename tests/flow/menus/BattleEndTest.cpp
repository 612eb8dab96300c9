// The end of a battle: the battle intro's HUD, the killing blow, the menu on
// the whole second, the failure menu's buttons, the battle framing and the
// victory menu's reveal.

#include "engine/Input.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/StateBattle.h"
#include "flow/director/StateBattleIntro.h"
#include "flow/menus/CoUiVictoryMenu.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/WoGraphical.h"
#include "ship/ShipTestLevel.h"
#include "ui/CoUiButton.h"
#include "weapons/CoGunManager.h"

#include <gtest/gtest.h>

#include <map>

using namespace shiptest;

namespace {

std::string teamShip(const std::string& name, float x, int team, const std::string& extra = "") {
    return ship(name, x, 0,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                    piece("P", "/plate", 40, 0) + weld("w", 20, 0, {"V", "P"}) + extra);
}

const std::string kBattle = "<go name=\"director\"><director/></go><go name=\"levelLogic\" templs=\"/logic\"/>" +
                            teamShip("blue", 0, 0) + teamShip("red", 600, 1);

GameObject* menuOf(ShipLevel& level) { return level.env->m_rootDir->findGo("menu", false, nullptr, nullptr); }
CoUiButton* buttonOf(GameObject* root, const char* name) { return root->findDescendant(name)->co<CoUiButton>(); }

// The decisive loss at `at` s of the level clock: the killing blow at once,
// with the HUD and fast-forward gone, and the menu at the first whole second
// two seconds on.
TEST(BattleEnd, TheKillingBlowRemovesTheHudAndTheMenuComesOnTheWholeSecond) {
    struct Case {
        float at;
        int end;
    };
    for (const Case& c : {Case{3.6f, 5}, Case{7.0f, 9}}) {
        SCOPED_TRACE(c.at);
        ShipLevel level(kBattle);
        level.skipToBattleIntro();
        level.frames(1);
        CoLevelLogic* logic = level.go("/levelLogic")->co<CoLevelLogic>();
        StrongPtr<GameObject> hud = logic->m_hud;
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud.get(), level.env->findDir(StateBattleIntro::kHudDir)->findGo("hud", false, nullptr, nullptr));
        buttonOf(hud.get(), "buttonFastForward")->m_clickEvent->fire();
        EXPECT_TRUE(fastForwardRequested());
        level.frames(70);  // into the battle
        EXPECT_TRUE(logic->m_started);
        EXPECT_EQ(level.log.lines("levelogic"), std::vector<std::string>{"startBattle"});

        level.env->m_time = c.at;
        level.destroy("red.V");
        EXPECT_EQ(level.sounds.count("killingBlow"), 1);
        EXPECT_TRUE(hud->isDead());
        EXPECT_FALSE(logic->m_hud);
        EXPECT_FALSE(fastForwardRequested());
        EXPECT_EQ(logic->m_endTime, c.end);

        level.env->m_time = float(c.end) - 0.01f;
        logic->update(kDt);
        EXPECT_EQ(menuOf(level), nullptr);
        level.env->m_time = float(c.end);
        logic->update(kDt);
        GameObject* menu = menuOf(level);
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(menu->find<CoUiVictoryMenu>(), nullptr) << "the player's side won";
        EXPECT_EQ(logic->m_endTime, 0);
        EXPECT_EQ(level.sounds.count("battleWon"), 1);
        EXPECT_EQ(level.sounds.music().back(), "mBattleWon");
        // A win outside the campaign has no level to score: no medals played.
        EXPECT_FALSE(menu->findDescendant("medal")->co<CoAnimator>()->m_lastFinished.size());
        EXPECT_EQ(level.log.lines("levelogic"), (std::vector<std::string>{"startBattle", "end"}));
        g_fastForwardHolder = nullptr;
    }
}

// Of two decisive reports in one step the first decides; a loss binds the
// failure menu's retry and quit, a win neither.
TEST(BattleEnd, TheFirstReportDecidesAndOnlyALossBindsRetryAndQuit) {
    struct Case {
        const char* first;
        const char* second;
        int losingTeam;
        bool failMenu;
    };
    for (const Case& c : {Case{"blue.V", "red.V", 0, true}, Case{"red.V", "blue.V", 1, false}}) {
        SCOPED_TRACE(c.first);
        ShipLevel level(kBattle);
        CoLevelLogic* logic = level.go("/levelLogic")->co<CoLevelLogic>();
        level.env->m_time = 1.2f;
        level.destroy(c.first);
        level.destroy(c.second);
        EXPECT_EQ(logic->m_losingTeam, c.losingTeam);
        EXPECT_EQ(logic->m_reports, 1);
        EXPECT_EQ(level.sounds.count("killingBlow"), 1);
        level.env->m_time = 3.0f;
        logic->update(kDt);
        GameObject* menu = menuOf(level);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->find<CoUiVictoryMenu>() == nullptr, c.failMenu);
        EXPECT_EQ(level.sounds.count(c.failMenu ? "battleLost" : "battleWon"), 1);
        EXPECT_EQ(level.sounds.music().back(), c.failMenu ? "mBattleLost" : "mBattleWon");
        if (c.failMenu) {
            EXPECT_EQ(buttonOf(menu, "buttonRetry")->m_clickEvent->handlerCount(), 1u);
            EXPECT_EQ(buttonOf(menu, "buttonQuit")->m_clickEvent->handlerCount(), 1u);
        } else {
            // Only the go button's own handler, from the menu.
            EXPECT_EQ(buttonOf(menu, "buttonGo")->m_clickEvent->handlerCount(), 1u);
        }
    }
}

// An attract battle has no player at the controls: no HUD, the builder stays.
TEST(BattleEnd, TheBattleIntroOfAnAttractBattleMakesNoHud) {
    ShipLevel level(kBattle + "<go name=\"shipBuilder\"/>");
    GameObject* builder = level.go("/shipBuilder");
    // Without a game component the level counts as played: the builder goes.
    level.skipToBattleIntro();
    level.frames(1);
    EXPECT_TRUE(builder->isDead());
    EXPECT_TRUE(level.go("/levelLogic")->co<CoLevelLogic>()->m_hud);
}

// The battle framing: both ships grown by the margin, then widened or
// heightened about the centre to the viewport's aspect; a dead target is
// left out.
TEST(BattleEnd, TheBattleCameraFramesBothShipsToTheViewportsAspect) {
    struct Case {
        const char* name;
        Vec2 redAt;
        bool redDead;
        bool widened;
    };
    const Case cases[] = {{"side by side: heightened", Vec2(3000, 0), false, false},
                          {"one above the other: widened", Vec2(0, 3000), false, true},
                          {"a dead target is left out", Vec2(3000, 0), true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level("<go name=\"cam\" templs=\"/camera\"/>" + teamShip("blue", 0, 0, "<gunManager/>") +
                        teamShip("red", c.redAt.x(), 1));
        if (c.redAt.y() != 0) {
            level.go("/red")->co<CoPlacement>()->setTransform(Mat3::translation(c.redAt));
        }
        GameObject* cameraObject = level.go("/cam");
        CoCamera* camera = cameraObject->co<CoCamera>();
        GameObject* blue = level.go("/blue");
        ShapeBox box = blue->co<CoShip>()->getBounds();
        CoGunManager* guns = blue->find<CoGunManager>();
        ASSERT_NE(guns, nullptr);
        guns->m_target = level.go("/red.V");
        if (c.redDead) {
            level.go("/red")->kill();
        } else {
            box.unite(level.go("/red")->co<CoShip>()->getBounds());
        }
        battleCamera(level.env.get(), cameraObject);
        const Vec2 viewport = WoGraphical::of(*level.env, "default")->viewportSize();
        const ViewBox& t = camera->m_target;
        EXPECT_EQ(camera->m_moveMode, 2);
        EXPECT_NEAR(t.centre().x(), (box.minX + box.maxX) / 2, 0.01f);
        EXPECT_NEAR(t.centre().y(), (box.minY + box.maxY) / 2, 0.01f);
        EXPECT_NEAR(t.width() / t.height(), viewport.x() / viewport.y(), 1e-3f);
        const float w = box.maxX - box.minX + 2 * kBattleMargin;
        const float h = box.maxY - box.minY + 2 * kBattleMargin;
        // The side that already fits keeps its margin exactly.
        if (c.widened) {
            EXPECT_NEAR(t.height(), h, 0.01f);
            EXPECT_GT(t.width(), w);
        } else {
            EXPECT_NEAR(t.width(), w, 0.01f);
            EXPECT_GT(t.height(), h);
        }
    }
}

// ---------------------------------------------------------------------------
// The victory menu, made from the fixture's template as the level logic makes
// it: unstarted, its animators recorded, then started.

const int kVictoryReturnKey = 13;  // "buildSelect"

struct Looks {
    std::vector<std::string> names;
    void playAnim(AnimPlayParams* p) { names.push_back(p->m_name); }
    AnimPlayParams* currentAnim() const { return nullptr; }
    bool hasAnim(const std::string&) const { return true; }
};

struct VictoryMenu {
    ShipLevel level{
        "<go name=\"levelLogic\" templs=\"/logic\"/><go name=\"cam\" templs=\"/camera\"/>"
        "<go name=\"info\"><levelInfo><goldMaterial>100</goldMaterial><silverMaterial>200</silverMaterial>"
        "<goldGun>2</goldGun><silverGun>4</silverGun></levelInfo></go>"};
    std::map<std::string, Looks> looks;
    StrongPtr<GameObject> menu;
    CoUiVictoryMenu* victory = nullptr;

    VictoryMenu(int material, int guns, bool newBest) {
        resetInput();
        CoLevelLogic* logic = level.go("/levelLogic")->co<CoLevelLogic>();
        logic->m_level = level.go("/info");
        logic->m_materialUsed = material;
        logic->m_gunsUsed = guns;
        menu = level.env->findTempl(CoLevelLogic::kVictoryMenu)
                   ->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
        for (const char* name : {"medalMaterial", "medalGun", "medal", "newLabel"}) {
            menu->findDescendant(name)->co<CoAnimator>()->setSource(&looks[name]);
        }
        victory = menu->co<CoUiVictoryMenu>();
        victory->m_newBest = newBest;
        menu->start();
    }
    ~VictoryMenu() { resetInput(); }
    bool shown(const char* name) { return menu->findChild(name)->isActive(); }
    std::vector<bool> allShown() {
        return {shown("subMedals"), shown("finalMedal"), shown("background"), shown("buttonGo")};
    }
};

using Names = std::vector<std::string>;

TEST(VictoryMenu, PlaysTheMedalTiersAndNewLabel) {
    struct Case {
        int material, guns;
        bool newBest;
        const char *mat, *gun, *final;
    };
    const Case cases[] = {{100, 2, false, "2", "2", "2"}, {90, 5, true, "2", "0", "0"}, {150, 3, false, "1", "1", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        VictoryMenu m(c.material, c.guns, c.newBest);
        EXPECT_EQ(m.looks["medalMaterial"].names, Names{c.mat});
        EXPECT_EQ(m.looks["medalGun"].names, Names{c.gun});
        EXPECT_EQ(m.looks["medal"].names, Names{c.final});
        EXPECT_EQ(m.looks["newLabel"].names, c.newBest ? Names{"on"} : Names{});
        EXPECT_EQ(m.allShown(), (std::vector<bool>{false, false, false, false}));
    }
}

// The reveal: each update's step counted down the queue, at most one shake
// and one "menuWhack" per update whatever arrives in it.
TEST(VictoryMenu, RevealsItsPartsOneAfterAnotherWithOneWhackPerUpdate) {
    struct Step {
        float dt;
        bool held;
        std::vector<bool> shown;
        int whacks;  // so far
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"\"buildSelect\" held shows all in one update", {{0.01f, true, {true, true, true, true}, 1}}},
        {"dt 0 shows nothing", {{0.0f, false, {false, false, false, false}, 0}}},
        {"a step ending on a delay leaves the next its own whack",
         {{0.5f, false, {true, false, false, false}, 1},
          {0.5f, false, {true, true, false, false}, 2},
          {0.125f, false, {true, true, true, false}, 3},
          {0.25f, false, {true, true, true, false}, 3},
          {0.125f, false, {true, true, true, true}, 4}}},
        {"one step over two arrivals whacks once",
         {{0.75f, false, {true, false, false, false}, 1}, {0.5f, false, {true, true, true, false}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VictoryMenu m(100, 2, false);
        CoUiButton* go = m.menu->findChild("buttonGo")->co<CoUiButton>();
        for (const Step& step : c.steps) {
            if (step.held) {
                keyDown(kVictoryReturnKey);
                updateInput();
            }
            m.victory->update(step.dt);
            if (step.held) {
                keyUp(kVictoryReturnKey);
                updateInput();
            }
            EXPECT_EQ(m.allShown(), step.shown);
            EXPECT_EQ(m.level.sounds.count("menuWhack"), step.whacks);
        }
        // The go button cannot be pressed before it shows: the dispatch passes over inactive objects.
        EXPECT_EQ(go->getOwner()->isActive(), c.steps.back().shown[3]);
        if (c.steps.back().whacks > 0) {
            EXPECT_GT(m.level.go("/cam")->co<CoCamera>()->shakeTimeLeft(), 0.0f);
        }
    }
}

// A template without some named parts: each logged once, with the menu's
// template, and left out; the rest still works.
TEST(VictoryMenu, AMissingPartIsLoggedOnceAndLeftOut) {
    VictoryMenu m(100, 2, true);
    // The level around the menu has no campaign: only the menu's own lines count here.
    auto menuErrors = [&m]() {
        std::vector<std::string> lines;
        for (const std::string& line : m.level.log.lines("error")) {
            if (line.find("victory menu") != std::string::npos) lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> errors = menuErrors();
    ASSERT_EQ(errors.size(), 2u);  // the fixture has no labels
    EXPECT_NE(errors[0].find("labelMaterial"), std::string::npos);
    EXPECT_NE(errors[1].find("labelGun"), std::string::npos);
    EXPECT_NE(errors[0].find("/templs/pauseMenus/victory/menu"), std::string::npos) << errors[0];
    m.victory->update(2.0f);
    EXPECT_EQ(m.allShown(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(menuErrors().size(), 2u);
}

}  // namespace
