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
// benchmarks' scratch folder.

#include "BenchData.h"
#include "core/Random.h"
#include "flow/CoDirector.h"
#include "flow/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "ship/BattlePhase.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"
#include "weapons/CoGun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const int kColumns = 15;
const int kRows = 10;
const int kSteps = 600;
const float kDt = 1.0f / 60.0f;

// Row 0 is the bottom row.
const char* templFor(int column, int row) {
    if (row == 3 && column == kColumns / 2) return "/ship/core";
    if (row == kRows - 1 && column % 6 == 0) return "/ship/backLaser";
    if (row == kRows - 1 && column % 6 == 2) return "/ship/lightningGun";
    if (row == kRows - 1 && column % 6 == 4) return "/ship/seedlingLauncher";
    if (row < 3) return "/ship/stonePlate";
    if (row < 6) return "/ship/woodPlate";
    return "/ship/steelPlate";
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

// The level as the campaign's levels are made: rods pass through what they find.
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

void BM_SpecialWeaponsBattle(benchmark::State& state) {
    resetGameRandForTests();
    fs::resetForTests();
    const std::string& scratch = benchScratchFolder();
    const std::string levelDir = scratch + "/specialWeaponsBattle/level";
    std::filesystem::create_directories(levelDir);
    std::ofstream(levelDir + "/objects.xml") << levelXml();
    mountSampleObjects();
    fs::mount("/objects/specialWeaponsBattle", new fs::MountImplFopen(scratch + "/specialWeaponsBattle"));
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    fs::mount("/objects/swf", new fs::MountImplFopen(scratch + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(scratch + "/swfCache"));
    resetSwfRegistriesForTests();
    importSwfAssets();
    {
        StrongPtr<Env> env(createLevelEnv("/specialWeaponsBattle/level", {}, {}));
        int shots = 0;
        for (const StrongPtr<GameObject>& gun : env->objectsWithComponent(CoGun::typeName()))
            gun->co<CoGun>()->m_fireEvent->subscribe(gun.get(), [&shots] { ++shots; });
        const int guns = int(env->objectsWithComponent(CoGun::typeName()).size());
        // Through the director's opening states; a build phase ends as Go would end it.
        for (int i = 0; i < 10; ++i) stepLevel(*env);
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        for (int i = 0; i < 600 && !isBattleStarted(env.get()); ++i) stepLevel(*env);
        // Hit points of both ships' pieces: what the beams and strikes took.
        auto hitPoints = [&env] {
            float sum = 0;
            for (const char* ship : {"/activeLevel/left", "/activeLevel/right"})
                for (const StrongPtr<GameObject>& child : env->findGo(ship)->children())
                    if (CoHealth* health = child->isDead() ? nullptr : child->find<CoHealth>()) sum += health->m_hp;
            return sum;
        };
        const float hpBefore = hitPoints();
        if (!isBattleStarted(env.get())) {
            state.SkipWithError("the battle did not begin");
        } else {
            for (auto _ : state) stepLevel(*env);
        }
        int pieces = 0;
        for (const char* ship : {"/activeLevel/left", "/activeLevel/right"}) {
            for (const StrongPtr<GameObject>& child : env->findGo(ship)->children())
                pieces += child->find<CoPiece>() && !child->isDead() && child->co<CoPiece>()->m_connected ? 1 : 0;
        }
        state.counters["guns"] = guns;
        state.counters["shots"] = shots;
        state.counters["hpTaken"] = hpBefore - hitPoints();
        state.counters["piecesConnected"] = pieces;
        env->destroyAllObjects();
    }
    endCurrentLevel();
    resetSwfRegistriesForTests();
    fs::resetForTests();
}
BENCHMARK(BM_SpecialWeaponsBattle)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace
