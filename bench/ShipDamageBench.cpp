// Speed of a ship under fire: a ship of 150 pieces (15 x 10, the sample
// data's wood, stone and steel plates around a core, with gun mounts), each
// welded to its right and lower neighbour (265 welds), standing on the
// ground. Every step one piece, chosen by the game's random generator, takes
// one damaging hit; then the thinkers run (pieces, the ship's flood and
// disconnects) and the physics world steps (rebuilding what the welds split).
// 600 steps per run, each run from the generator's initial state, so repeats
// do the same work; the time reported is per step, against the 16.7 ms of a
// frame at 60 per second. A second run blasts instead: every step a blast of
// radius 300 (the blast routine of shells, explosives and mines) centred on
// one piece, chosen the same way, reaches most of the ship at once; its
// damage is small, so that pieces break off all through the run. A third
// pair of runs times shot scoring through the standing ship.

#include "BenchData.h"
#include "core/Random.h"
#include "fs/FileSystem.h"
#include "object/CoPlacement.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/BlastDamage.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/ShotPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

const int kColumns = BenchBattle::kColumns;
const int kSteps = 600;
const float kBlastRadius = 300.0f;
// Light enough that the ship lasts the run: pieces break off from about the
// 120th step on, and about a fifth of them are left at its end.
const float kBlastDamage = 0.5f;

struct Battle : BenchBattle {
    Battle() {
        addLevelLogic();
        addGround(2000);
        StrongPtr<GameObject> ship = object(Vec2(0, 0));
        ship->setComponent(CoShip::typeName(), new CoShip);
        ship->start();
        addShipPieces(ship.get(), 0, benchGunShipPieceFor);
        others.push_back(ship);
    }

    // A live piece, connected ones first; null when none is left.
    GameObject* pickPiece() {
        std::vector<GameObject*> live, connected;
        for (const auto& p : pieces) {
            if (p->isDead()) continue;
            live.push_back(p.get());
            if (p->co<CoPiece>()->m_connected) connected.push_back(p.get());
        }
        const std::vector<GameObject*>& pool = connected.empty() ? live : connected;
        if (pool.empty()) return nullptr;
        ++m_stepsWithPieces;
        return pool[size_t(gameRand()) % pool.size()];
    }

    // One hit on a live piece.
    void hit() {
        if (GameObject* piece = pickPiece()) piece->co<CoHealth>()->damage(15.0f, "explosive");
    }

    // One blast of another team's shell, centred on a live piece.
    void blast() {
        if (GameObject* piece = pickPiece())
            applyBlastDamage(env.get(), 1, positionOf(piece), kBlastRadius, kBlastDamage, "explosive");
    }

    int m_stepsWithPieces = 0;

    enum class Fire { none, hit, blast };
    void step(Fire fire) {
        if (fire == Fire::hit) hit();
        if (fire == Fire::blast) blast();
        BenchBattle::step();
    }
};

void runBattle(benchmark::State& state, Battle::Fire fire) {
    // Every run the same: the hits' pieces, and all else the game draws.
    resetGameRandForTests();
    fs::resetForTests();
    mountSampleObjects();
    {
        Battle battle;
        for (int i = 0; i < 60; ++i) battle.step(Battle::Fire::none);  // settle on the ground before the clock runs
        for (auto _ : state) battle.step(fire);
        int live = 0;
        for (const auto& p : battle.pieces) live += p->isDead() ? 0 : 1;
        state.counters["piecesLeft"] = live;
        state.counters["stepsHit"] = battle.m_stepsWithPieces;
    }
    fs::resetForTests();
}
void BM_ShipUnderFire(benchmark::State& state) { runBattle(state, Battle::Fire::hit); }
BENCHMARK(BM_ShipUnderFire)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_ShipUnderBlasts(benchmark::State& state) { runBattle(state, Battle::Fire::blast); }
BENCHMARK(BM_ShipUnderBlasts)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

// Shot scoring through the same ship, standing: one `scoreShotPath` along a
// 5000-unit straight line through its middle rows, and one along a lob arc
// that falls through it. The pieces are made to meet shots, as gun pieces'
// targets do; the shooter is of another team, the target the last piece met.
void runScoring(benchmark::State& state, bool lob) {
    fs::resetForTests();
    mountSampleObjects();
    {
        Battle battle;
        for (int i = 0; i < 60; ++i) battle.step(Battle::Fire::none);
        for (const auto& p : battle.pieces) {
            CoBody* body = p->co<CoBody>();
            body->setCollideWith(body->m_collideWith | CollisionBits::bitOf("bulletPhysical"));
        }
        StrongPtr<GameObject> shooter = battle.object(Vec2(-2500, -190));
        auto* team = new CoTeamOwned;
        team->m_teamId = 1;
        shooter->setComponent(CoTeamOwned::typeName(), team);
        shooter->start();
        ShotPath path(shooter.get());
        path.damageType = lob ? "explosive" : "ballistic";
        path.target = battle.pieces[size_t(kColumns * 5 - 1)].get();
        if (lob) {
            const Vec2 pivot(-1200, -190);
            const LobSolution aim = CoLobTargetSource::solveLob(Vec2(1400, 0), Vec2(0, 0), 700, 200, true);
            const Vec2 w(700 * std::cos(aim.angle), 700 * std::sin(aim.angle));
            path.points = CoLobTargetSource::sampleLobPath(pivot, w, 200, aim.flightTime);
        } else {
            path.points = {Vec2(-2500, -190), Vec2(2500, -190)};
        }
        size_t hits = 0;
        for (auto _ : state) {
            ScoreShotInfo info;
            scoreShotPath(path, info);
            hits = info.hits.size();
            benchmark::DoNotOptimize(info.hits.data());
        }
        state.counters["hits"] = double(hits);
        state.counters["points"] = double(path.points.size());
    }
    fs::resetForTests();
}
void BM_ScoreShotLine(benchmark::State& state) { runScoring(state, false); }
BENCHMARK(BM_ScoreShotLine)->Unit(benchmark::kMicrosecond);
void BM_ScoreShotLob(benchmark::State& state) { runScoring(state, true); }
BENCHMARK(BM_ScoreShotLob)->Unit(benchmark::kMicrosecond);

}  // namespace
