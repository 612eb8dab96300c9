// Speed of a battle of the special weapons: two ships of 150 pieces each
// (15 x 10: stone at the bottom, wood in the middle, steel on top, the core in
// the fourth row, every other top piece a gun: back lasers, lightning guns
// and seedling launchers in turn, 8 guns a ship), welded to their right and
// upper neighbours, face each other 800 pixels apart on the ground of a level
// made like the campaign's (the sample data's templates and art, a director,
// the level logic). Once the battle has begun, each step runs the thinkers
// (aiming, firing, beams and their damage ticks, rods flying, pinned and
// striking, seedlings thrown, landing, sabotaging and coming back, the ships'
// floods and disconnects) and the physics world: the time reported is per
// step, against the 16.7 ms of a frame at 60 per second. 600 steps per run,
// each from the generator's initial state; the level is written to the
// benchmarks' scratch folder. Beside it, the physics floor: every 10 steps
// the live world, copied into a bare Box2D world and stepped alone those 10
// steps ("floorMs" per step, "floorRatio" the full step over it); and the
// world as the battle begins, copied once and stepped alone as many steps
// ("startFloorMs", "startFloorRatio").
// "liveStepMs" is the live world's own b2World::Step per step (Box2D's
// profile of it, the game's step listeners inside it included), and
// "liveStepRatio" the full step over it: a faithful floor comes near it. An
// earlier floor copied every 60 steps, without the bodies' sleep and rest or
// the contacts of resting ships; its ships slept and "floorMs" came out at
// about half of "liveStepMs" (the floor ratios twice what they are now).

#include "BenchData.h"
#include "core/Random.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "ship/CoHealth.h"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int kRows = BenchBattle::kRows;
const int kSteps = 600;

// The sample plates with a special weapon on every other column of the top row.
const char* templFor(int column, int row) {
    if (row == kRows - 1 && column % 6 == 0) return "/ship/backLaser";
    if (row == kRows - 1 && column % 6 == 2) return "/ship/lightningGun";
    if (row == kRows - 1 && column % 6 == 4) return "/ship/seedlingLauncher";
    return benchShipPlateFor(column, row);
}

// The level as the campaign's levels are made: rods pass through what they find.
std::string levelXml() {
    return benchLevelXml(benchGroundXml() + benchShipXml("left", 0, 600, templFor) +
                         benchShipXml("right", 1, 2000, templFor));
}

void BM_SpecialWeaponsBattle(benchmark::State& state) {
    resetGameRandForTests();
    {
        BenchLevel level("specialWeaponsBattle", levelXml());
        Env* env = level.env.get();
        int shots = 0;
        const int guns = level.countShots(shots);
        const bool begun = level.beginBattle();
        // Hit points of both ships' pieces: what the beams and strikes took.
        auto hitPoints = [&env] {
            float sum = 0;
            for (const char* ship : {"/activeLevel/left", "/activeLevel/right"})
                for (const StrongPtr<GameObject>& child : env->findGo(ship)->children())
                    if (CoHealth* health = child->isDead() ? nullptr : child->find<CoHealth>()) sum += health->m_hp;
            return sum;
        };
        const float hpBefore = hitPoints();
        if (!begun) {
            state.SkipWithError("the battle did not begin");
        } else {
            b2World& world = *WoPhysical::of(*env)->getWorld();
            BenchPhysicsFloor startFloor(world);
            BenchLiveFloor floor(world);
            BenchStopwatch watch;
            for (auto _ : state) {
                state.PauseTiming();
                floor.beforeSteps(1);
                state.ResumeTiming();
                watch.start();
                level.step();
                floor.afterStep();
                watch.stop();
            }
            const double stepMs = watch.totalMs() / kSteps;
            const double floorMs = floor.msPerStep();
            if (floor.restingContactsLost() + startFloor.restingContactsLost > 0)
                state.SkipWithError("the physics floor's copy lost contacts of resting bodies");
            const double startFloorMs = startFloor.timeSteps(kSteps);
            const double liveStepMs = floor.liveMsPerStep();
            state.counters["liveStepMs"] = liveStepMs;
            state.counters["liveStepRatio"] = liveStepMs > 0 ? stepMs / liveStepMs : 0.0;
            state.counters["floorMs"] = floorMs;
            state.counters["floorRatio"] = floorMs > 0 ? stepMs / floorMs : 0.0;
            state.counters["startFloorMs"] = startFloorMs;
            state.counters["startFloorRatio"] = startFloorMs > 0 ? stepMs / startFloorMs : 0.0;
        }
        state.counters["guns"] = guns;
        state.counters["shots"] = shots;
        state.counters["hpTaken"] = hpBefore - hitPoints();
        state.counters["piecesConnected"] = level.piecesConnected();
    }
}
BENCHMARK(BM_SpecialWeaponsBattle)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace
