// Speed of the driving AIs and the target flags: two ships of 150 pieces
// each (15 x 10 of the sample data's stone, wood and steel plates around a
// core, welded to their right and upper neighbours) stand 2800 units apart
// in a level made like the campaign's. The left one is the player's: its gun
// manager, power manager and player ship AI, and ten target flags of the
// sample template on pieces of the right one; the right one is the enemy:
// gun manager, power manager, a driving-only player ship AI and the enemy
// AI. The physics world is off, so every step sees the same ships. Once the
// battle has begun, the first benchmark times one think of the whole level
// (the AIs, the managers, the flags), the second the player ship AI's answer
// to a target request over the ten flags. Against the 16.7 ms of a frame at
// 60 per second.

#include "BenchData.h"
#include "builder/CoTargetFlag.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "ship/CoPowerManager.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoPlayerShipAi.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int kFlags = 10;

// Ten flags on the enemy's top row, numbered right to left.
std::string flagsXml() {
    std::string s;
    for (int i = 0; i < kFlags; ++i) {
        s += "<go name=\"flag" + std::to_string(i) + "\" templs=\"/templs/ship/targetFlags/flag\"><targetFlag><id>" +
             std::to_string(kFlags - 1 - i) + "</id><targetShipName>right</targetShipName><targetName>" +
             benchPieceName(i, BenchBattle::kRows - 1) + "</targetName></targetFlag></go>";
    }
    return s;
}

std::string levelXml() {
    return benchLevelXml(
        benchShipXml("left", 0, 0, benchShipPlateFor, "<powerManager/>", "<playerShipAi/>" + flagsXml()) +
        benchShipXml("right", 1, 2800, benchShipPlateFor, "<powerManager/>",
                     "<playerShipAi><drivingOnly>true</drivingOnly></playerShipAi>"
                     "<enemyShipAi><startDirection>-1</startDirection></enemyShipAi>"));
}

// Runs `body` on the level once its battle has begun.
template <class Body>
void withBattle(benchmark::State& state, Body body) {
    BenchLevel level("drivingAi", levelXml(), true);
    WoPhysical::of(*level.env)->m_enabled = false;
    if (!level.beginBattle())
        state.SkipWithError("the battle did not begin");
    else
        body(*level.env);
}

void BM_DrivingAisThink(benchmark::State& state) {
    withBattle(state, [&state](Env& env) {
        for (auto _ : state) env.think(BenchBattle::kDt);
        int linked = 0;
        for (const StrongPtr<GameObject>& f : env.objectsWithComponent(CoTargetFlag::typeName()))
            linked += f->co<CoTargetFlag>()->m_flagged ? 1 : 0;
        state.counters["flagsLinked"] = linked;
        state.counters["enemyState"] = env.findGo("/activeLevel/right")->co<CoEnemyShipAi>()->m_state;
        state.counters["playerThrottle"] = env.findGo("/activeLevel/left")->co<CoPowerManager>()->m_throttle;
    });
}
BENCHMARK(BM_DrivingAisThink)->Unit(benchmark::kMicrosecond);

void BM_FlaggedTargetChoice(benchmark::State& state) {
    withBattle(state, [&state](Env& env) {
        CoPlayerShipAi* ai = env.findGo("/activeLevel/left")->co<CoPlayerShipAi>();
        for (auto _ : state) ai->chooseFlaggedTarget();
        state.counters["flags"] = double(env.objectsWithComponent(CoTargetFlag::typeName()).size());
    });
}
BENCHMARK(BM_FlaggedTargetChoice)->Unit(benchmark::kMicrosecond);

}  // namespace
