// Every level of the sample campaign, loaded as the game loads it, with the
// player doing nothing but press the builder's Go: the level's default ship
// against its enemy, both driven by their AIs, must come to an end of the
// battle within a bound of game time. The walls at the ends of each level's
// ground keep the ships within reach of each other; a ship that drove off
// past them would leave a battle nobody can end.

#include "LogCapture.h"
#include "SampleData.h"
#include "SampleLevelPlay.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBuild.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "ui/CoUiButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "TestClock.h"

namespace {

// Game time a sample battle may take at the most, from the battle's start.
constexpr float kSampleBattleBound = 120.0f;

// The x of a level's wall object (its tiles stand around it).
float sampleWallX(Env& env, const char* name) {
    GameObject* wall = env.findGo(std::string("/activeLevel/") + name);
    return wall ? positionOf(wall).x() : 0.0f;
}

// Where a ship is: its core while the core lasts (the ship's own placement
// stays where the ship was made).
bool sampleCoreX(GameObject* ship, float& x) {
    GameObject* core = ship->findChild("root");
    if (!core || core->isDead()) return false;
    x = positionOf(core).x();
    return true;
}

TEST(SampleBattleEnd, EveryLevelsBattleEndsWithThePlayerPressingOnlyGo) {
    const int levels = forEachFreshSampleLevel([](int, Env& level) {
        Env* env = &level;
        auto frame = [env] { stepSampleLevel(*env); };
        CoLevelLogic* logic = findLevelLogic(env);
        GameObject* player = env->findGo("/activeLevel/playerShip");
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(logic && player && enemy);
        const float left = sampleWallX(*env, "wallLeft"), right = sampleWallX(*env, "wallRight");
        ASSERT_LT(left, right) << "the level has its walls";

        // The builder's Go, as the player's click fires it; nothing else.
        frame();
        ASSERT_TRUE(pressSampleBuilderGo(*env)) << "straight into the build phase, with its Go";
        for (int i = 0; i < 600 && !isBattleStarted(env); ++i) frame();
        ASSERT_TRUE(isBattleStarted(env));

        const float start = env->m_time;
        float leftmost = right, rightmost = left, x = 0.0f;
        while (!logic->isBattleEnding() && env->m_time < start + kSampleBattleBound) {
            frame();
            if (sampleCoreX(player, x)) leftmost = std::min(leftmost, x);
            if (sampleCoreX(enemy, x)) rightmost = std::max(rightmost, x);
        }
        EXPECT_TRUE(logic->isBattleEnding())
            << "no side lost in " << kSampleBattleBound << " s; the player's core "
            << "went as far left as x " << leftmost << ", the enemy's as far right as " << rightmost;
        // Neither ship got past its wall on the way.
        EXPECT_GT(leftmost, left);
        EXPECT_LT(rightmost, right);
    });
    EXPECT_EQ(levels, 4) << "the sample campaign's levels";
}

}  // namespace
