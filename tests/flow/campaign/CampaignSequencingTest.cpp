// Which level comes next: campaign levels by index with the saved ship,
// cutscenes before first visits, the level select with its intro, the enemy
// ship editor, and the developer inputs.

#include "LogCapture.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "engine/LevelScript.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/cutscene/CoCutscene.h"

#include <gtest/gtest.h>

namespace {

// Indexed by campaign level, in step with kKeys and with the level infos "1-1" to "1-4" that SetUp
// writes. Index 3, for example, is level "1-4", directory and key "d".
const char* const kLevelPath[] = {"/levels/spLevels/production/a/level", "/levels/spLevels/production/b/level",
                                  "/levels/spLevels/production/c/level", "/levels/spLevels/production/d/level"};
const char* const kKeys[] = {"a", "b", "c", "d"};

// Builds a small campaign in scratch folders: four levels with their own ships, a start screen, a
// level select and a cutscene level. Only "1-4" and the intro have a script, so level d is the one
// whose first visit leads through a cutscene. Tests write a save, create a level that reads it,
// ask its CoGame for something and look at the pending level.
class SequencingTest : public CampaignTest {
protected:
    // The order matters: the config can only be read once /config is mounted, and the language is
    // set before a script is looked up, since the script text lies in enScript.txt. Level scripts
    // and input are global, so both are reset to keep an earlier test's state out.
    void SetUp() override {
        CampaignTest::SetUp();
        std::string gos;
        for (int i = 0; i < 4; ++i) {
            gos += levelInfoGo("1-" + std::to_string(i + 1), displayName(std::string(1, char('A' + i))));
            const std::string dir = std::string("levels/spLevels/production/") + kKeys[i];
            m_tree.write(dir + "/level/objects.xml",
                         "<gos><go name=\"here\"/><go name=\"logic\"><levelLogic/></go></gos>");
            m_tree.write(dir + "/playerShip/objects.xml", "<gos><go name=\"ship\" instance=\"false\"/></gos>");
        }
        writeLevelInfos(gos);
        m_levelInfos = gos;
        m_tree.write("levels/start/objects.xml", "<gos><go name=\"here\"/></gos>");
        m_tree.write("levels/levelSelectMenu/objects.xml", "<gos><go name=\"here\"/></gos>");
        // The cutscene level: its directory, and beside it the object of the same path.
        m_tree.write("levels/cutscenes/objects.xml", "<gos><go name=\"base\"><focusGroup/><cutscene/></go></gos>");
        m_tree.write("levels/cutscenes/base/objects.xml", "<gos><go name=\"here\"/></gos>");
        m_assets.write("text/enScript.txt", "[1-4cutscene]\n-a\nFour\n[introcutscene]\n-a\nIntro\n");
        mountFolders();
        fs::mount("/assets", new fs::MountImplFopen(m_assets.path()));
        fs::mount("/config", new fs::MountImplFopen(m_config.path()));
        g_config = new Config("/config/config.xml");
        g_config->setString("language", "en");
        resetLevelScriptsForTests();
        resetInput();
    }
    // g_editShipName, the input, the level scripts and the config are globals that outlive a
    // level. Without this cleanup, the ship name set by the editor test would still be there when
    // the next test starts.
    void TearDown() override {
        resetInput();
        g_editShipName.clear();
        CampaignTest::TearDown();
        resetLevelScriptsForTests();
        g_config = nullptr;
    }

    // Replaces the whole saved file, so wins recorded by an earlier case vanish too. Call it
    // before creating a level, as the tests do, so that the level's player data starts from it.
    // lastLevel is an index from 0, while the started entries are level keys such as "d".
    void savePlayer(int lastLevel, const std::string& started) {
        m_save.write("objects/playerData/objects.xml", "<gos><go name=\"playerData\"><playerData><lastLevel>" +
                                                           std::to_string(lastLevel) + "</lastLevel><startedLevels>" +
                                                           started + "</startedLevels></playerData></go></gos>");
    }
    // A fresh current level, as if the player stood on the start screen.
    CoGame& startOn() {
        endCurrentLevel();
        createLevelEnv("/levels/start", {}, {});
        // The returned object belongs to g_currentEnv. Once gameFrame() has switched levels the
        // reference must not be used any more; fetch it again with findCoGame(*g_currentEnv).
        return *findCoGame(*g_currentEnv);
    }
    // Null unless the current level is the cutscene level, so the tests assert on the result
    // before they use it.
    static CoCutscene* cutscene() {
        GameObject* base = g_currentEnv->findGo(CoGame::kCutsceneLevel);
        return base ? base->find<CoCutscene>() : nullptr;
    }

