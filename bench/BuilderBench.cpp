// The build phase on a big ship: a player ship of 150 sample pieces (15 x 10
// of the sample data's wood, stone and steel plates, with a resource
// manager) and the sample builder over it. Times, per update, the builder's
// hover pick with the pointer over a piece (mapping the pointer into the
// world, the pick among the pieces' art, the piece lookup; the hovered piece
// and its tooltip stay, so nothing is rebuilt), and the resource manager's
// recount of all 150 pieces (the counts stay, so no event fires). Both run
// every frame of the build phase, against the 16.7 ms of a frame at 60 per
// second. The physics world is off, as in the build phase.

#include "BenchData.h"
#include "builder/CoResourceManager.h"
#include "builder/CoShipBuilder.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "platform/Pointer.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const int kColumns = 15;
const int kRows = 10;
const float kSide = 40.0f;

struct BuildPhase {
    Env* env = nullptr;
    CoShipBuilder* builder = nullptr;
    CoResourceManager* resources = nullptr;

    BuildPhase() {
        const std::string& scratch = benchScratchFolder();
        mountSampleObjects();
        fs::mount("/assets/fonts", new fs::MountImplFopen("/usr/share/fonts/truetype/dejavu"));
        mountSampleSwfArt();
        writeBenchBuilderLevel(scratch + "/builderBench", "", "<resourceManager/>", kColumns, kRows, kSide);
        fs::mount("/objects/builderBench", new fs::MountImplFopen(scratch + "/builderBench"));
        resetSwfRegistriesForTests();
        importSwfAssets();
        env = createLevelEnv("/builderBench/level", {{"/playerShip", "/builderBench/playerShip"}}, {});
        WoPhysical::of(*env)->m_enabled = false;
        builder = CoShipBuilder::find(env);
        GameObject* ship = env->findGo("/activeLevel/ship");
        resources = ship ? ship->find<CoResourceManager>() : nullptr;
        // The pointer over a piece near the middle: client pixels are game
        // units in a 1920 by 1080 client area.
        g_viewportPos = Vec2(0, 0);
        g_viewportSize = Vec2(1920, 1080);
        g_windowSize = Vec2(1920, 1080);
        platform::setPointerClientPosForTest(std::make_pair(965, 545));
        updateInput();
        // The first updates find the ship, make the grab tool and the tooltip.
        for (int i = 0; i < 3; ++i) env->think(1.0f / 60.0f);
    }
    ~BuildPhase() {
        endCurrentLevel();
        platform::setPointerClientPosForTest(std::nullopt);
    }
};

void BM_BuilderHoverPick150(benchmark::State& state) {
    BuildPhase phase;
    if (!phase.builder || !phase.builder->m_hovered) {
        state.SkipWithError("no builder, or no piece under the pointer");
        return;
    }
    for (auto _ : state) {
        phase.builder->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(phase.builder->m_hovered.get());
    }
    state.counters["hovered"] = phase.builder->m_hovered ? 1 : 0;
}
BENCHMARK(BM_BuilderHoverPick150)->Unit(benchmark::kMicrosecond);

void BM_ResourceRecount150(benchmark::State& state) {
    BuildPhase phase;
    if (!phase.resources) {
        state.SkipWithError("no resource manager");
        return;
    }
    for (auto _ : state) {
        phase.resources->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(phase.resources->m_materialUsed);
    }
    state.counters["material"] = phase.resources->m_materialUsed;
}
BENCHMARK(BM_ResourceRecount150)->Unit(benchmark::kMicrosecond);

}  // namespace
