// Loading and closing a large saved ship as the game does: a player's ship of
// 1,000, 4,000 or 16,000 sample plates (wood, stone and steel rows of 40 x 40
// around one core), each welded to its right and upper neighbour, saved in
// the player's ship folder the way the builder saves it, on a level whose
// build zone holds it. "load" is
// the level build that instantiates and starts it (`createLevelEnv` with the
// ship as the level's "/playerShip", its template tree reading the ship the
// load's check wrote from its record) and the first frame, whose world step
// merges the welded plates onto their bodies; "close" is the level's end
// (`endCurrentLevel`), which kills and frees it all; "check" is that check
// (`seedPlayerShip`), made before each load. The counters give each per
// piece, in microseconds of processor time: they must stay flat as the ship
// grows.
//
// "BM_SavedShipCheck" is the check alone, of a ship of 5,000 plates, with a
// template tree fresh from the disk, as each level's is.

#include "BenchData.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/PlayerShipSeed.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/TemplDir.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const float kSide = 40.0f;
const char* const kLevelFolder = "shipLoadLevel";

std::string offsetXml(float x, float y) {
    return "<placement><childOffset><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></childOffset></placement>";
}

// The plate at (column, row), row 0 at the bottom: stone, wood and steel in
// bands of a third of the rows each, and the core in the middle.
const char* plateFor(int column, int row, int columns, int rows) {
    if (column == columns / 2 && row == rows / 2) return "/ship/core";
    if (row < rows / 3) return "/ship/stonePlate";
    if (row < 2 * rows / 3) return "/ship/woodPlate";
    return "/ship/steelPlate";
}

// A ship's own components: a bare ship's, or those the first level seeds.
const char* const kBareShip = "<placement/><ship/><gunManager/><teamOwned><teamId>0</teamId></teamOwned>";
const char* const kFirstLevelShip =
    "<placement/><ship><nextId>1</nextId></ship><gunManager/><resourceManager/><teamOwned><teamId>0</teamId></"
    "teamOwned>"
    "<powerManager/><playerShipAi/><go name=\"reticle\" templs=\"/templs/ship/reticle/reticle\"/>";

// The ship's file as the builder saves it: the ship, its pieces named "p<index>"
// row by row with their offsets, then the welds naming the pieces they join.
std::string savedShipXml(int columns, int rows, const char* own = kBareShip) {
    std::string xml = std::string("<gos><go name=\"ship\" instance=\"false\">") + own;
    auto x = [&](int column) { return kSide * (float(column) - float(columns - 1) / 2); };
    auto y = [&](int row) { return -kSide * float(row); };
    auto name = [&](int column, int row) { return "p" + std::to_string(row * columns + column); };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            xml += "<go name=\"" + name(c, r) + "\" templs=\"" + plateFor(c, r, columns, rows) + "\">" +
                   offsetXml(x(c), y(r)) + "</go>";
    }
    int welds = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int ends[2][2] = {{c + 1, r}, {c, r + 1}};
            for (const auto& e : ends) {
                if (e[0] >= columns || e[1] >= rows) continue;
                xml += "<go name=\"w" + std::to_string(welds++) + "\" templs=\"/ship/weld\">" +
                       offsetXml((x(c) + x(e[0])) / 2, (y(r) + y(e[1])) / 2) + "<weld><pieces><entry>parent." +
                       name(c, r) + "</entry><entry>parent." + name(e[0], e[1]) + "</entry></pieces></weld></go>";
            }
        }
    }
    return xml + "</go></gos>";
}

// The level: the campaign's objects, ground, the player's ship standing on
// it, and a build zone that holds a ship of `columns` by `rows` plates.
std::string levelXml(float groundHalfWidth, int columns, int rows) {
    const std::string half = std::to_string(groundHalfWidth);
    const std::string zoneX = std::to_string(kSide * float(columns) / 2 + 100);
    const std::string zoneTop = std::to_string(-kSide * float(rows) - 200);
    return benchLevelXml(
        "<go name=\"ground\"><placement><transform><translate>0, 20</translate></transform>"
        "</placement><shapeSource><shape><convexPoly><vertices><entry>-" +
        half + ", -20</entry><entry>" + half + ", -20</entry><entry>" + half + ", 20</entry><entry>-" + half +
        ", 20</entry></vertices></convexPoly></shape><density>0</density></shapeSource>"
        "<body><collideBelong><entry>groundPhysical</entry></collideBelong>"
        "<collideWith><entry>shipPhysical</entry></collideWith></body></go>"
        "<go name=\"buildZone\"><placement/><shapeSource><shape><convexPoly><vertices><entry>-" +
        zoneX + ", " + zoneTop + "</entry><entry>" + zoneX + ", " + zoneTop + "</entry><entry>" + zoneX +
        ", 100</entry><entry>-" + zoneX +
        ", 100</entry></vertices></convexPoly></shape></shapeSource><buildZone/></go>"
        "<go name=\"playerShip\" templs=\"/playerShip/ship\"><placement><transform>"
        "<translate>0, -20</translate></transform></placement></go>");
}

