/*
 * Checks how a battle is decided and what its end does: which lost guns finish a team, which
 * levels are reported as unable to end, which campaign level the logic takes, and how a win is
 * recorded. The battle tests build a level from text with ShipLevel and read its log. The campaign
 * tests write templates and player data into CampaignTest's scratch folders first and make an
 * environment afterwards, so that it starts from those files. What one environment saves is there
 * for the next, which the medal test relies on and the last-level test avoids by rewriting the
 * file.
 */
#include "flow/campaign/CoLevelLogic.h"

#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/menus/CoUiVictoryMenu.h"
#include "ship/ShipTestLevel.h"
#include "ship/contracts/BattlePhase.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

// A team-1 ship whose guns G1 and G2 sit on plates welded to the core.
std::string gunShip() {
    // Each weld lies halfway between the core at 0 and a plate at 40 to either side. The pieces
    // are found later by ship and piece name together, as in "/red.G1".
    return ship("red", 0, 0,
                "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                    piece("G1", "/gunPlate", -40, 0) + piece("G2", "/gunPlate", 40, 0) +
                    weld("w1", -20, 0, {"V", "G1"}) + weld("w2", 20, 0, {"V", "G2"}));
}

TEST(CoLevelLogic, ATeamLosesWhenNoOtherGunSitsOnAConnectedPiece) {
    ShipLevel level("<go name=\"levelLogic\" templs=\"/logic\"/>" + gunShip());
    CoLevelLogic* logic = level.go("/levelLogic")->co<CoLevelLogic>();
    // The clock is set before any report because the end time counts from it: 3.5 plus a delay of
    // 1.5 gives the 5.0 expected below.
    level.env->m_time = 3.5f;
    // G1 is only reported lost and stays welded on in both calls. That the second call ends the
    // battle shows that the reported gun itself is left out when the team's remaining guns are
    // looked for.
    logic->onGunLost(level.go("/red.G1"));
    EXPECT_FALSE(logic->isBattleEnding());  // G2 still works
    EXPECT_TRUE(level.log.lines("levelogic").empty());

    // G2 is cut loose but not destroyed: a gun that still exists no longer counts once its piece
    // has lost its connection.
    level.pieceOf("/red.G2")->disconnect();
    logic->onGunLost(level.go("/red.G1"));
    EXPECT_TRUE(logic->isBattleEnding());
    EXPECT_EQ(logic->m_losingTeam, 1);
    EXPECT_EQ(logic->m_endTime, 5.0f);
    // The end is logged once, when it is decided; later reports change nothing.
    logic->onGunLost(level.go("/red.G2"));
    // A destroyed victory piece is another way to report a loss, and it too must leave a decided
    // battle alone.
    logic->onVictoryPieceDestroyed(level.go("/red.V"));
    EXPECT_EQ(level.log.lines("levelogic"), std::vector<std::string>{"end"});
}

