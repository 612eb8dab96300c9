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

#include "BenchData.h"
#include "core/Random.h"
#include "flow/CoDirector.h"
#include "flow/CoLevelLogic.h"
#include "fs/FileSystem.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "physics/CoDebrisManager.h"
#include "physics/CoWoPhysicalSettings.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoWeld.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoGunManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

const int kColumns = 15;
const int kRows = 10;
const int kSteps = 600;
const float kDt = 1.0f / 60.0f;
const float kSide = 40.0f;
const float kApart = 1600.0f;

const char* const kMounts[] = {"/templs/arsenal/cannonMount", "/templs/arsenal/timeBomberMount",
                               "/templs/arsenal/mirvMount",   "/templs/arsenal/rocketMount",
                               "/templs/arsenal/flamerMount", "/templs/arsenal/rapidRifleMount"};

struct Battle {
    StrongPtr<TemplDir> templates{new TemplDir};
    StrongPtr<Env> env;
    std::vector<StrongPtr<GameObject>> others;
    std::vector<StrongPtr<GameObject>> ships;
    std::vector<StrongPtr<GameObject>> pieces;

    Battle() {
        templates->open("/objects/");
        env = new Env(templates.get());
        others.push_back(object(Vec2(0, 0)));
        auto* settings = new CoWoPhysicalSettings;
        settings->m_physicalBits = ~0u;
        others.back()->setComponent(CoWoPhysicalSettings::typeName(), settings);
        others.back()->start();

        others.push_back(object(Vec2(0, 0)));
        others.back()->setComponent(CoLevelLogic::typeName(), new CoLevelLogic);
        others.back()->setComponent(CoDebrisManager::typeName(), new CoDebrisManager);
        others.back()->start();

        // The battle under way from the start; the director itself is held.
        others.push_back(object(Vec2(0, 0)));
        auto* director = new CoDirector;
        others.back()->setComponent(CoDirector::typeName(), director);
        others.back()->start();
        others.back()->setActive(false);
        director->m_battleIntroStarted = true;
        director->m_battleStarted = true;

        addGround();
        addShip(-kApart * 0.5f, 0);
        addShip(kApart * 0.5f, 1);
    }
    ~Battle() { env->destroyAllObjects(); }

    StrongPtr<GameObject> object(const Vec2& at) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = env->m_rootDir.get();
        auto* placement = new CoPlacement;
        placement->setTransform(Mat3::translation(at));
        o->setComponent(CoPlacement::typeName(), placement);
        return o;
    }

    void addGround() {
        StrongPtr<GameObject> ground = object(Vec2(0, 20));
        StrongPtr<ShapeConvexPoly> box(new ShapeConvexPoly);
        box->setVertices({{-3000, -20}, {3000, -20}, {3000, 20}, {-3000, 20}});
        box->rebuild();
        auto* source = new CoShapeSource;
        source->setShape(StrongPtr<Shape>(box.get()));
        source->setDensity(0);
        ground->setComponent(CoShapeSource::typeName(), source);
        auto* body = new CoBody;
        body->m_collideBelong = CollisionBits::bitOf("groundPhysical");
        body->m_collideWith = ~0u;
        ground->setComponent(CoBody::typeName(), body);
        ground->start();
        others.push_back(ground);
    }

    // Stone at the bottom, wood in the middle, steel above; the core in the
    // middle of the fourth row; eight mounts on every other column of the top.
    const char* templFor(int column, int row) const {
        if (row == 3 && column == kColumns / 2) return "/ship/core";
        if (row == kRows - 1 && column % 2 == 0) return kMounts[(column / 2) % 6];
        if (row < 3) return "/ship/stonePlate";
        if (row < 6) return "/ship/woodPlate";
        return "/ship/steelPlate";
    }

    void addShip(float x, int team) {
        StrongPtr<GameObject> ship = object(Vec2(x, 0));
        ship->setComponent(CoShip::typeName(), new CoShip);
        ship->setComponent(CoGunManager::typeName(), new CoGunManager);
        auto* owned = new CoTeamOwned;
        owned->m_teamId = team;
        ship->setComponent(CoTeamOwned::typeName(), owned);
        ship->start();
        std::vector<GameObject*> grid;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                StrongPtr<GameObject> piece = env->findTempl(templFor(c, r))->create(ship.get(), false);
                piece->co<CoPlacement>()->setTransform(
                    Mat3::translation(Vec2(x + kSide * (float(c) - kColumns / 2), -kSide * 0.5f - kSide * float(r))));
                piece->start();
                grid.push_back(piece.get());
                pieces.push_back(piece);
            }
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                GameObject* p = grid[size_t(r * kColumns + c)];
                if (c + 1 < kColumns) weld(ship.get(), p, grid[size_t(r * kColumns + c + 1)]);
                if (r + 1 < kRows) weld(ship.get(), p, grid[size_t((r + 1) * kColumns + c)]);
            }
        }
        ships.push_back(ship);
    }

    void weld(GameObject* ship, GameObject* a, GameObject* b) {
        StrongPtr<GameObject> w = env->findTempl("/ship/weld")->create(ship, false);
        w->co<CoPlacement>()->setTransform(Mat3::translation((positionOf(a) + positionOf(b)) * 0.5f));
        w->co<CoWeld>()->m_pieces = {a, b};
        w->start();
    }

    void step() {
        env->think(kDt);
        env->stepWorlds(kDt);
        env->m_time += kDt;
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

void BM_ArsenalBattle(benchmark::State& state) {
    resetGameRandForTests();
    fs::resetForTests();
    mountSampleObjects();
    {
        Battle battle;
        for (int i = 0; i < 60; ++i) battle.step();
        int most = 0;
        for (auto _ : state) {
            battle.step();
            if (int(state.iterations()) % 30 == 0) most = std::max(most, battle.chargesInFlight());
        }
        int live = 0;
        for (const auto& p : battle.pieces) live += p->isDead() ? 0 : 1;
        state.counters["piecesLeft"] = live;
        state.counters["mostChargesInFlight"] = most;
    }
    fs::resetForTests();
}
BENCHMARK(BM_ArsenalBattle)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace
