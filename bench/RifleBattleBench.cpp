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
// Beside each, the physics floor: the world as the battle begins, copied into
// a bare Box2D world and stepped alone as many steps ("floorMs" per step,
// "floorRatio" the full step over it).

#include "BenchData.h"
#include "core/Random.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "ui/CoUiButton.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// One frame of the frame loop: five steps while fast-forward is held, else one.
int stepFrame(BenchLevel& level) {
    const int steps = fastForwardRequested() ? 5 : 1;
    for (int i = 0; i < steps; ++i) level.step();
    return steps;
}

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
            BenchPhysicsFloor floor(*WoPhysical::of(*env)->getWorld());
            int fastFrames = 0;
            int steps = 0;
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) {
                const int frameSteps = stepFrame(level);
                steps += frameSteps;
                fastFrames += frameSteps > 1 ? 1 : 0;
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            const double floorMs = floor.timeSteps(steps);
            state.counters["fastFrames"] = fastFrames;
            state.counters["floorMs"] = floorMs;
            state.counters["floorRatio"] = steps > 0 && floorMs > 0 ? took.count() / steps / floorMs : 0.0;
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

}  // namespace