// A level whose battle can never end says so when it starts.
TEST(CoLevelLogic, ALevelWithoutAnEnemyShipOrGroundIsReportedWhenItStarts) {
    // gunShip() is on team 1 and serves as the enemy, while playerShip is on team 0, so a level
    // with playerShip alone still lacks an enemy.
    const std::string logic = "<go name=\"levelLogic\" templs=\"/logic\"/>";
    const std::string ground = "<go name=\"floor\" templs=\"/ground\"/>";
    const std::string playerShip =
        ship("blue", 0, -100, "<teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0));
    struct Case {
        const char* what;
        std::string gos;
        bool noEnemy, noGround;
    } cases[] = {
        {"a whole level", logic + ground + gunShip() + playerShip, false, false},
        {"only the player's ship", logic + ground + playerShip, true, false},
        {"no ground", logic + gunShip() + playerShip, false, true},
        {"neither", logic, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipLevel level(c.gos);
        // Reads the log anew at each call and keeps just the two reports under test, so that other
        // errors of these sparse levels do not upset the counts.
        const auto reports = [&level] {
            std::vector<std::string> out;
            for (const std::string& line : level.log.lines("error"))
                if (line.find("the level has no") != std::string::npos) out.push_back(line);
            return out;
        };
        EXPECT_TRUE(reports().empty()) << "not before the level runs";
        // The check belongs to the running level, not to its building. Three frames instead of one
        // would reveal a report that is repeated every frame.
        level.frames(3);
        const std::vector<std::string> lines = reports();
        // The flags add up as numbers: a level with neither expects 1 + 1 = 2 lines, a whole level
        // 0.
        EXPECT_EQ(lines.size(), size_t(c.noEnemy) + size_t(c.noGround)) << "once, at the start";
        EXPECT_EQ(level.log.saw("error", "no enemy ship"), c.noEnemy);
        EXPECT_EQ(level.log.saw("error", "no ground"), c.noGround);
        for (const std::string& line : lines) EXPECT_NE(line.find("level.xml:1:"), std::string::npos) << line;
    }
}

// Both questions take an environment and look for a director in it. The intro flag and the battle
// flag are independent, and the answer is false without a director or without an environment.
TEST(CoLevelLogic, TheBattleFlagsComeFromTheDirector) {
    ShipLevel level("<go name=\"director\"><director/></go>");
    EXPECT_FALSE(isBattleIntroStarted(level.env.get()));
    EXPECT_FALSE(isBattleStarted(level.env.get()));
    CoDirector* director = level.go("/director")->co<CoDirector>();
    director->m_battleIntroStarted = true;
    EXPECT_TRUE(isBattleIntroStarted(level.env.get()));
    EXPECT_FALSE(isBattleStarted(level.env.get()));
    director->m_battleStarted = true;
    EXPECT_TRUE(isBattleStarted(level.env.get()));

    ShipLevel none("");
    EXPECT_FALSE(isBattleStarted(none.env.get()));
    EXPECT_FALSE(isBattleIntroStarted(nullptr));
}

// The level logic learns at its start which campaign level runs: the one at
// the player data's last level, kept inside the list.
TEST_F(CampaignTest, LevelLogicStartTakesTheLevelAtTheLastLevel) {
    struct Case {
        int lastLevel;
        const char* key;
        int maxMaterial;
    };
    // With two levels the valid indexes are 0 and 1, so 7 is pulled down to 1 and -2 up to 0. The
    // keys are the display names in lower case, not the object names "1-1" and "1-2".
    const Case cases[] = {{0, "a", 300}, {1, "b", 450}, {7, "b", 450}, {-2, "a", 300}};
    writeLevelInfos(levelInfoGo("1-1", displayName("A") + "<maxMaterial>300</maxMaterial>") +
                    levelInfoGo("1-2", displayName("B") + "<maxMaterial>450</maxMaterial><maxGuns>3</maxGuns>"));
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLevel);
        // Written anew for each case and before the environment is made, so that the started
        // levels saved by the case before are gone and m_startedLevels holds one key.
        m_save.write("objects/playerData/objects.xml", "<gos><go name=\"playerData\"><playerData><lastLevel>" +
                                                           std::to_string(c.lastLevel) +
                                                           "</lastLevel></playerData></go></gos>");
        Env& env = freshEnv();
        // No battle has to run: looking up the template is enough to have the logic started and
        // its level chosen.
        CoLevelLogic* logic = env.findGo("/templs/logic/logic")->co<CoLevelLogic>();
        ASSERT_TRUE(logic->m_level);
        EXPECT_EQ(logic->m_level->co<CoLevelInfo>()->m_levelKey, c.key);
        CoPlayerData* data = findPlayerData(env);
        EXPECT_EQ(data->levelMaxMaterial(), c.maxMaterial);
        EXPECT_EQ(data->m_startedLevels, std::vector<std::string>{c.key});
        // The started mark must reach the save file as well as the player data in memory.
        EXPECT_NE(savedPlayerData().find(std::string("<entry>") + c.key + "</entry>"), std::string::npos)
            << savedPlayerData();
    }
}

