// Speed of the gun-trace AI: two ships of 150 pieces (15 x 10 of the sample
// data's stone, wood and steel plates around a core) face each other 1200
// units apart. The shooting ship carries the gun manager, the AI and gun
// mounts along its top rows, half of them aiming straight (a cannon target
// source of range 5000), half lobbing (a lob target source at 900); the
// other ship's candidates are its core and the gun mounts along its top
// rows. Every scoring casts the gun's real shot path through the world with
// both ships in it. The first benchmark times one think of 20 candidates x
// 20 guns, a slice of 20 scorings (one think in 21 also ends the pass: the
// sort and the choice); the second a full pass of 10 candidates x 8 guns,
// 20 thinks of 4 scorings and the think that ends it. Against the 16.7 ms
// of a frame at 60 per second.

#include "BenchData.h"
#include "fs/FileSystem.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoGunTraceAi.h"
#include "weapons/CoLobTargetSource.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <string>
#include <vector>

namespace {

const int kColumns = BenchBattle::kColumns;
const int kRows = BenchBattle::kRows;
const float kSide = BenchBattle::kSide;
const float kDt = BenchBattle::kDt;

struct AiBattle : BenchBattle {
    CoGunTraceAi* ai = nullptr;

    AiBattle(int candidates, int guns) {
        addBegunBattle();
        StrongPtr<GameObject> target = ship(Vec2(1200, 0), 1, false);
        addPieces(target.get(), candidates - 1, false);
        StrongPtr<GameObject> shooter = ship(Vec2(0, 0), 0, true);
        addPieces(shooter.get(), guns, true);
        ai = shooter->co<CoGunTraceAi>();
    }

    StrongPtr<GameObject> ship(const Vec2& at, int teamId, bool shooter) {
        StrongPtr<GameObject> s = object(at);
        others.push_back(s);
        s->setComponent(CoShip::typeName(), new CoShip);
        auto* team = new CoTeamOwned;
        team->m_teamId = teamId;
        s->setComponent(CoTeamOwned::typeName(), team);
        if (shooter) {
            s->setComponent(CoGunManager::typeName(), new CoGunManager);
            s->setComponent(CoGunTraceAi::typeName(), new CoGunTraceAi);
        }
        s->start();
        return s;
    }

    // The sample plates with `guns` gun mounts from the top row down.
    static const char* templFor(int column, int row, int guns) {
        const int fromTop = (kRows - 1 - row) * kColumns + column;
        if (fromTop < guns) return "/ship/gunMount";
        return benchShipPlateFor(column, row);
    }

    void addPieces(GameObject* s, int guns, bool shooter) {
        const Vec2 at = positionOf(s);
        int gunIndex = 0;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const char* templ = templFor(c, r, guns);
                StrongPtr<GameObject> piece = env->findTempl(templ)->create(s, false);
                piece->co<CoPlacement>()->setTransform(
                    Mat3::translation(at + Vec2(kSide * (float(c) - kColumns / 2), -kSide * 0.5f - kSide * float(r))));
                CoBody* body = piece->co<CoBody>();
                // Shots meet pieces, as they meet the pieces of gun ships.
                body->setCollideWith(body->m_collideWith | CollisionBits::bitOf("bulletPhysical"));
                if (shooter && std::string(templ) == "/ship/gunMount") {
                    if (gunIndex++ % 2 == 0) {
                        auto* source = new CoCannonTargetSource;
                        source->m_range = 5000;
                        piece->setComponent(CoCannonTargetSource::typeName(), source);
                    } else {
                        auto* source = new CoLobTargetSource;
                        source->m_shotSpeed = 900;
                        piece->setComponent(CoLobTargetSource::typeName(), source);
                    }
                }
                piece->start();
                pieces.push_back(piece);
            }
        }
    }
};

void BM_GunTraceAiSlice(benchmark::State& state) {
    fs::resetForTests();
    mountSampleObjects();
    {
        AiBattle battle(20, 20);
        battle.ai->update(kDt);  // collects the lists
        for (auto _ : state) battle.ai->update(kDt);
        state.counters["candidates"] = double(battle.ai->m_targets.size());
        state.counters["guns"] = double(battle.ai->m_guns.size());
        state.counters["scoringsPerThink"] =
            CoGunTraceAi::scoringBudget(battle.ai->m_targets.size(), battle.ai->m_guns.size());
        // What the guns' latest shots met on their way: the paths cross both ships.
        double hits = 0;
        for (const auto& g : battle.ai->m_guns) hits += double(g->info.hits.size());
        state.counters["hitsPerShot"] = hits / double(battle.ai->m_guns.size());
    }
    fs::resetForTests();
}
BENCHMARK(BM_GunTraceAiSlice)->Unit(benchmark::kMillisecond);

void BM_GunTraceAiPass(benchmark::State& state) {
    fs::resetForTests();
    mountSampleObjects();
    {
        AiBattle battle(10, 8);
        battle.ai->update(kDt);
        // The rest of the first pass, so every iteration starts a pass afresh.
        while (battle.ai->m_targetIndex != 0 || battle.ai->m_gunIndex != 0) battle.ai->update(kDt);
        int thinks = 0;
        for (auto _ : state) {
            thinks = 0;
            do {
                battle.ai->update(kDt);
                ++thinks;
            } while (battle.ai->m_targetIndex != 0 || battle.ai->m_gunIndex != 0);  // up to the think that ends it
        }
        state.counters["candidates"] = double(battle.ai->m_targets.size());
        state.counters["guns"] = double(battle.ai->m_guns.size());
        state.counters["thinksPerPass"] = thinks;
        float finite = 0;
        for (const auto& t : battle.ai->m_targets) finite += t->score < FLT_MAX ? 1.0f : 0.0f;
        state.counters["destroyable"] = finite;
    }
    fs::resetForTests();
}
BENCHMARK(BM_GunTraceAiPass)->Unit(benchmark::kMillisecond);

}  // namespace
