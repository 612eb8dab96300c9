// The game's own campaign data: four levels in two worlds, each with its
// production directory, default player ship and attract ship.

#include "LogCapture.h"
#include "SampleData.h"
#include "SampleLevelPlay.h"
#include "builder/CoBuildZone.h"
#include "builder/CoShipBuilder.h"
#include "builder/ShipWelds.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "builder/tools/CoBuilderToolDelete.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "engine/LevelScript.h"
#include "engine/PointerTestSupport.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/cutscene/CoCutscene.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBuild.h"
#include "flow/menus/CoUiVictoryMenu.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "physics/CoRevoluteJoint.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "ship/CoHealth.h"
#include "ship/CoMotor.h"
#include "ship/CoPiece.h"
#include "ship/CoPowerManager.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoVictoryPiece.h"
#include "ship/CoWeld.h"
#include "ui/CoUiButton.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoPlayerShipAi.h"

#include <tinyxml.h>
#include <cmath>
#include <set>
#include "TestClock.h"

TEST(SampleCampaign, FourLevelsLoadWithTheirShips) {
    ScratchFolder save;
    // The ships' pieces show SWF art through the templates generated from it.
    SampleData data;
    fs::mount("/save", new fs::MountImplFopen(save.path()));
    fs::alias("/objects/save", "/save/objects");
    LogCapture errors("error");
    {
        StrongPtr<TemplDir> tree(new TemplDir);
        tree->open("/objects/");
        StrongPtr<Env> env(new Env(tree.get()));
        std::vector<std::string> keys;
        for (const auto& o : levelInfoList(*env)) keys.push_back(o->co<CoLevelInfo>()->m_levelKey);
        EXPECT_EQ(keys, (std::vector<std::string>{"laserBoss", "mirvMan", "bigFish", "iceGun"}));
        for (const auto& o : levelInfoList(*env)) {
            const std::string key = o->co<CoLevelInfo>()->m_levelKey;
            EXPECT_NE(o->co<CoLevelInfo>()->productionLevelPath(), "") << key;
            EXPECT_TRUE(env->findTempl("/templs/attractShips/levelShip_" + key + "/ship")) << key;
        }
        CoGame* game = env->findGo(kGameTempl)->co<CoGame>();
        const std::string ship = game->preparePlayerShip(levelInfoAt(*env, 0)->productionLevelPath(), "laserBoss");
        EXPECT_EQ(ship, "/save/playerShips/levelShip_laserBoss");
        env->destroyAllObjects();
    }
    createLevelEnv("/levels/spLevels/production/1_jungle/01_laserBoss/level",
                   {{"/playerShip", "/save/playerShips/levelShip_laserBoss"}}, {});
    GameObject* player = g_currentEnv->findGo("/activeLevel/playerShip");
    GameObject* enemy = g_currentEnv->findGo("/activeLevel/enemyShip");
    ASSERT_TRUE(player);
    ASSERT_TRUE(enemy);
    EXPECT_TRUE(player->findComponent(CoShip::typeName()));
    EXPECT_TRUE(player->findChild("root"));
    EXPECT_TRUE(enemy->findChild("rifle0"));
    EXPECT_TRUE(enemy->findChild("wheelL"));
    EXPECT_TRUE(enemy->findChild("wheelR"));
    EXPECT_TRUE(errors.lines().empty()) << errors.lines().front();
    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;
    fs::resetForTests();
}

