// Every level of the sample campaign, loaded as the game loads it: its build
// phase opens close enough on the player's ship to build on it without
// zooming first, and its clock shows in the battle only, where it times
// something.

#include "LogCapture.h"
#include "SampleData.h"
#include "SampleLevelPlay.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBuild.h"
#include "flow/hud/CoLevelTimer.h"
#include "object/Env.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "ship/CoShip.h"
#include "ui/CoUiButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include "TestClock.h"

namespace {

// The smallest screen the game offers against the game area it draws.
constexpr float kPhaseViewScreenWidth = 1280.0f;
constexpr float kPhaseViewGameWidth = 1920.0f;
// A plate's width in world units, and the least it may show as on that
// screen at the build phase's opening.
constexpr float kPhaseViewPlate = 40.0f;
constexpr float kPhaseViewLeastPlatePixels = 32.0f;

// Plays each sample level from a fresh save, straight into its build phase
// (as a retry does), and hands it to `check` with a frame of the test clock.
void forEachSampleLevel(const std::function<void(Env&, const std::function<void()>&)>& check) {
    const int levels = forEachFreshSampleLevel([&](int, Env& env) { check(env, [&env] { stepSampleLevel(env); }); });
    EXPECT_EQ(levels, 4) << "the sample campaign's levels";
}

TEST(SamplePhaseView, EveryBuildPhaseOpensCloseOnThePlayersShip) {
    forEachSampleLevel([](Env& env, const std::function<void()>& frame) {
        GameObject* player = env.findGo("/activeLevel/playerShip");
        ASSERT_TRUE(player);
        // The eased move settles within two seconds.
        for (int i = 0; i < 120; ++i) frame();
        WoGraphical* layer = WoGraphical::of(env, "default");
        const float platePixels = kPhaseViewPlate * layer->m_viewScale * kPhaseViewScreenWidth / kPhaseViewGameWidth;
        EXPECT_GE(platePixels, kPhaseViewLeastPlatePixels) << "a plate on a 1280-pixel screen";

        // All of the ship shows, right of the builder's left bar.
        const ShapeBox ship = player->co<CoShip>()->getBounds();
        const Vec2 viewport = layer->viewportSize();
        const Vec2 centre = layer->m_viewCenter;
        const float scale = layer->m_viewScale;
        const float left = centre.x() - viewport.x() * (0.5f - CoCamera::kLeftBarShare) / scale;
        EXPECT_GT(ship.minX, left);
        EXPECT_LT(ship.maxX, centre.x() + viewport.x() * 0.5f / scale);
        EXPECT_GT(ship.minY, centre.y() - viewport.y() * 0.5f / scale);
        EXPECT_LT(ship.maxY, centre.y() + viewport.y() * 0.5f / scale);
    });
}

TEST(SamplePhaseView, TheLevelClockShowsInTheBattleOnly) {
    forEachSampleLevel([](Env& env, const std::function<void()>& frame) {
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_EQ(env.first<CoLevelTimer>(), nullptr) << "a clock in the build phase";

        ASSERT_TRUE(pressSampleBuilderGo(env)) << "straight into the build phase, with its Go";
        frame();
        ASSERT_TRUE(isBattleIntroStarted(&env));
        for (int i = 0; i < 120; ++i) frame();
        ASSERT_TRUE(isBattleStarted(&env));
        CoLevelTimer* timer = env.first<CoLevelTimer>();
        ASSERT_NE(timer, nullptr) << "no clock in the battle";
        CoTextRender* text = timer->getOwner()->find<CoTextRender>();
        ASSERT_NE(text, nullptr);
        // The clock counts from the battle intro: two seconds in, it reads 0:01 and a bit.
        EXPECT_EQ(text->getText().substr(0, 4), "0:01") << text->getText();
    });
}

}  // namespace
