// The sample campaign's dialogue scenes as the player watches them: the
// talking box stands over the level while the crew speak, and must leave in
// sight the ship they speak of. The scene keeps the camera where the fly-over
// left it, over the build area and zoomed out, with the ships on the ground
// at the foot of the screen.

#include "LogCapture.h"
#include "SampleData.h"
#include "SampleLevelPlay.h"
#include "engine/LevelScript.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateTalky.h"
#include "object/Env.h"
#include "render/WoGraphical.h"
#include "swf/CoSwfRender.h"

#include <gtest/gtest.h>

namespace {

// The talking box of the dialogue on screen, or null when none shows.
GameObject* talkingBoxOf(Env& env) {
    CoDirector* director = findDirector(&env);
    auto* talky = director ? dynamic_cast<StateTalky*>(director->state()) : nullptr;
    return talky && isLiveObject(talky->m_box.get()) ? talky->m_box.get() : nullptr;
}

// Of a grid of points over the ship's outline box, as many as lie on the
// 1920 x 1080 screen and how many of those the box's panel covers.
struct ShipInSight {
    int onScreen = 0;
    int covered = 0;
};
ShipInSight shipInSight(Env& env, GameObject* ship, GameObject* box) {
    ShipInSight out;
    const ShapeBox bounds = standingShipBounds(ship);
    if (bounds.minX > bounds.maxX) return out;
    WoGraphical* level = WoGraphical::of(env, "default");
    CoSwfRender* panel = box->find<CoSwfRender>();
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const Vec2 point(bounds.minX + (bounds.maxX - bounds.minX) * float(i) / steps,
                             bounds.minY + (bounds.maxY - bounds.minY) * float(j) / steps);
            const Vec2 onScreen = level->pointToSpace("ui", point);
            if (onScreen.x() < 0 || onScreen.x() > 1920 || onScreen.y() < 0 || onScreen.y() > 1080) continue;
            ++out.onScreen;
            out.covered += panel && panel->hitTest(onScreen) ? 1 : 0;
        }
    }
    return out;
}

// Each level's opening dialogue, from a fresh save: the player's ship is on
// the screen and the box covers none of it; the enemy, where the camera
// shows it, neither.
TEST(SampleDialogueView, TheOpeningDialogueLeavesTheShipsInSight) {
    int levels = 0;
    for (int index = 0;; ++index) {
        SCOPED_TRACE(index);
        SampleData data;
        // The dialogues' script, in the shipped language.
        fs::mount("/assets/text", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/text"));
        resetLevelScriptsForTests();
        LogCapture log("", true);
        gameFrame();
        if (index >= int(levelInfoList(*g_currentEnv).size())) {
            g_currentEnv->destroyAllObjects();
            endCurrentLevel();
            break;
        }
        ++levels;
        g_skipIntro = false;
        findCoGame(*g_currentEnv)->loadLevel(index, true);
        for (int i = 0; i < 10 && !findDirector(g_currentEnv.get()); ++i) gameFrame();
        StrongPtr<Env> env = g_currentEnv;
        ASSERT_TRUE(findDirector(env.get())) << "the level did not load";
        GameObject* box = nullptr;
        for (int i = 0; i < 3600 && !box; ++i) {
            stepSampleLevel(*env);
            box = talkingBoxOf(*env);
        }
        ASSERT_TRUE(box) << "no dialogue after the fly-over";
        ASSERT_TRUE(box->find<CoSwfRender>());
        for (const char* name : {"playerShip", "enemyShip"}) {
            SCOPED_TRACE(name);
            const ShipInSight sight = shipInSight(*env, env->findGo(std::string("/activeLevel/") + name), box);
            if (std::string(name) == "playerShip") {
                EXPECT_GT(sight.onScreen, 0) << "off the screen";
            }
            EXPECT_EQ(sight.covered, 0) << "of " << sight.onScreen << " points on the screen";
        }
        env->destroyAllObjects();
        endCurrentLevel();
    }
    resetLevelScriptsForTests();
    EXPECT_EQ(levels, 4) << "the sample campaign's levels";
}

}  // namespace