// Writes the level of `folder` below the scratch folder for a ship of
// `columns` by `rows` plates and its seed, a ship of `own` components that
// places the plates, the core and the weld, and mounts it at
// "/objects/<folder>"; the seed's virtual folder.
std::string writeLevel(const std::string& folder, int columns, int rows, const char* own) {
    const std::filesystem::path root = std::filesystem::path(benchScratchFolder()) / folder;
    std::filesystem::create_directories(root / "level");
    std::filesystem::create_directories(root / "playerShip");
    std::ofstream(root / "level/objects.xml") << levelXml(kSide * float(columns), columns, rows);
    std::string seed = std::string("<gos><go name=\"ship\" instance=\"false\">") + own;
    int seeded = 0;
    for (const char* templ : {"/ship/core", "/ship/stonePlate", "/ship/woodPlate", "/ship/steelPlate", "/ship/weld"})
        seed += "<go name=\"seeded" + std::to_string(seeded++) + "\" templs=\"" + templ + "\"/>";
    std::ofstream(root / "playerShip/objects.xml") << seed + "</go></gos>";
    fs::mount("/objects/" + folder, new fs::MountImplFopen(root.string()));
    return "/objects/" + folder + "/playerShip/";
}

// The columns and rows of about `pieces` plates (columns:rows 8:5).
void shipShape(int pieces, int& columns, int& rows) {
    rows = 5;
    while ((rows + 5) * (rows + 5) * 8 / 5 <= pieces) rows += 5;
    columns = pieces / rows;
}

// Writes the level and a ship of about `pieces` plates, mounts the sample
// data and its art as start-up does; the ship's template path. `seed` gets
// the level's seed folder, `saved` the ship's folder.
std::string prepare(int pieces, int& columns, int& rows, std::string& seed, std::string& saved) {
    shipShape(pieces, columns, rows);
    const std::string& scratch = benchScratchFolder();
    const std::string shipName = "levelShip_bench" + std::to_string(pieces);
    const std::filesystem::path shipFolder = std::filesystem::path(scratch) / "save/objects/playerShips" / shipName;
    std::filesystem::create_directories(shipFolder);
    std::ofstream(shipFolder / "objects.xml") << savedShipXml(columns, rows);

    fs::resetForTests();
    mountSampleObjects();
    seed = writeLevel(kLevelFolder, columns, rows, kBareShip);
    saved = "/objects/save/playerShips/" + shipName + "/";
    mountSampleSwfArt();
    resetSwfRegistriesForTests();
    importSwfAssets();
    return std::string(CoGame::kPlayerShipsDir) + "/" + shipName;
}

// Processor time, as the machine running the benchmarks is shared.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

void BM_ShipLoadAndClose(benchmark::State& state) {
    int columns = 0, rows = 0;
    std::string seed, saved;
    const std::string ship = prepare(int(state.range(0)), columns, rows, seed, saved);
    const CoGame::LevelArgs args{{"/playerShip", ship}};
    const std::string level = std::string("/") + kLevelFolder + "/level";
    const double pieces = double(columns * rows);
    double load = 0, close = 0, check = 0;
    for (auto _ : state) {
        double start = cpuSeconds();
        {
            StrongPtr<TemplDir> tree(new TemplDir);
            tree->open("/objects/");
            if (!seedPlayerShip(seed, saved, tree.get())) {
                state.SkipWithError("the saved ship was not kept");
                break;
            }
        }
        const double checked = cpuSeconds() - start;
        start = cpuSeconds();
        Env* env = createLevelEnv(level, args, {});
        env->think(BenchBattle::kDt);
        env->stepWorlds(BenchBattle::kDt);
        const double loaded = cpuSeconds() - start;
        GameObject* shipObject = env->findGo("/activeLevel/playerShip");
        if (!shipObject || !shipObject->findChild("p" + std::to_string(columns * rows - 1))) {
            state.SkipWithError("the ship did not load");
            endCurrentLevel();
            break;
        }
        start = cpuSeconds();
        endCurrentLevel();
        const double closed = cpuSeconds() - start;
        state.SetIterationTime(checked + loaded + closed);
        check += checked;
        load += loaded;
        close += closed;
    }
    const double runs = double(state.iterations());
    state.counters["pieces"] = pieces;
    state.counters["checkPerPiece_us"] = runs > 0 ? check / runs / pieces * 1e6 : 0;
    state.counters["loadPerPiece_us"] = runs > 0 ? load / runs / pieces * 1e6 : 0;
    state.counters["closePerPiece_us"] = runs > 0 ? close / runs / pieces * 1e6 : 0;
    resetSwfRegistriesForTests();
    fs::resetForTests();
}
BENCHMARK(BM_ShipLoadAndClose)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_SavedShipCheck(benchmark::State& state) {
    int columns = 0, rows = 0;
    shipShape(int(state.range(0)), columns, rows);
    const std::string name = "levelShip_check" + std::to_string(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::path(benchScratchFolder()) / "save/objects/playerShips" / name;
    std::filesystem::create_directories(folder);
    const std::string xml = savedShipXml(columns, rows, kFirstLevelShip);
    std::ofstream(folder / "objects.xml") << xml;
    fs::resetForTests();
    mountSampleObjects();
    const std::string seed = writeLevel("shipCheckLevel", columns, rows, kFirstLevelShip);
    const std::string saved = "/objects/save/playerShips/" + name + "/";
    double checking = 0;
    for (auto _ : state) {
        StrongPtr<TemplDir> tree(new TemplDir);
        tree->open("/objects/");
        const double start = cpuSeconds();
        const bool kept = seedPlayerShip(seed, saved, tree.get());
        const double checked = cpuSeconds() - start;
        if (!kept || !std::filesystem::exists(folder / "objects.xml")) {
            state.SkipWithError("the saved ship was not kept");
            break;
        }
        state.SetIterationTime(checked);
        checking += checked;
    }
    const double runs = double(state.iterations());
    state.counters["pieces"] = double(columns * rows);
    state.counters["checkPerPiece_us"] = runs > 0 ? checking / runs / double(columns * rows) * 1e6 : 0;
    fs::resetForTests();
}
BENCHMARK(BM_SavedShipCheck)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
