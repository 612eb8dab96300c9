// Speed of one drop in the ship builder: a saved ship of 150 pieces (15 x 10,
// the sample data's plates with their rivetable and non-overlap areas, welded
// where those meet, 275 welds) has one corner piece moved by a piece's width
// and back, alternately. Each drop is what the grab tool does when the
// player lets go: the placement check of the moved piece (its overlaps and
// the ship's weld sites), the weld rebuild of the whole ship, and the ship's
// save into its template file. The time is per drop, against the 16.7 ms of
// a frame at 60 per second and against a bare print of the ship's document
// (the least a save of it can cost). A write the save hands to the file
// writer lands outside the timed part ("flushMs", the wait for it): it is
// not the frame's.

#include "BenchData.h"
#include "builder/BuilderOverlaps.h"
#include "builder/ShipWelds.h"
#include "builder/WeldSites.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "physics/CoWoPhysicalSettings.h"
#include "ship/CoShip.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kColumns = BenchBattle::kColumns;
const int kRows = BenchBattle::kRows;
const float kSide = BenchBattle::kSide;

// The ship's template file in the save folder, without welds: the first
// rebuild makes them.
void writeShipFile() {
    std::string xml = "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/>";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            xml += "<go name=\"p" + std::to_string(r * kColumns + c) + "\" templs=\"" + benchGunShipPieceFor(c, r) +
                   "\"><placement><childOffset><translate>" + std::to_string(kSide * float(c)) + ", " +
                   std::to_string(-kSide * float(r)) + "</translate></childOffset></placement></go>";
        }
    }
    xml += "</go></gos>";
    const std::filesystem::path folder = std::filesystem::path(benchScratchFolder()) / "save/objects/benchShip";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "objects.xml") << xml;
}

void BM_BuilderDrop(benchmark::State& state) {
    fs::resetForTests();
    mountSampleObjects();
    writeShipFile();
    {
        StrongPtr<TemplDir> templates(new TemplDir);
        templates->open("/objects/");
        StrongPtr<Env> env(new Env(templates.get()));
        StrongPtr<GameObject> settings(new GameObject);
        settings->m_envDir = env->m_rootDir.get();
        auto* physical = new CoWoPhysicalSettings;
        physical->m_physicalBits = ~0u;
        settings->setComponent(CoWoPhysicalSettings::typeName(), physical);
        settings->start();

        StrongPtr<GameObject> ship =
            env->findTempl("/save/benchShip/ship")->instantiate(env->m_rootDir.get(), nullptr, false, nullptr, true);
        ship->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(400, 600)));
        ship->start();
        rebuildShipWelds(ship.get());
        CoShip* coShip = ship->co<CoShip>();
        coShip->save();

        GameObject* corner = ship->findChild("p" + std::to_string(kColumns - 1));
        const Mat3 home = corner->co<CoPlacement>()->getStoredTransform();
        const Mat3 away = Mat3::translation(Vec2(kSide, 0)) * home;
        std::vector<GameObject*> moved{corner};
        bool out = false;
        // Each part's share, summed over the iterations.
        double check = 0, reweld = 0, save = 0, print = 0, flush = 0;
        using Clock = std::chrono::steady_clock;
        auto since = [](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        };
        for (auto _ : state) {
            out = !out;
            Clock::time_point t = Clock::now();
            corner->co<CoPlacement>()->setTransform(out ? away : home);
            std::vector<BuilderOverlap> overlaps;
            computeBuilderOverlaps(moved, overlaps);
            std::vector<GameObject*> pieces;
            collectShipPieces(ship.get(), pieces);
            std::vector<WeldSite> sites;
            findWeldSites(pieces, sites);
            check += since(t);
            t = Clock::now();
            rebuildShipWelds(ship.get());
            reweld += since(t);
            t = Clock::now();
            coShip->requestSave();
            coShip->save();
            save += since(t);
            state.PauseTiming();
            t = Clock::now();
            fs::drainWrites();
            flush += since(t);
            // The baseline: the same document printed into memory, as bare as it gets.
            t = Clock::now();
            char* text = nullptr;
            size_t length = 0;
            std::FILE* memory = open_memstream(&text, &length);
            coShip->getOwner()->getTempl()->m_element->GetDocument()->Print(memory, 0);
            std::fclose(memory);
            std::free(text);
            print += since(t);
            state.ResumeTiming();
            benchmark::DoNotOptimize(overlaps.data());
        }
        const double n = double(state.iterations());
        state.counters["checkMs"] = check / n;
        state.counters["reweldMs"] = reweld / n;
        state.counters["saveMs"] = save / n;
        state.counters["mainThreadMs"] = (reweld + save) / n;
        state.counters["printMs"] = print / n;
        state.counters["flushMs"] = flush / n;
        std::vector<GameObject*> welds;
        ship->collectDescendantsWithComponent("weld", welds);
        state.counters["welds"] = double(welds.size());
        state.counters["frameBudgetMs"] = 1000.0 / 60.0;
        env->destroyAllObjects();
        settings->kill();
    }
    fs::resetForTests();
}

}  // namespace

BENCHMARK(BM_BuilderDrop)->Unit(benchmark::kMillisecond);