// The builder writes the player's changes into the ship's template, which is
// saved in the level's copy under "/save": every piece of a default ship must
// be a template of that copy, not of a shared ship template the save never
// writes.
TEST(SampleCampaign, EachLevelsDefaultShipIsWhollyInItsSavedCopy) {
    ScratchFolder save;
    SampleData data;
    fs::mount("/save", new fs::MountImplFopen(save.path()));
    fs::alias("/objects/save", "/save/objects");
    struct Level {
        const char* production;
        const char* key;
    };
    for (const Level& level : {Level{"/levels/spLevels/production/1_jungle/01_laserBoss", "laserBoss"},
                               Level{"/levels/spLevels/production/1_jungle/02_mirvMan", "mirvMan"},
                               Level{"/levels/spLevels/production/2_ice/01_bigFish", "bigFish"},
                               Level{"/levels/spLevels/production/2_ice/02_iceGun", "iceGun"}}) {
        SCOPED_TRACE(level.key);
        std::string ship;
        {
            StrongPtr<TemplDir> tree(new TemplDir);
            tree->open("/objects/");
            StrongPtr<Env> env(new Env(tree.get()));
            ship = env->findGo(kGameTempl)->co<CoGame>()->preparePlayerShip(level.production, level.key);
            env->destroyAllObjects();
        }
        createLevelEnv(std::string(level.production) + "/level", {{"/playerShip", ship}}, {});
        GameObject* player = g_currentEnv->findGo("/activeLevel/playerShip");
        ASSERT_TRUE(player);
        std::vector<GameObject*> pieces;
        player->collectDescendantsWithComponent(CoPiece::typeName(), pieces);
        ASSERT_FALSE(pieces.empty());
        for (GameObject* piece : pieces) EXPECT_EQ(templPathOf(piece).rfind(ship + "/", 0), 0u) << templPathOf(piece);
        g_currentEnv->destroyAllObjects();
    }
    g_currentEnv = nullptr;
    fs::resetForTests();
}

// The builder refuses a drop outside the level's build zone, so each level's
// zone must hold its player's ship as the level opens.
TEST(SampleCampaign, EachLevelsBuildZoneHoldsItsPlayersShip) {
    SampleData data;
    for (const char* production :
         {"/levels/spLevels/production/1_jungle/01_laserBoss/", "/levels/spLevels/production/1_jungle/02_mirvMan/",
          "/levels/spLevels/production/2_ice/01_bigFish/", "/levels/spLevels/production/2_ice/02_iceGun/"}) {
        SCOPED_TRACE(production);
        createLevelEnv(std::string(production) + "level", {{"/playerShip", std::string(production) + "playerShip"}},
                       {});
        CoBuildZone* zone = g_currentEnv->first<CoBuildZone>();
        GameObject* player = g_currentEnv->findGo("/activeLevel/playerShip");
        ASSERT_TRUE(zone && player);
        const CoShapeSource* zoneShape = zone->getOwner()->co<CoShapeSource>();
        const Vec2 lo = zoneShape->boundsMin(), hi = zoneShape->boundsMax();
        const ShapeBox& ship = player->co<CoShip>()->getBounds();
        ASSERT_LE(ship.minX, ship.maxX) << "the ship has pieces";
        EXPECT_GE(ship.minX, lo.x());
        EXPECT_LE(ship.maxX, hi.x());
        EXPECT_GE(ship.minY, lo.y());
        EXPECT_LE(ship.maxY, hi.y());
        g_currentEnv->destroyAllObjects();
    }
    g_currentEnv = nullptr;
    fs::resetForTests();
}

// The core decides the battle: with it gone a ship that has no gun either
// can neither win nor lose. The builder's delete tool takes any other piece.
TEST(SampleCampaign, TheBuilderNeverDeletesAShipsCore) {
    ScopedTestPointer pointer;
    const int levels = forEachFreshSampleLevel([&pointer](int, Env& env) {
        stepSampleLevel(env);
        CoShipBuilder* builder = CoShipBuilder::find(&env);
        ASSERT_TRUE(builder);
        stepSampleLevel(env);
        ASSERT_TRUE(builder->m_ship);
        GameObject* core = nullptr;
        for (const StrongPtr<GameObject>& child : builder->m_ship->children())
            if (child->find<CoVictoryPiece>()) core = child.get();
        ASSERT_TRUE(core);
        GameObject* neighbour = builder->m_ship->findChild("mid1");
        ASSERT_TRUE(neighbour) << "the plate left of the core";
        builder->setTool("delete");
        ASSERT_TRUE(builder->m_tool && builder->m_tool->find<CoBuilderToolDelete>());
        for (GameObject* piece : {core, neighbour}) {
            const Vec2 world = positionOf(piece);
            pointer.moveTo(WoGraphical::of(env, "default")->pointToSpace("ui", world));
            ASSERT_EQ(builder->hoveredNow(), piece);
            builder->m_tool->co<CoBuilderToolDelete>()->onPress(true);
        }
        EXPECT_TRUE(isLiveObject(core)) << "the core stays";
        EXPECT_FALSE(isLiveObject(neighbour)) << "any other plate goes";
    });
    EXPECT_EQ(levels, 4);
}

