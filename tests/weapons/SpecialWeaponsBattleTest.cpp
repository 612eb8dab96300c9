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
#include "physics/CoBody.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "weapons/CoBackLaser.h"
#include "weapons/CoGun.h"
#include "weapons/CoLightningRod.h"
#include "weapons/CoSeedling.h"

#include <box2d/box2d.h>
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

// Level 2-2 opened straight into its build phase, as a retry opens a level.
StrongPtr<Env> openLevel2_2() {
    gameFrame();
    g_skipIntro = true;
    findCoGame(*g_currentEnv)->loadLevel(3, true);
    gameFrame();
    return g_currentEnv;
}

// One fixed step of the level's world, as the game's frame runs it.
void step(Env& env) {
    env.think(kDt);
    env.stepWorlds(kDt);
    env.m_time += kDt;
}

TEST(SpecialWeaponsBattle, TheEnemyOfLevel2_2BurnsAndStrikes) {
    SampleData data;
    LogCapture log("", true);
    SoundRecorder sounds;
    {
        StrongPtr<Env> env = openLevel2_2();
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(enemy);
        ASSERT_TRUE(enemy->findChild("laser"));
        ASSERT_TRUE(enemy->findChild("laser")->find<CoBackLaser>());
        ASSERT_TRUE(enemy->findChild("lightning"));

        bool beamSeen = false;
        int seedlingPaid = 0;  // sabotage clips paid for
        std::map<GameObject*, float> unpaid;
        int rodsPinned = 0;
        int sensorTouches = 0;  // touching contacts of sabotaging seedlings' ship sensors
        int sensorPushes = 0;   // those of them the solver would push apart
        auto frame = [&] {
            step(*env);
            GameObject* laser = enemy->findChild("laser");
            if (laser && !laser->isDead() && laser->co<CoBackLaser>()->m_line) beamSeen = true;
            // A payment sets the unpaid sabotage time back to 0.
            for (const StrongPtr<GameObject>& o : env->m_objects) {
                CoSeedling* seedling = o->isDead() ? nullptr : o->find<CoSeedling>();
                if (!seedling || seedling->m_state != CoSeedling::kSabotaging) continue;
                if (unpaid[o.get()] > 0 && seedling->m_damageTime == 0) ++seedlingPaid;
                unpaid[o.get()] = seedling->m_damageTime;
                // A pinned seedling only feels the piece under it: its ship
                // sensor's touches carry no contact points, so the solver never
                // pushes the victim's pieces out of it.
                GameObject* sensor = o->findChild("shipSensor");
                CoBody* sensorBody = sensor ? sensor->find<CoBody>() : nullptr;
                if (!sensorBody || !sensorBody->getBody()) continue;
                for (b2ContactEdge* edge = sensorBody->getBody()->GetContactList(); edge; edge = edge->next) {
                    if (!edge->contact->IsTouching()) continue;
                    ++sensorTouches;
                    if (edge->contact->GetManifold()->pointCount > 0) ++sensorPushes;
                }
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
        EXPECT_GT(sensorTouches, 0) << "no sabotaging seedling's sensor touched the ship";
        EXPECT_EQ(sensorPushes, 0) << "a seedling's ship sensor pushed the ship it sabotages";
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

TEST(SpecialWeaponsBattle, ALightningStrikeOfLevel2_2DamagesAPlayerPiece) {
    SampleData data;
    LogCapture log("", true);
    SoundRecorder sounds;
    {
        StrongPtr<Env> env = openLevel2_2();
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(enemy);
        GameObject* lightning = enemy->findChild("lightning");
        ASSERT_TRUE(lightning);
        // Every other enemy gun held, so that the player's ship loses hit
        // points to the strikes alone.
        auto holdOtherGuns = [&] {
            for (const StrongPtr<GameObject>& child : enemy->children())
                if (CoGun* gun = child->isDead() || child.get() == lightning ? nullptr : child->find<CoGun>())
                    gun->holdFire();
        };
        for (int i = 0; i < 10; ++i) step(*env);
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        int strikes = 0;
        int damagingStrikes = 0;
        for (int i = 0; i < 60 * 60 && damagingStrikes == 0; ++i) {
            holdOtherGuns();
            const float before = shipHitPoints(*env, "/activeLevel/playerShip");
            const int thunder = sounds.count("lightningThunder");
            step(*env);
            if (sounds.count("lightningThunder") == thunder) continue;
            ++strikes;
            if (shipHitPoints(*env, "/activeLevel/playerShip") < before) ++damagingStrikes;
        }
        EXPECT_GT(strikes, 0) << "the lightning never struck";
        EXPECT_GT(damagingStrikes, 0) << "no strike damaged a piece of the player's ship";
        EXPECT_TRUE(log.lines("engError").empty());
        env->destroyAllObjects();
    }
    endCurrentLevel();
}

}  // namespace
