// Speed of a rifle battle: two ships of 150 pieces each (15 x 10: stone at
// the bottom, wood in the middle, steel on top, the core in the fourth row,
// every other top piece a rifle: 8 rifles a ship), welded to their right and
// upper neighbours, face each other 800 pixels apart on the ground of a level
// made like the campaign's (the sample data's templates and art, a director,
// the level logic). Once the battle has begun, each step runs the thinkers
// (aiming, firing, bullets, blasts, the ships' floods and disconnects) and
// the physics world: the time reported is per step, against the 16.7 ms of a
// frame at 60 per second. 600 steps per run, each from the generator's
// initial state; the level is written to the benchmarks' scratch folder.
// The fast-forward run holds the battle HUD's fast-forward button, as the
// player would: each frame then runs five steps while the HUD lives (until
// the killing blow removes it), and the time reported is per frame.
// Beside each, the physics floor: every 10 steps the live world, copied into
// a bare Box2D world and stepped alone those 10 steps ("floorMs" per step,
// "floorRatio" the full step over it); and the world as the battle begins,
// copied once and stepped alone as many steps ("startFloorMs",
// "startFloorRatio").
// The shot build: what a rifle makes for one shot that hits, built alone in
// the battle's level (a bullet, its trail, the burst where it hits; not
// started), the time reported per shot.
// "liveStepMs" is the live world's own b2World::Step per step (Box2D's
// profile of it, the game's step listeners inside it included), and
// "liveStepRatio" the full step over it: a faithful floor comes near it. An
// earlier floor copied every 60 steps, without the bodies' sleep and rest or
// the contacts of resting ships; its ships slept and "floorMs" came out at
// about half of "liveStepMs" (the floor ratios twice what they are now).

#include "BenchData.h"
#include "core/Random.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "ui/CoUiButton.h"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int kRows = BenchBattle::kRows;
const int kSteps = 600;

// The sample plates with a rifle on every other column of the top row.
const char* templFor(int column, int row) {
    if (row == kRows - 1 && column % 2 == 0) return "/ship/rifle";
    return benchShipPlateFor(column, row);
}

// The level as the campaign's levels are made: bullets pass through what they find.
std::string levelXml() {
    return benchLevelXml(benchGroundXml() + benchShipXml("left", 0, 600, templFor) +
                         benchShipXml("right", 1, 2000, templFor));
}

// The steps of one frame of the frame loop: five while fast-forward is held, else one.
int frameSteps() { return fastForwardRequested() ? 5 : 1; }

void runBattle(benchmark::State& state, bool fastForward) {
    resetGameRandForTests();
    {
        BenchLevel level("rifleBattle", levelXml());
        Env* env = level.env.get();
        int shots = 0;
        const int guns = level.countShots(shots);
        if (!level.beginBattle()) {
            state.SkipWithError("the battle did not begin");
        } else {
            CoLevelLogic* logic = env->findGo("/activeLevel/logic")->co<CoLevelLogic>();
            GameObject* button = logic->m_hud ? logic->m_hud->findDescendant("buttonFastForward") : nullptr;
            if (fastForward && button) button->co<CoUiButton>()->m_clickEvent->fire();
            if (fastForward && !fastForwardRequested()) state.SkipWithError("no fast-forward button in the HUD");
            b2World& world = *WoPhysical::of(*env)->getWorld();
            BenchPhysicsFloor startFloor(world);
            BenchLiveFloor floor(world);
            BenchStopwatch watch;
            int fastFrames = 0;
            int steps = 0;
            for (auto _ : state) {
                const int frame = frameSteps();
                state.PauseTiming();
                floor.beforeSteps(frame);
                state.ResumeTiming();
                watch.start();
                for (int i = 0; i < frame; ++i) {
                    level.step();
                    floor.afterStep();
                }
                watch.stop();
                steps += frame;
                fastFrames += frame > 1 ? 1 : 0;
            }
            const double stepMs = steps > 0 ? watch.totalMs() / steps : 0.0;
            const double floorMs = floor.msPerStep();
            if (floor.restingContactsLost() + startFloor.restingContactsLost > 0)
                state.SkipWithError("the physics floor's copy lost contacts of resting bodies");
            const double startFloorMs = startFloor.timeSteps(steps);
            const double liveStepMs = floor.liveMsPerStep();
            state.counters["fastFrames"] = fastFrames;
            state.counters["liveStepMs"] = liveStepMs;
            state.counters["liveStepRatio"] = liveStepMs > 0 ? stepMs / liveStepMs : 0.0;
            state.counters["floorMs"] = floorMs;
            state.counters["floorRatio"] = floorMs > 0 ? stepMs / floorMs : 0.0;
            state.counters["startFloorMs"] = startFloorMs;
            state.counters["startFloorRatio"] = startFloorMs > 0 ? stepMs / startFloorMs : 0.0;
            g_fastForwardHolder = nullptr;
        }
        state.counters["guns"] = guns;
        state.counters["shots"] = shots;
        state.counters["piecesConnected"] = level.piecesConnected();
    }
}
void BM_RifleBattle(benchmark::State& state) { runBattle(state, false); }
BENCHMARK(BM_RifleBattle)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_RifleBattleFastForward(benchmark::State& state) { runBattle(state, true); }
BENCHMARK(BM_RifleBattleFastForward)->Iterations(kSteps / 5)->Unit(benchmark::kMillisecond);

void BM_RifleShotBuild(benchmark::State& state) {
    resetGameRandForTests();
    BenchLevel level("rifleShots", levelXml());
    Env* env = level.env.get();
    GoTempl* made[] = {env->findTempl("/templs/weapons/bullet"), env->findTempl("/templs/weapons/bulletTrail"),
                       env->findTempl("/templs/vfx/simpleExplosion")};
    for (GoTempl* templ : made) {
        if (!templ) state.SkipWithError("a template of the shot is missing");
    }
    EnvDir* dir = env->m_rootDir.get();
    for (auto _ : state) {
        if (!made[0] || !made[1] || !made[2]) break;
        for (GoTempl* templ : made) benchmark::DoNotOptimize(templ->instantiate(dir, nullptr, false, nullptr, true));
    }
}
BENCHMARK(BM_RifleShotBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
