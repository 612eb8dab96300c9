// The director's hand-over into the fight: the battle intro at its first
// think, with the level's clock set back, and the battle one second later.

#include "flow/CoDirector.h"

#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

namespace {

using namespace shiptest;

TEST(CoDirector, BeginsTheBattleIntroThenTheBattleOneSecondLater) {
    ShipLevel level("<go name=\"director\"><director/></go>");
    Env* env = level.env.get();
    env->m_time = 7.0f;
    EXPECT_FALSE(isBattleIntroStarted(env));
    env->think(kDt);
    EXPECT_TRUE(isBattleIntroStarted(env));
    EXPECT_FALSE(isBattleStarted(env));
    EXPECT_EQ(env->m_time, 0.0f);
    // One second of think time: 60 thinks of 1/60 s, give or take the rounding of their sum.
    for (int i = 0; i < 58; ++i) env->think(kDt);
    EXPECT_FALSE(isBattleStarted(env));
    for (int i = 0; i < 3; ++i) env->think(kDt);
    EXPECT_TRUE(isBattleStarted(env));
}

}  // namespace