TEST_F(CampaignTest, LevelLogicStartInAnAttractBattleMarksNothing) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A")));
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    Env& env = freshEnv();
    // The flag has to be set before the logic template is looked up, because the logic decides at
    // its start whether to mark the level as started.
    env.findGo(kGameTempl)->co<CoGame>()->m_attract = true;
    CoLevelLogic* logic = env.findGo("/templs/logic/logic")->co<CoLevelLogic>();
    ASSERT_TRUE(logic->m_level) << "the attract battle still knows its level";
    EXPECT_TRUE(findPlayerData(env)->m_startedLevels.empty());
    EXPECT_FALSE(logic->m_level->co<CoLevelInfo>()->m_started);
}

TEST_F(CampaignTest, LevelLogicStartWithoutACampaignHasNoLevel) {
    // An empty level list leaves the logic without a level, and the material limit then reads 0
    // instead of failing.
    writeLevelInfos("");
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    Env& env = freshEnv();
    EXPECT_FALSE(env.findGo("/templs/logic/logic")->co<CoLevelLogic>()->m_level);
    EXPECT_EQ(findPlayerData(env)->levelMaxMaterial(), 0);
}

// A won battle of a campaign level: the victory menu learns whether the run
// is new (the level's first win, or a better medal than its best), and the
// win is saved; an equal medal is not new.
TEST_F(CampaignTest, AWinRecordsTheMedalAndTellsTheMenuWhetherItIsNew) {
    // Less is better for both figures. 150 material and 3 guns miss the gold limits 100 and 2 but
    // keep within silver's 200 and 4. The third case sits exactly on the gold limits and must
    // still count as gold.
    writeLevelInfos(levelInfoGo("1-1", displayName("A") +
                                           "<goldMaterial>100</goldMaterial><silverMaterial>200</silverMaterial>"
                                           "<goldGun>2</goldGun><silverGun>4</silverGun>"));
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    m_tree.write("templs/pauseMenus/victory/objects.xml",
                 "<gos><go name=\"menu\" instance=\"false\"><uiVictoryMenu/></go></gos>");
    struct Case {
        int material, guns;
        bool newBest;
    };
    // One after another on the same level: first win silver, silver again, then gold.
    const Case cases[] = {{150, 3, true}, {190, 4, false}, {100, 2, true}, {100, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        // Each case gets a new environment while the save folder stays, so the best medal so far
        // comes from the saved player data. The cases therefore depend on their order.
        Env& env = freshEnv();
        CoLevelLogic* logic = env.findGo("/templs/logic/logic")->co<CoLevelLogic>();
        ASSERT_TRUE(logic->m_level);
        // There is no ship in this environment, so the figures a battle would have gathered are
        // set by hand.
        logic->m_materialUsed = c.material;
        logic->m_gunsUsed = c.guns;
        logic->endBattle(true);
        // endBattle() places the menu beside the logic, so it is found under the logic's folder
        // and not under the one its template was written to.
        GameObject* menu = env.findGo("/templs/logic/menu");
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->co<CoUiVictoryMenu>()->m_newBest, c.newBest);
        EXPECT_NE(savedPlayerData().find("<entry>a</entry>"), std::string::npos) << savedPlayerData();
    }
}

// An attract battle has nobody to show a menu to: it moves on to the next
// attract ship.
TEST_F(CampaignTest, AnAttractBattleEndsWithTheNextAttractShip) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A")));
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    m_tree.write("templs/pauseMenus/victory/objects.xml",
                 "<gos><go name=\"menu\" instance=\"false\"><uiVictoryMenu/></go></gos>");
    Env& env = freshEnv();
    CoGame* game = env.findGo(kGameTempl)->co<CoGame>();
    game->m_attract = true;
    game->m_attractIndex = 1;
    // Has to exist before endBattle() so that a sound played there would be recorded.
    SoundRecorder sounds;
    env.findGo("/templs/logic/logic")->co<CoLevelLogic>()->endBattle(false);
    EXPECT_EQ(game->m_attractIndex, 2);
    // This is the place where a won battle puts its menu; the template exists here too, so null
    // means that none was made.
    EXPECT_EQ(env.m_rootDir->findGo("/templs/logic/menu", false, nullptr, nullptr), nullptr);
    EXPECT_TRUE(sounds.effects().empty());
}

}  // namespace
