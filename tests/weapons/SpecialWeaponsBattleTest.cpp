// Level 2-2 of the sample campaign, loaded as the game loads it: its enemy
// carries the back laser, the lightning gun and the seedling launcher, and
// once the battle has begun the beam burns, the lightning strikes and
// seedlings land on the player's ship and sabotage it.

#include "LogCapture.h"
#include "SampleData.h"
#include "SoundRecorder.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "weapons/CoBackLaser.h"
#include "weapons/CoGun.h"
#include "weapons/CoLightningRod.h"
#include "weapons/CoSeedling.h"

#include <gtest/gtest.h>

#include <map>
#include "TestClock.h"

namespace {

float shipHitPoints(Env& env, const char* path) {
    float sum = 0;
    for (const StrongPtr<GameObject>& child : env.findGo(path)->children())
        if (CoHealth* health = child->isDead() ? nullptr : child->find<CoHealth>()) sum += health->m_hp;
    return sum;
}

TEST(SpecialWeaponsBattle, TheEnemyOfLevel2_2BurnsAndStrikes) {
    SampleData data;
    LogCapture log("", true);
    SoundRecorder sounds;
    {
        gameFrame();
        // Straight into the build phase, as a retry opens a level.
        g_skipIntro = true;
        findCoGame(*g_currentEnv)->loadLevel(3, true);
        gameFrame();
        StrongPtr<Env> env = g_currentEnv;
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(enemy);
        ASSERT_TRUE(enemy->findChild("laser"));
        ASSERT_TRUE(enemy->findChild("laser")->find<CoBackLaser>());
        ASSERT_TRUE(enemy->findChild("lightning"));

        bool beamSeen = false;
        int seedlingPaid = 0;  // sabotage clips paid for
        std::map<GameObject*, float> unpaid;
        int rodsPinned = 0;
        auto frame = [&] {
            env->think(kDt);
            env->stepWorlds(kDt);
            env->m_time += kDt;
            GameObject* laser = enemy->findChild("laser");
            if (laser && !laser->isDead() && laser->co<CoBackLaser>()->m_line) beamSeen = true;
            // A payment sets the unpaid sabotage time back to 0.
            for (const StrongPtr<GameObject>& o : env->m_objects) {
                CoSeedling* seedling = o->isDead() ? nullptr : o->find<CoSeedling>();
                if (!seedling || seedling->m_state != CoSeedling::kSabotaging) continue;
                if (unpaid[o.get()] > 0 && seedling->m_damageTime == 0) ++seedlingPaid;
                unpaid[o.get()] = seedling->m_damageTime;
            }
        };
        for (int i = 0; i < 10; ++i) frame();
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        const float before = shipHitPoints(*env, "/activeLevel/playerShip");
        for (int i = 0; i < 60 * 30; ++i) {
            frame();
            for (const StrongPtr<GameObject>& o : env->m_objects)
                if (!o->isDead())
                    if (CoLightningRod* rod = o->find<CoLightningRod>()) rodsPinned += rod->m_struck ? 1 : 0;
        }
        EXPECT_TRUE(beamSeen) << "the back laser never lit a target";
        EXPECT_GT(sounds.count("laserFireStart"), 0);
        EXPECT_GT(rodsPinned, 0) << "no rod pinned itself";
        EXPECT_GT(sounds.count("lightningThunder"), 0);
        EXPECT_GT(sounds.count("seedlingLand"), 0) << "no seedling landed";
        EXPECT_GT(seedlingPaid, 0) << "no seedling sabotaged";
        EXPECT_LT(shipHitPoints(*env, "/activeLevel/playerShip"), before);
        EXPECT_TRUE(log.lines("engError").empty());
        for (const std::string& line : log.lines("error")) EXPECT_EQ(line.find("laser"), std::string::npos) << line;
        // Ended as the game ends a level: killing every object is what lets a
        // piece go that its own parts follow, above all one shot loose, which
        // nothing else reaches any more.
        env->destroyAllObjects();
    }
    endCurrentLevel();
}

}  // namespace
