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

#include "BenchData.h"
#include "core/Random.h"
#include "flow/CoDirector.h"
#include "flow/CoLevelLogic.h"
#include "flow/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "ship/BattlePhase.h"
#include "ship/CoPiece.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"
#include "ui/CoUiButton.h"
#include "weapons/CoGun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const int kColumns = BenchBattle::kColumns;
const int kRows = BenchBattle::kRows;
const int kSteps = 600;
const float kDt = 1.0f / 60.0f;

// The sample plates with a rifle on every other column of the top row.
const char* templFor(int column, int row) {
    if (row == kRows - 1 && column % 2 == 0) return "/ship/rifle";
    return benchShipPlateFor(column, row);
}

std::string pieceName(int column, int row) { return "p" + std::to_string(row) + "_" + std::to_string(column); }

std::string offset(float x, float y) {
    return "<placement><childOffset><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></childOffset></placement>";
}

std::string shipXml(const std::string& name, int team, float x) {
    std::string s = "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) +
                    ", 900</translate></transform></placement><ship/><gunManager/><teamOwned><teamId>" +
                    std::to_string(team) + "</teamId></teamOwned>";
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

// The level as the campaign's levels are made: bullets pass through what they find.
std::string levelXml() {
    return "<gos><go name=\"director\"><director/></go>"
           "<go name=\"physicsSettings\"><woPhysicalSettings><physicalBits><entry>*</entry>"
           "<remove>bulletPhysical</remove></physicalBits></woPhysicalSettings></go>"
           "<go name=\"logic\"><levelLogic/><debrisManager/></go>"
           "<go name=\"ground\"><placement><transform><translate>1300, 920</translate></transform></placement>"
           "<shapeSource><shape><convexPoly><vertices><entry>-1800, -20</entry><entry>1800, -20</entry>"
           "<entry>1800, 20</entry><entry>-1800, 20</entry></vertices></convexPoly></shape>"
           "<density>0</density></shapeSource><body><friction>0.8</friction>"
           "<collideBelong><entry>groundPhysical</entry></collideBelong><collideWith><entry>shipPhysical</entry>"
           "<entry>debrisPhysical</entry><entry>bulletPhysical</entry></collideWith></body></go>" +
           shipXml("left", 0, 600) + shipXml("right", 1, 2000) + "</gos>";
}

void stepLevel(Env& env) {
    env.think(kDt);
    env.stepWorlds(kDt);
    env.m_time += kDt;
}

// One frame of the frame loop: five steps while fast-forward is held, else one.
int stepFrame(Env& env) {
    const int steps = fastForwardRequested() ? 5 : 1;
    for (int i = 0; i < steps; ++i) stepLevel(env);
    return steps;
}

void runBattle(benchmark::State& state, bool fastForward) {
    resetGameRandForTests();
    fs::resetForTests();
    const std::string& scratch = benchScratchFolder();
    const std::string levelDir = scratch + "/rifleBattle/level";
    std::filesystem::create_directories(levelDir);
    std::ofstream(levelDir + "/objects.xml") << levelXml();
    mountSampleObjects();
    fs::mount("/objects/rifleBattle", new fs::MountImplFopen(scratch + "/rifleBattle"));
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    fs::mount("/objects/swf", new fs::MountImplFopen(scratch + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(scratch + "/swfCache"));
    resetSwfRegistriesForTests();
    importSwfAssets();
    {
        StrongPtr<Env> env(createLevelEnv("/rifleBattle/level", {}, {}));
        int shots = 0;
        for (const StrongPtr<GameObject>& gun : env->objectsWithComponent(CoGun::typeName()))
            gun->co<CoGun>()->m_fireEvent->subscribe(gun.get(), [&shots] { ++shots; });
        const int guns = int(env->objectsWithComponent(CoGun::typeName()).size());
        // Through the director's opening states; a build phase ends as Go would end it.
        for (int i = 0; i < 10; ++i) stepLevel(*env);
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        for (int i = 0; i < 600 && !isBattleStarted(env.get()); ++i) stepLevel(*env);
        if (!isBattleStarted(env.get())) {
            state.SkipWithError("the battle did not begin");
        } else {
            CoLevelLogic* logic = env->findGo("/activeLevel/logic")->co<CoLevelLogic>();
            GameObject* button = logic->m_hud ? logic->m_hud->findDescendant("buttonFastForward") : nullptr;
            if (fastForward && button) button->co<CoUiButton>()->m_clickEvent->fire();
            if (fastForward && !fastForwardRequested()) state.SkipWithError("no fast-forward button in the HUD");
            int fastFrames = 0;
            for (auto _ : state) fastFrames += stepFrame(*env) > 1 ? 1 : 0;
            state.counters["fastFrames"] = fastFrames;
            g_fastForwardHolder = nullptr;
        }
        int pieces = 0;
        for (const char* ship : {"/activeLevel/left", "/activeLevel/right"}) {
            for (const StrongPtr<GameObject>& child : env->findGo(ship)->children())
                pieces += child->find<CoPiece>() && !child->isDead() && child->co<CoPiece>()->m_connected ? 1 : 0;
        }
        state.counters["guns"] = guns;
        state.counters["shots"] = shots;
        state.counters["piecesConnected"] = pieces;
        env->destroyAllObjects();
    }
    endCurrentLevel();
    resetSwfRegistriesForTests();
    fs::resetForTests();
}
void BM_RifleBattle(benchmark::State& state) { runBattle(state, false); }
BENCHMARK(BM_RifleBattle)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_RifleBattleFastForward(benchmark::State& state) { runBattle(state, true); }
BENCHMARK(BM_RifleBattleFastForward)->Iterations(kSteps / 5)->Unit(benchmark::kMillisecond);

}  // namespace
