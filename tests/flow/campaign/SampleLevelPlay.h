#pragma once
// Playing the sample campaign's levels in a test as the game plays them: the
// game's start, a level loaded as a retry loads it (straight into the build
// phase), frames of the test clock, and the builder's Go as a click fires it.

#include "LogCapture.h"
#include "SampleData.h"
#include "TestClock.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBuild.h"
#include "object/Env.h"
#include "shape/CoShapeSource.h"
#include "ship/CoShip.h"
#include "ui/CoUiButton.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// One frame of a level: its thinkers, its worlds, its clock; `dt` long, the
// game's own step unless a test plays at another.
inline void stepSampleLevel(Env& env, float dt = kDt) {
    env.think(dt);
    env.stepWorlds(dt);
    env.m_time += dt;
}

// The game's start, then the level of that index as the campaign loads it,
// straight into the build phase.
inline StrongPtr<Env> openSampleLevel(int index) {
    gameFrame();
    g_skipIntro = true;
    findCoGame(*g_currentEnv)->loadLevel(index, true);
    gameFrame();
    return g_currentEnv;
}

// Starts attract battle `index` from the start screen, as the attract
// sequence does, and returns its environment (null when the game is not in
// attract mode after it).
inline StrongPtr<Env> openSampleAttractBattle(int index) {
    gameFrame();
    CoGame* start = findCoGame(*g_currentEnv);
    start->m_attractIndex = index;
    start->nextAttractShip();
    gameFrame();
    StrongPtr<Env> env = g_currentEnv;
    CoGame* game = findCoGame(*env);
    return game && game->m_attract ? env : StrongPtr<Env>();
}

// Plays each sample level from a fresh save, as a player who starts it anew,
// and hands it to `play`; gives how many levels the campaign has.
inline int forEachFreshSampleLevel(const std::function<void(int, Env&)>& play) {
    int levels = 0;
    for (int index = 0;; ++index) {
        SCOPED_TRACE(index);
        SampleData data;
        LogCapture log("", true);
        gameFrame();
        if (index >= int(levelInfoList(*g_currentEnv).size())) {
            g_currentEnv->destroyAllObjects();
            endCurrentLevel();
            return levels;
        }
        ++levels;
        StrongPtr<Env> env = openSampleLevel(index);
        play(index, *env);
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

// Fires the builder's Go as the player's click does; false when the level is
// not in its build phase with one Go button.
inline bool pressSampleBuilderGo(Env& env) {
    GameObject* builder = env.findGo(std::string("/activeLevel/") + StateBuild::kBuilderName);
    if (!builder) return false;
    std::vector<GameObject*> goButtons;
    builder->collectDescendantsWithComponent(CoBuilderHudButtonGo::typeName(), goButtons);
    if (goButtons.size() != 1u) return false;
    goButtons[0]->co<CoUiButton>()->m_clickEvent->fire();
    return true;
}

// From a level opened straight into its build phase: a frame, the builder's
// Go, and frames of `dt` until the battle has begun (ten seconds at the
// most). Fails the test when there is no Go or no battle.
inline void beginSampleBattle(Env& env, float dt = kDt) {
    stepSampleLevel(env, dt);
    ASSERT_TRUE(pressSampleBuilderGo(env)) << "straight into the build phase, with its Go";
    const int frames = int(10.0f / dt + 0.5f);
    for (int i = 0; i < frames && !isBattleStarted(&env); ++i) stepSampleLevel(env, dt);
    ASSERT_TRUE(isBattleStarted(&env));
}

// The world box of a ship as it stands: its live pieces still welded to its
// core (parts shot off it do not count); empty without a live core.
inline ShapeBox standingShipBounds(GameObject* ship) {
    ShapeBox box = ShapeBox::empty();
    GameObject* core = ship ? ship->findChild("root") : nullptr;
    if (!isLiveObject(core)) return box;
    std::unordered_set<GameObject*> standing;
    floodWelds(standing, core);
    for (GameObject* piece : standing) {
        const CoShapeSource* source = piece->find<CoShapeSource>();
        if (isLiveObject(piece) && source && source->getShape())
            box.unite(source->getShape()->bounds(source->getTransform()));
    }
    return box;
}