    ScratchFolder m_assets;
    ScratchFolder m_config;
    // Kept so that a test can write these four again together with a further level.
    std::string m_levelInfos;  ///< the four levels' templates
};

TEST_F(SequencingTest, LoadLevelTakesTheLastLevelPlaysAFirstVisitsCutsceneAndSavesTheIndex) {
    struct Case {
        const char* name;
        // -1 stands for the saved lastLevel, here 3; other values are indexes into the level list.
        int index;
        bool skipCutscene;
        const char* started;  // "startedLevels" entries
        const char* next;     // the pending level
        // Also picks the key of the expected ship folder, and in the cutscene case it is the index
        // the cutscene must carry on to its level.
        int savedLast;        // "lastLevel" afterwards
    };
    const Case cases[] = {
        {"unstarted, scripted: its cutscene first", -1, false, "", CoGame::kCutsceneLevel, 3},
        {"started: the level", -1, false, "<entry>d</entry>", kLevelPath[3], 3},
        {"skip-cutscene: the level at once", -1, true, "", kLevelPath[3], 3},
        {"no script: the level at once", 2, false, "", kLevelPath[2], 2},
        {"an index past the list is kept inside it", 99, true, "", kLevelPath[3], 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        savePlayer(3, c.started);
        CoGame& game = startOn();
        game.loadLevel(c.index, c.skipCutscene);
        EXPECT_EQ(game.m_nextLevel, c.next);
        // With a cutscene pending, the ship argument and the save are not looked at; there the
        // level index handed to the cutscene is checked after the switch.
        if (std::string(c.next) != CoGame::kCutsceneLevel) {
            const std::string key = kKeys[c.savedLast];
            // The level sees its ship under /playerShip, which is mapped to a save folder named
            // after the level key, such as levelShip_d for index 3. Each level thus keeps a ship
            // of its own.
            EXPECT_EQ(game.m_levelArgs, (CoGame::LevelArgs{{"/playerShip", "/save/playerShips/levelShip_" + key}}));
            EXPECT_NE(savedPlayerData().find("<lastLevel>" + std::to_string(c.savedLast) + "</lastLevel>"),
                      std::string::npos)
                << savedPlayerData();
        }
        // Carries out the pending switch, which loadLevel only records. From here on `game`
        // belongs to the replaced level, so the checks below go through g_currentEnv.
        gameFrame();
        if (std::string(c.next) == CoGame::kCutsceneLevel) {
            ASSERT_TRUE(cutscene());
            EXPECT_EQ(cutscene()->m_levelIndex, c.savedLast);
            EXPECT_EQ(cutscene()->m_script.get(), findLevelScript("1-4cutscene"));
        } else {
            EXPECT_TRUE(g_currentEnv->findGo("/playerShip/ship")) << "the level reaches its saved ship";
        }
    }
}

// Index -1 means "the level select" both when a cutscene is requested and when it ends; any other
// index used here names the level that follows. The save is a new player's in each case, so the
// intro would be due, and only showLevelSelect(false) with cutscenes on plays it.
TEST_F(SequencingTest, TheLevelSelectAndCutscenesGoOnAsAsked) {
    struct Case {
        const char* name;
        bool playCutscenes;
        std::function<void(CoGame&)> ask;
        const char* next;
    };
    const Case cases[] = {
        {"a new player's level select plays the intro", true, [](CoGame& g) { g.showLevelSelect(false); },
         CoGame::kCutsceneLevel},
        {"with cutscenes off it goes straight on", false, [](CoGame& g) { g.showLevelSelect(false); },
         CoGame::kLevelSelect},
        {"skip-intro", true, [](CoGame& g) { g.showLevelSelect(true); }, CoGame::kLevelSelect},
        {"a name without script, index -1: the level select without the intro check", true,
         [](CoGame& g) { g.playCutscene("nothing", -1); }, CoGame::kLevelSelect},
        {"a name without script, a level: the level", true, [](CoGame& g) { g.playCutscene("nothing", 1); },
         kLevelPath[1]},
        {"the end of a cutscene before the level select", true, [](CoGame& g) { g.cutsceneDone(-1); },
         CoGame::kLevelSelect},
        {"the end of a cutscene before a level", true, [](CoGame& g) { g.cutsceneDone(2); }, kLevelPath[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        savePlayer(0, "");
        // Set in each pass because the config outlives the level, and a value from the previous
        // case would otherwise carry over.
        g_config->setBool("playCutscenes", c.playCutscenes);
        CoGame& game = startOn();
        LogCapture errors("error");
        c.ask(game);
        EXPECT_EQ(game.m_nextLevel, c.next);
        EXPECT_EQ(errors.lines().size(), std::string(c.next).empty() ? 1u : 0u);
    }
}

// Its pending level would be "/level", a path of no level.
TEST_F(SequencingTest, ALevelWithoutAProductionDirectoryIsRefused) {
    // The new level gets index 4 and key "e", but no directory is written for it. The save lists
    // it as started, so a first-visit cutscene cannot be what keeps it from loading.
    writeLevelInfos(m_levelInfos + levelInfoGo("1-5", displayName("E")));
    savePlayer(0, "<entry>e</entry>");
    CoGame& game = startOn();
    LogCapture errors("error");
    game.loadLevel(4, false);
    EXPECT_FALSE(game.hasNextLevel());
    ASSERT_EQ(errors.lines().size(), 1u);
    EXPECT_NE(errors.lines()[0].find("no production directory"), std::string::npos) << errors.lines()[0];
    // The refusal has to come before the save is touched. Otherwise lastLevel would be 4 and the
    // next loadLevel(-1, ...) would ask for the same unloadable level.
    EXPECT_NE(savedPlayerData().find("<lastLevel>0</lastLevel>"), std::string::npos) << "nothing saved";
}

// Follows the whole path of a first visit: loadLevel puts the cutscene in front of level d,
// skipping it makes the level pending, and the next frame loads it along with its ship.
TEST_F(SequencingTest, ACutscenesEndReturnsToItsLevel) {
    savePlayer(3, "");
    startOn().loadLevel(-1, false);
    gameFrame();
    ASSERT_TRUE(cutscene());
    cutscene()->onSkip();
    // Skipping need not end the cutscene at once, so the level is given up to 200 frames, about
    // 3.3 seconds. think() is called instead of gameFrame() so that the pending level can still be
    // read before the switch happens.
    for (int frame = 0; frame < 200 && !findCoGame(*g_currentEnv)->hasNextLevel(); ++frame)
        g_currentEnv->think(1.0f / 60);
    EXPECT_EQ(findCoGame(*g_currentEnv)->m_nextLevel, kLevelPath[3]);
    gameFrame();
    EXPECT_TRUE(g_currentEnv->findGo("/activeLevel/here"));
    EXPECT_TRUE(g_currentEnv->findGo("/playerShip/ship"));
}

// editShip() leaves the ship's name in g_editShipName, which survives the level change, and loads
// the saved last level: index 1, hence key "b".
TEST_F(SequencingTest, EditShipReloadsTheLastLevelForTheEditor) {
    savePlayer(1, "<entry>b</entry>");
    startOn().editShip("enemyOne");
    gameFrame();
    EXPECT_EQ(g_editShipName, "enemyOne");
    EXPECT_TRUE(g_currentEnv->findGo("/activeLevel/logic"));
    EXPECT_EQ(g_currentEnv->findGo("/activeLevel/logic")->co<CoLevelLogic>()->m_level->co<CoLevelInfo>()->m_levelKey,
              "b");
}

// The developer inputs act only with cheats on: "restartLevel" writes a win
// into the saved progress.
TEST_F(SequencingTest, DeveloperInputsNeedCheats) {
    struct Case {
        bool cheats;
        int key;  // F8 "cheatRealLevelSelect", F9 "restartLevel"
        bool levelSelect;
        bool won;
    };
    const Case cases[] = {
        {false, 289, false, false}, {false, 290, false, false}, {true, 289, true, false}, {true, 290, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cheats) + " " + std::to_string(c.key));
        savePlayer(1, "<entry>b</entry>");
        g_config->setBool("cheats", c.cheats);
        g_config->setBool("playCutscenes", false);
        endCurrentLevel();
        createLevelEnv(kLevelPath[1], {}, {});
        CoLevelLogic* logic = g_currentEnv->findGo("/activeLevel/logic")->co<CoLevelLogic>();
        // Clears keys left from before, so that keyDown() followed by updateInput() counts as a
        // new press in the coming frame.
        resetInput();
        keyDown(c.key);
        updateInput();
        gameFrame();
        // Read before the next frame, which may replace the level and its logic.
        const bool ending = logic->isBattleEnding();
        gameFrame();  // held: the win is not recorded twice
        EXPECT_EQ(findCoGame(*g_currentEnv)->m_nextLevel, c.levelSelect ? CoGame::kLevelSelect : "");
        EXPECT_EQ(ending, c.won);
        // The win must show up both in the live player data and in the saved file checked next.
        // Without cheats, or with the level select key, neither may change.
        EXPECT_EQ(findPlayerData(*g_currentEnv)->isLevelBeaten("b"), c.won);
        EXPECT_EQ(savedPlayerData().find("<val>8000</val>") != std::string::npos, c.won) << savedPlayerData();
        if (c.won) {
            EXPECT_EQ(logic->m_losingTeam, 1);
            EXPECT_EQ(findPlayerData(*g_currentEnv)->usedMaterialOf("b"), 8000);
            EXPECT_EQ(findPlayerData(*g_currentEnv)->usedGunOf("b"), 40);
        }
        // Released so that the next pass, and the check after the loop that uses key 290 again,
        // begin with a fresh press.
        keyUp(c.key);
    }
    // Where no battle runs, "restartLevel" does nothing.
    g_config->setBool("cheats", true);
    // The start level holds no levelLogic, so there is no battle to end. With cheats on, the
    // missing battle is the only thing that can keep the key from acting.
    endCurrentLevel();
    createLevelEnv("/levels/start", {}, {});
    keyDown(290);
    updateInput();
    gameFrame();
    EXPECT_FALSE(findCoGame(*g_currentEnv)->hasNextLevel());
}

}  // namespace
