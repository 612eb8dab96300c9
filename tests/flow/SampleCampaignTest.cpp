// The game's own campaign data: four levels in two worlds, each with its
// production directory, default player ship and attract ship.

#include "CampaignTestSupport.h"
#include "LogCapture.h"
#include "SampleData.h"
#include "builder/CoBuildZone.h"
#include "object/CoPlacement.h"
#include "shape/CoShapeSource.h"
#include "ship/CoPowerManager.h"
#include "ship/CoShip.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoPlayerShipAi.h"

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
    EXPECT_TRUE(player->findChild("core"));
    EXPECT_TRUE(enemy->findChild("rifle0"));
    EXPECT_TRUE(enemy->findChild("rifle1"));
    EXPECT_TRUE(errors.lines().empty()) << errors.lines().front();
    g_currentEnv->destroyAllObjects();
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
        GameObject* zone = g_currentEnv->firstObjectWithComponent(CoBuildZone::typeName());
        GameObject* player = g_currentEnv->findGo("/activeLevel/playerShip");
        ASSERT_TRUE(zone && player);
        const Vec2 lo = zone->co<CoShapeSource>()->boundsMin(), hi = zone->co<CoShapeSource>()->boundsMax();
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
