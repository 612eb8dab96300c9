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
#include "app/Startup.h"
#include "builder/CoTargetFlag.h"
#include "flow/CoDirector.h"
#include "flow/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "ship/BattlePhase.h"
#include "ship/CoPowerManager.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoPlayerShipAi.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const int kColumns = 15;
const int kRows = 10;
const int kFlags = 10;
const float kDt = 1.0f / 60.0f;

const char* templFor(int column, int row) {
    if (row == 3 && column == kColumns / 2) return "/ship/core";
    if (row < 3) return "/ship/stonePlate";
    if (row < 6) return "/ship/woodPlate";
    return "/ship/steelPlate";
}

std::string pieceName(int column, int row) { return "p" + std::to_string(row) + "_" + std::to_string(column); }

std::string offset(float x, float y) {
    return "<placement><childOffset><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></childOffset></placement>";
}

std::string shipXml(const std::string& name, int team, float x, const std::string& extra) {
    std::string s = "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) +
                    ", 900</translate></transform></placement><ship/><gunManager/><powerManager/>"
                    "<teamOwned><teamId>" +
                    std::to_string(team) + "</teamId></teamOwned>" + extra;
    auto at = [](int column, int row, float& px, float& py) {
        px = 40.0f * float(column - kColumns / 2);
        py = -20.0f - 40.0f * float(row);
    };
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            float px, py;
            at(c, r, px, py);
            s += "<go name=\"" + pieceName(c, r) + "\" templs=\"" + templFor(c, r) + "\">" + offset(px, py) + "</go>";
        }
    }
    // The welds after every piece: a weld joins pieces that have started.
    int welds = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            float px, py;
            at(c, r, px, py);
            const int ends[2][2] = {{c + 1, r}, {c, r + 1}};
            for (const auto& e : ends) {
                if (e[0] >= kColumns || e[1] >= kRows) continue;
                float qx, qy;
                at(e[0], e[1], qx, qy);
                s += "<go name=\"w" + std::to_string(welds++) + "\" templs=\"/ship/weld\">" +
                     offset((px + qx) / 2, (py + qy) / 2) + "<weld><pieces><entry>parent." + pieceName(c, r) +
                     "</entry><entry>parent." + pieceName(e[0], e[1]) + "</entry></pieces></weld></go>";
            }
        }
    }
    return s + "</go>";
}

// Ten flags on the enemy's top row, numbered right to left.
std::string flagsXml() {
    std::string s;
    for (int i = 0; i < kFlags; ++i) {
        s += "<go name=\"flag" + std::to_string(i) + "\" templs=\"/templs/ship/targetFlags/flag\"><targetFlag><id>" +
             std::to_string(kFlags - 1 - i) + "</id><targetShipName>right</targetShipName><targetName>" +
             pieceName(i, kRows - 1) + "</targetName></targetFlag></go>";
    }
    return s;
}

std::string levelXml() {
    return "<gos><go name=\"director\"><director/></go>"
           "<go name=\"physicsSettings\"><woPhysicalSettings><physicalBits><entry>*</entry>"
           "<remove>bulletPhysical</remove></physicalBits></woPhysicalSettings></go>"
           "<go name=\"logic\"><levelLogic/><debrisManager/></go>" +
           shipXml("left", 0, 0, "<playerShipAi/>" + flagsXml()) +
           shipXml("right", 1, 2800,
                   "<playerShipAi><drivingOnly>true</drivingOnly></playerShipAi>"
                   "<enemyShipAi><startDirection>-1</startDirection></enemyShipAi>") +
           "</gos>";
}

void stepLevel(Env& env) {
    env.think(kDt);
    env.stepWorlds(kDt);
    env.m_time += kDt;
}

// Runs `body` on the level once its battle has begun.
template <class Body>
void withBattle(benchmark::State& state, Body body) {
    fs::resetForTests();
    const std::string& scratch = benchScratchFolder();
    const std::string levelDir = scratch + "/drivingAi/level";
    std::filesystem::create_directories(levelDir);
    std::ofstream(levelDir + "/objects.xml") << levelXml();
    mountSampleObjects();
    fs::mount("/objects/drivingAi", new fs::MountImplFopen(scratch + "/drivingAi"));
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    fs::mount("/objects/swf", new fs::MountImplFopen(scratch + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(scratch + "/swfCache"));
    mountFonts();
    resetSwfRegistriesForTests();
    importSwfAssets();
    {
        StrongPtr<Env> env(createLevelEnv("/drivingAi/level", {}, {}));
        WoPhysical::of(*env)->m_enabled = false;
        for (int i = 0; i < 10; ++i) stepLevel(*env);
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        for (int i = 0; i < 600 && !isBattleStarted(env.get()); ++i) stepLevel(*env);
        if (!isBattleStarted(env.get()))
            state.SkipWithError("the battle did not begin");
        else
            body(*env);
        env->destroyAllObjects();
    }
    endCurrentLevel();
    resetSwfRegistriesForTests();
    fs::resetForTests();
}

void BM_DrivingAisThink(benchmark::State& state) {
    withBattle(state, [&state](Env& env) {
        for (auto _ : state) env.think(kDt);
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