// Every campaign battle is driven: the player's ship keeps its distance and
// takes the player's flags; the enemy advances, holds and backs off, and
// leaves its targets to its own AI.
TEST(SampleCampaign, EachLevelsShipsCarryTheDrivingAis) {
    SampleData data;
    for (const char* production :
         {"/levels/spLevels/production/1_jungle/01_laserBoss/", "/levels/spLevels/production/1_jungle/02_mirvMan/",
          "/levels/spLevels/production/2_ice/01_bigFish/", "/levels/spLevels/production/2_ice/02_iceGun/"}) {
        SCOPED_TRACE(production);
        LogCapture errors("error");
        createLevelEnv(std::string(production) + "level", {{"/playerShip", std::string(production) + "playerShip"}},
                       {});
        GameObject* player = g_currentEnv->findGo("/activeLevel/playerShip");
        GameObject* enemy = g_currentEnv->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(player && enemy);
        ASSERT_TRUE(player->find<CoPowerManager>());
        ASSERT_TRUE(player->find<CoPlayerShipAi>());
        EXPECT_FALSE(player->find<CoPlayerShipAi>()->m_drivingOnly);
        EXPECT_TRUE(player->find<CoPlayerShipAi>()->m_driving);
        EXPECT_FALSE(player->find<CoEnemyShipAi>());
        ASSERT_TRUE(enemy->find<CoPowerManager>());
        ASSERT_TRUE(enemy->find<CoEnemyShipAi>());
        ASSERT_TRUE(enemy->find<CoPlayerShipAi>());
        EXPECT_TRUE(enemy->find<CoPlayerShipAi>()->m_drivingOnly);
        EXPECT_FALSE(enemy->find<CoPlayerShipAi>()->m_driving);  // the enemy AI drives
        // It advances on the player, who stands on its left.
        EXPECT_LT(enemy->co<CoEnemyShipAi>()->m_startDirection, 0.0f);
        EXPECT_LT(positionOf(player).x(), positionOf(enemy).x());
        EXPECT_TRUE(errors.lines().empty()) << errors.lines().front();
        g_currentEnv->destroyAllObjects();
    }
    g_currentEnv = nullptr;
    fs::resetForTests();
}

namespace {

StrongPtr<Env> openFirstLevel() { return openSampleLevel(0); }

// Each of the ship's two wheels has its motor, and the motor its axle joint.
void expectDrivenWheels(GameObject* ship) {
    for (const char* motor : {"motorL", "motorR"}) {
        GameObject* m = ship->findChild(motor);
        ASSERT_TRUE(m && m->find<CoWeld>()) << templPathOf(ship) << " " << motor;
        ASSERT_EQ(m->co<CoWeld>()->joints().size(), 1u);
        EXPECT_TRUE(m->co<CoWeld>()->joints()[0]->co<CoRevoluteJoint>()->getJoint())
            << templPathOf(ship) << " " << motor << ": its axle has no joint";
    }
}

}  // namespace

// Every level's ships roll on motor-driven wheels: each wheel's motor has
// its axle joint once the level stands in its build phase.
TEST(SampleCampaign, EveryLevelsShipsRollOnDrivenWheels) {
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        SampleData data;
        StrongPtr<Env> env = openSampleLevel(index);
        stepSampleLevel(*env);
        for (const char* name : {"/activeLevel/playerShip", "/activeLevel/enemyShip"}) {
            GameObject* ship = env->findGo(name);
            ASSERT_TRUE(ship) << name;
            expectDrivenWheels(ship);
        }
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

// The first battle moves: both ships roll on motor-driven wheels, the enemy
// advances on the player and the player backs off to keep its distance.
TEST(SampleCampaign, TheFirstLevelsShipsDrive) {
    SampleData data;
    StrongPtr<Env> env = openFirstLevel();
    auto frame = [&] { stepSampleLevel(*env); };
    frame();
    GameObject* player = env->findGo("/activeLevel/playerShip");
    GameObject* enemy = env->findGo("/activeLevel/enemyShip");
    ASSERT_TRUE(player && enemy);
    for (GameObject* ship : {player, enemy}) expectDrivenWheels(ship);
    const float playerX = positionOf(player->findChild("root")).x();
    const float enemyX = positionOf(enemy->findChild("root")).x();
    ASSERT_TRUE(pressSampleBuilderGo(*env)) << "straight into the build phase, with its Go";
    for (int i = 0; i < 90 && !isBattleStarted(env.get()); ++i) frame();
    ASSERT_TRUE(isBattleStarted(env.get()));
    for (int i = 0; i < 8 * 60; ++i) frame();
    EXPECT_LT(positionOf(enemy->findChild("root")).x(), enemyX - 200.0f) << "the enemy advances";
    EXPECT_LT(positionOf(player->findChild("root")).x(), playerX - 50.0f) << "the player backs off";
    env->destroyAllObjects();
    endCurrentLevel();
}

// The builder re-welds the whole ship after every drop; a wheel's motor must
// come back on the wheel's centre, or the wheel turns about a point off its
// rim.
TEST(SampleCampaign, AReweldedWheelTurnsAboutItsCentre) {
    SampleData data;
    StrongPtr<Env> env = openFirstLevel();
    stepSampleLevel(*env);
    GameObject* player = env->findGo("/activeLevel/playerShip");
    ASSERT_TRUE(player);
    rebuildShipWelds(player);
    std::vector<GameObject*> motors;
    player->collectDescendantsWithComponent(CoMotor::typeName(), motors);
    ASSERT_EQ(motors.size(), 2u);
    for (GameObject* motor : motors) {
        GameObject* wheel = nullptr;
        for (const StrongPtr<GameObject>& piece : motor->co<CoWeld>()->m_pieces)
            if (piece->getTempl()->m_name.rfind("wheel", 0) == 0) wheel = piece.get();
        ASSERT_TRUE(wheel) << templPathOf(motor) << " joins no wheel";
        EXPECT_LT((positionOf(motor) - positionOf(wheel)).length(), 0.5f) << templPathOf(wheel);
    }
    env->destroyAllObjects();
    endCurrentLevel();
}

// The first level played as a player plays it, in its own physics world:
// straight into the build phase, the builder's Go, the battle, the enemy's
// last victory piece lost, and two seconds later the victory menu, with the
// level's medal saved in the player data file.
TEST(SampleCampaign, TheFirstLevelWonSavesItsMedal) {
    SampleData data;
    LogCapture errors("error");
    {
        StrongPtr<Env> env = openFirstLevel();
        auto frame = [&] { stepSampleLevel(*env); };
        frame();
        ASSERT_TRUE(pressSampleBuilderGo(*env)) << "straight into the build phase, with its Go";
        EXPECT_TRUE(isBattleIntroStarted(env.get()));
        for (int i = 0; i < 90 && !isBattleStarted(env.get()); ++i) frame();
        ASSERT_TRUE(isBattleStarted(env.get()));
        for (int i = 0; i < 30; ++i) frame();

        CoLevelLogic* logic = findLevelLogic(env.get());
        ASSERT_TRUE(logic);
        EXPECT_GT(logic->m_materialUsed, 0) << "the player's ship was measured at the battle's start";
        const std::vector<StrongPtr<GameObject>> victoryPieces = env->objectsWithComponent(CoVictoryPiece::typeName());
        int enemyPieces = 0;
        for (const StrongPtr<GameObject>& piece : victoryPieces) {
            if (findTeamId(piece.get()) != 1 || piece->isDead()) continue;
            ++enemyPieces;
            piece->co<CoHealth>()->damage(1e6f, "crush");
        }
        ASSERT_GT(enemyPieces, 0);
        EXPECT_TRUE(logic->isBattleEnding());
        EXPECT_EQ(logic->m_losingTeam, 1);
        const float lostAt = env->m_time;
        // The menu stands in the level logic's directory.
        auto menu = [&] {
            GameObject* found = env->findGo("/activeLevel/menu");
            return found && found->find<CoUiVictoryMenu>() ? found : nullptr;
        };
        while (!menu() && env->m_time < lostAt + 3.0f) frame();
        ASSERT_TRUE(menu()) << "no victory menu";
        // Two seconds on, rounded down to the level clock's whole second.
        // (The clock is read before each frame adds its step, and its sum drifts a little.)
        EXPECT_GE(env->m_time, std::floor(lostAt + 2.0f));
        EXPECT_LT(env->m_time, std::floor(lostAt + 2.0f) + 3 * kDt);

        // The run the medal is measured by, as the player data file holds it.
        TiXmlDocument saved;
        ASSERT_TRUE(saved.Parse(data.scratch().read("save/objects/playerData/objects.xml").c_str()));
        const TiXmlElement* player = saved.RootElement()->FirstChildElement("go")->FirstChildElement("playerData");
        ASSERT_TRUE(player);
        auto entryOf = [player](const char* list, const char* key) -> std::string {
            const TiXmlElement* l = player->FirstChildElement(list);
            for (const TiXmlElement* e = l ? l->FirstChildElement("entry") : nullptr; e;
                 e = e->NextSiblingElement("entry")) {
                const TiXmlElement* k = e->FirstChildElement("key");
                if (!k) return e->GetText() && std::string(e->GetText()) == key ? key : "";
                if (k->GetText() && std::string(k->GetText()) == key) return e->FirstChildElement("val")->GetText();
            }
            return "";
        };
        EXPECT_EQ(entryOf("beatLevels", "laserBoss"), "laserBoss");
        EXPECT_EQ(entryOf("usedMaterial", "laserBoss"), std::to_string(logic->m_materialUsed));
        EXPECT_EQ(entryOf("usedGun", "laserBoss"), std::to_string(logic->m_gunsUsed));
        env->destroyAllObjects();
    }
    endCurrentLevel();
    // The level's pictures are not mounted here; nothing of its battle or menus may be missing.
    for (const std::string& line : errors.lines()) EXPECT_EQ(line.find("sprite file"), 0u) << line;
}

// How the campaign ends: the last level, won for the first time, plays its
// closing dialogue, then the end cutscene with a picture for every block, and
// only then returns to the level select.
namespace {

void pressReturnForCampaignEnd() {
    keyDown(13);  // "buildSelect"
    updateInput();
    keyUp(13);
    updateInput();
}

}  // namespace

TEST(SampleCampaignEnd, TheLastWinPlaysTheClosingSceneThenTheEndCutsceneThenTheLevelSelect) {
    SampleData data;
    fs::mount("/assets/text", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/text"));
    std::filesystem::create_directories(data.scratch().at("config"));
    fs::mount("/config", new fs::MountImplFopen(data.scratch().at("config")));
    g_config = new Config("/config/config.xml");
    g_config->setString("language", "en");
    resetLevelScriptsForTests();
    resetInput();
    LogCapture log;
    {
        gameFrame();
        const int last = int(levelInfoList(*g_currentEnv).size()) - 1;
        ASSERT_GE(last, 0);
        const std::string lastName = levelInfoAt(*g_currentEnv, last)->getOwner()->getTempl()->m_name;
        g_skipIntro = true;
        findCoGame(*g_currentEnv)->loadLevel(last, true);
        gameFrame();
        StrongPtr<Env> level = g_currentEnv;
        level->think(kDt);
        startPostBattleTalky(level.get());
        CoGame* game = findCoGame(*level);
        int lines = 0;
        for (int press = 0; press < 40 && !game->hasNextLevel(); ++press) {
            for (int i = 0; i < 600; ++i) level->think(kDt);  // the line shows whole
            pressReturnForCampaignEnd();
            ++lines;
        }
        const LevelScript* closing = findLevelScript(lastName + "end");
        ASSERT_TRUE(closing) << "no closing dialogue for " << lastName;
        EXPECT_EQ(size_t(lines), closing->m_blocks.size());
        ASSERT_EQ(game->m_nextLevel, CoGame::kCutsceneLevel) << "the campaign ends without its cutscene";

        gameFrame();
        CoCutscene* cutscene = g_currentEnv->findGo(CoGame::kCutsceneLevel)->co<CoCutscene>();
        ASSERT_TRUE(cutscene->m_script);
        EXPECT_EQ(cutscene->m_script.get(), findLevelScript(lastName + "endcutscene"));
        std::set<std::string> shown;
        std::set<std::string> named;
        for (const auto& block : cutscene->m_script->m_blocks) named.insert(block->m_key);
        CoGame* cutsceneGame = findCoGame(*g_currentEnv);
        for (int i = 0; i < 60 * 120 && !cutsceneGame->hasNextLevel(); ++i) {
            g_currentEnv->think(kDt);
            if (cutscene->m_incomingImage) shown.insert(cutscene->m_incomingImage->getTempl()->m_name);
        }
        EXPECT_EQ(shown, named) << "every block of the ending shows its picture";
        EXPECT_EQ(cutsceneGame->m_nextLevel, CoGame::kLevelSelect);
    }
    endCurrentLevel();
    resetInput();
    resetLevelScriptsForTests();
    g_config = nullptr;
    g_skipIntro = false;
    for (const std::string& line : log.lines("script")) {
        EXPECT_EQ(line.find("no script for level"), std::string::npos) << line;
    }
}

// The attract sequence on the sample data: each battle is its level with
// the attract ship (not the player's), fights by itself and moves on, the
// last one to the start screen. The attract ships carry what the levels
// leave out: over the sequence an ice burst freezes an enemy piece and a
// powder keg goes off.
TEST(SampleCampaign, TheAttractBattlesFightWithTheirOwnShipsAndMoveOn) {
    SampleData data;
    LogCapture errors("error");
    float hardestFreeze = 0.0f;
    int kegsBurst = 0;
    for (int i = 0; i < CoGame::kAttractCount; ++i) {
        const std::string key = CoGame::kAttractKeys[i];
        SCOPED_TRACE(key);
        StrongPtr<Env> env = openSampleAttractBattle(i);
        ASSERT_TRUE(env) << "not in attract mode";
        CoGame* game = findCoGame(*env);
        GameObject* ship = env->findGo("/activeLevel/playerShip");
        ASSERT_TRUE(ship);
        ASSERT_TRUE(ship->findChild("root"));
        const std::string core = templPathOf(ship->findChild("root"));
        EXPECT_EQ(core.rfind(std::string("/templs/attractShips/levelShip_") + key + "/ship", 0), 0u) << core;
        std::vector<GameObject*> found;
        ship->collectDescendantsWithComponent("explosive", found);
        std::vector<StrongPtr<GameObject>> kegs(found.begin(), found.end());
        // The level clock restarts with the battle: a little over the limit of one.
        for (int t = 0; t < int((CoLevelLogic::kAttractBattleTime + 5.0f) / kDt) && !game->hasNextLevel(); ++t) {
            stepSampleLevel(*env);
            for (const auto& piece : env->objectsWithComponent(CoPiece::typeName())) {
                if (findTeamId(piece.get()) > 0 && !piece->isDead()) {
                    hardestFreeze = std::max(hardestFreeze, piece->co<CoPiece>()->getFreezeLevel());
                }
            }
        }
        std::string next = CoGame::kStartScreen;
        for (const auto& info : levelInfoList(*env)) {
            CoLevelInfo* level = info->co<CoLevelInfo>();
            if (i + 1 < CoGame::kAttractCount && level->m_levelKey == CoGame::kAttractKeys[i + 1]) {
                next = level->productionLevelPath();
                while (!next.empty() && next.back() == '/') next.pop_back();
                next += "/level";
            }
        }
        EXPECT_EQ(game->m_nextLevel, next) << "the battle never moved on";
        EXPECT_EQ(game->m_attractIndex, std::min(i + 2, CoGame::kAttractCount)) << "one battle on";
        for (const auto& keg : kegs) kegsBurst += keg->isDead() ? 1 : 0;
        env = nullptr;
        endCurrentLevel();
    }
    EXPECT_GT(hardestFreeze, 0.0f) << "no ice burst froze an enemy piece";
    EXPECT_GT(kegsBurst, 0) << "no powder keg went off";
    for (const std::string& line : errors.lines()) EXPECT_EQ(line.find("sprite file"), 0u) << line;
}
