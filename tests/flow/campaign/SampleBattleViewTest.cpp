// The first level of the sample campaign, loaded as the game loads it, with
// the gun its tutorial has the player place: once its battle runs, the
// automatic camera frames both ships and the player's reticle glides from the
// ship onto the target its guns aim at.

#include "LogCapture.h"
#include "SampleData.h"
#include "flow/camera/CoCameraGameAuto.h"
#include "flow/camera/CoShipReticle.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/SampleNewcomerSupport.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "weapons/CoGunManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "TestClock.h"

namespace {

float distance(const Vec2& a, const Vec2& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

TEST(SampleBattleView, TheFirstLevelFramesBothShipsAndTheReticleReachesTheTarget) {
    SampleData data;
    LogCapture log("", true);
    ASSERT_TRUE(writeSampleShipWith(data, "laserBoss", "/1_jungle/01_laserBoss", kNewcomerPeaGun));
    {
        gameFrame();
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        StrongPtr<Env> env = g_currentEnv;
        GameObject* player = env->findGo("/activeLevel/playerShip");
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(player && enemy);
        GameObject* reticle = player->findChild("reticle");
        ASSERT_TRUE(reticle);
        CoCamera* camera = findCamera(env.get());
        ASSERT_TRUE(camera);
        ASSERT_TRUE(env->findGo("/activeLevel/autoCamera")->find<CoCameraGameAuto>());

        auto frame = [&] {
            env->think(kDt);
            env->stepWorlds(kDt);
            env->m_time += kDt;
        };
        for (int i = 0; i < 10; ++i) frame();
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        // Looking far away: the framing brings the view back.
        camera->moveCenterTo(Vec2(-3000, -500), 0);

        // The reticle starts on its own ship and closes in on the target.
        float closest = 1e9f;
        for (int i = 0; i < 240; ++i) {
            frame();
            GameObject* target = player->co<CoGunManager>()->m_target.get();
            if (!isLiveObject(target) || !reticle->co<CoShipReticle>()->m_active) continue;
            closest = std::min(closest, distance(positionOf(reticle), positionOf(target)));
        }
        EXPECT_LT(closest, 20.0f) << "the reticle never reached the target";

        // The ships stand well within a view's width: the camera aims at the middle of both.
        const ViewBox p = piecesBounds(player), e = piecesBounds(enemy);
        ASSERT_FALSE(p.isEmpty() || e.isEmpty());
        const float middle = (std::min(p.minX, e.minX) + std::max(p.maxX, e.maxX)) * 0.5f;
        EXPECT_NEAR(camera->m_target.centre().x(), middle, 10.0f);
        env->destroyAllObjects();
    }
    endCurrentLevel();
}

}  // namespace
