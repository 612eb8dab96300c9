// Speed of a battle of the heavier weapons: two ships of 150 pieces each
// (15 x 10 of the sample data's plates around a core, welded to their right
// and lower neighbours) stand 1600 units apart on the ground, each with a top
// row of eight mounts of the arsenal (cannon, time bomber, mirv, rocket
// launcher, flamer, rapid rifle, in turn) that fire at the other ship's core
// from the first step on: shells lob and home, canisters split, rockets
// chase, flames and bursts fly, charges blast and pieces break off. Every
// step runs the thinkers and steps the physics world; the time reported is
// per step, against the 16.7 ms of a frame at 60 per second. 600 steps per
// run, each from the generator's initial state, after a second of settling.
// The fast-forward run steps five times a frame, as the battle HUD's
// fast-forward button has it; the time reported is per frame. Beside each,
// the physics floor: every 10 steps the live world, copied into a bare Box2D
// world and stepped alone those 10 steps ("floorMs" per step, "floorRatio"
// the full step over it); and the world after the settling, copied once and
// stepped alone as many steps ("startFloorMs", "startFloorRatio").
// "frameMs" is the time of a frame's steps without the charge counting.
// "liveStepMs" is the live world's own b2World::Step per step (Box2D's
// profile of it, the game's step listeners inside it included), and
// "liveStepRatio" the full step over it: a faithful floor comes near it. An
// earlier floor copied every 60 steps, without the bodies' sleep and rest or
// the contacts of resting ships; in the rifle and special-weapons battles its
// ships slept and "floorMs" came out at about half of "liveStepMs". Here the
// ships stay awake, and it made little difference.

#include "BenchData.h"
#include "core/Random.h"
#include "fs/FileSystem.h"
#include "physics/WoPhysical.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGunManager.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

namespace {

const int kRows = BenchBattle::kRows;
const int kSteps = 600;
const float kApart = 1600.0f;

const char* const kMounts[] = {"/templs/arsenal/cannonMount", "/templs/arsenal/timeBomberMount",
                               "/templs/arsenal/mirvMount",   "/templs/arsenal/rocketMount",
                               "/templs/arsenal/flamerMount", "/templs/arsenal/rapidRifleMount"};

// The sample plates with eight mounts on every other column of the top row.
const char* templFor(int column, int row) {
    if (row == kRows - 1 && column % 2 == 0) return kMounts[(column / 2) % 6];
    return benchShipPlateFor(column, row);
}

struct Battle : BenchBattle {
    Battle() {
        addLevelLogic();
        addBegunBattle();
        addGround(3000);
        addShip(-kApart * 0.5f, 0);
        addShip(kApart * 0.5f, 1);
    }

    void addShip(float x, int team) {
        StrongPtr<GameObject> ship = object(Vec2(x, 0));
        ship->setComponent(CoShip::typeName(), new CoShip);
        ship->setComponent(CoGunManager::typeName(), new CoGunManager);
        auto* owned = new CoTeamOwned;
        owned->m_teamId = team;
        ship->setComponent(CoTeamOwned::typeName(), owned);
        ship->start();
        addShipPieces(ship.get(), x, templFor);
        others.push_back(ship);
    }

    // The charges in flight now: shells, bombs, canisters, rockets, flames.
    int chargesInFlight() {
        std::vector<GameObject*> found;
        WoPhysical::of(*env)->queryBox(Vec2(-10000, -10000), Vec2(10000, 10000), ~0u, found);
        int n = 0;
        for (GameObject* o : found) n += o->find<CoExplosive>() && !o->find<CoPiece>() ? 1 : 0;
        return n;
    }
};

void runArsenal(benchmark::State& state, int stepsPerFrame) {
    resetGameRandForTests();
    fs::resetForTests();
    mountSampleObjects();
    {
        Battle battle;
        for (int i = 0; i < 60; ++i) battle.step();
        b2World& world = *WoPhysical::of(*battle.env)->getWorld();
        BenchPhysicsFloor startFloor(world);
        BenchLiveFloor floor(world);
        BenchStopwatch watch;
        int most = 0;
        int steps = 0;
        for (auto _ : state) {
            state.PauseTiming();
            floor.beforeSteps(stepsPerFrame);
            state.ResumeTiming();
            for (int i = 0; i < stepsPerFrame; ++i) {
                watch.start();
                battle.step();
                floor.afterStep();
                watch.stop();
                if (++steps % 30 == 0) most = std::max(most, battle.chargesInFlight());
            }
        }
        const double stepMs = steps > 0 ? watch.totalMs() / steps : 0.0;
        const double floorMs = floor.msPerStep();
        if (floor.restingContactsLost() + startFloor.restingContactsLost > 0)
            state.SkipWithError("the physics floor's copy lost contacts of resting bodies");
        const double startFloorMs = startFloor.timeSteps(steps);
        const double liveStepMs = floor.liveMsPerStep();
        state.counters["liveStepMs"] = liveStepMs;
        state.counters["liveStepRatio"] = liveStepMs > 0 ? stepMs / liveStepMs : 0.0;
        state.counters["frameMs"] = stepMs * stepsPerFrame;
        state.counters["floorMs"] = floorMs;
        state.counters["floorRatio"] = floorMs > 0 ? stepMs / floorMs : 0.0;
        state.counters["startFloorMs"] = startFloorMs;
        state.counters["startFloorRatio"] = startFloorMs > 0 ? stepMs / startFloorMs : 0.0;
        int live = 0;
        for (const auto& p : battle.pieces) live += p->isDead() ? 0 : 1;
        state.counters["piecesLeft"] = live;
        state.counters["mostChargesInFlight"] = most;
    }
    fs::resetForTests();
}
void BM_ArsenalBattle(benchmark::State& state) { runArsenal(state, 1); }
BENCHMARK(BM_ArsenalBattle)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_ArsenalBattleFastForward(benchmark::State& state) { runArsenal(state, 5); }
BENCHMARK(BM_ArsenalBattleFastForward)->Iterations(kSteps / 5)->Unit(benchmark::kMillisecond);

}  // namespace
