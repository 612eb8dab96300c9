// Drawing the sample ship: the start level with 100 sample ships in view at
// once, each with all its art out (plates, wheels, the chair and its gunner,
// the balloon plate's open hatch, the balloon and its rope): the CPU time of
// one frame's render pass and its GL draw calls, against the 16.7 ms of a
// frame at 60 per second. The ships overlap in a 10 x 10 grid over the
// screen; the level thinks (without stepping its physics) until the battle
// intro has seated every gunner and let every balloon out, then the frames
// are timed.
// Needs an X display (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchData.h"
#include "BenchGl.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "render/RenderManager.h"
#include "render/WoGraphical.h"
#include "ship/CoBalloonBase.h"
#include "ship/CoCrewMan.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kShips = 100;

void render100SampleShips(benchmark::State& state) {
    static const bool ready = openBenchGlContext("sample ship bench");
    if (!ready) {
        state.SkipWithError("no GL context");
        return;
    }
    // The sample data as the game sees it, its generated templates in a scratch folder.
    const std::string& scratch = benchScratchFolder();
    mountSampleObjects();
    // The level's texts, in Debian's fonts as start-up mounts them.
    fs::mount("/assets/fonts", new fs::MountImplFopen("/usr/share/fonts/truetype/dejavu"));
    fs::mount("/objects/swf", new fs::MountImplFopen(scratch + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(scratch + "/swfCache"));
    resetSwfRegistriesForTests();
    importSwfAssets();

    StrongPtr<Env> env(createLevelEnv("/levels/demo", {}, {}));
    GameObject* first = env->findGo("/activeLevel/ship");
    GoTempl* shipTempl = first ? first->getTempl() : nullptr;
    if (!shipTempl) {
        state.SkipWithError("the start level has no ship");
        return;
    }
    std::vector<StrongPtr<GameObject>> ships{first};
    for (int i = 1; i < kShips; ++i) {
        StrongPtr<GameObject> ship =
            shipTempl->instantiate(first->m_envDir.get(), first->getParent(), false, nullptr, true);
        const float x = 160.0f + float(i % 10) * 180.0f, y = 140.0f + float(i / 10) * 90.0f;
        ship->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(x, y)));
        ship->start();
        ships.push_back(ship);
    }
    // The battle intro seats the crew and lets the balloons out.
    const float dt = 1.0f / 60.0f;
    for (int k = 0; k < 240; ++k) {
        env->think(dt);
        env->m_time += dt;
    }
    size_t balloons = 0;
    for (const StrongPtr<GameObject>& ship : ships)
        if (GameObject* lift = ship->findByPath("lift"))
            if (lift->co<CoBalloonBase>()->balloon()) ++balloons;
    const size_t crew = env->objectsWithComponent(CoCrewMan::typeName()).size();

    WoGraphical* space = WoGraphical::of(*env, "default");
    // The first frame builds the blocks and their buffers; the benchmark times steady frames.
    resetDepthBias();
    space->render(false);
    g_renderManager->flush();
    resetRenderCounters();
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        resetDepthBias();
        space->render(false);
        g_renderManager->flush();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    glFinish();
    state.counters["ships"] = double(ships.size());
    state.counters["gunners"] = double(crew);
    state.counters["balloons"] = double(balloons);
    state.counters["drawCallsPerFrame"] = double(g_renderManager->m_calls) / frames;
    state.counters["trianglesPerFrame"] = double(g_renderManager->m_polys) / frames;
    state.counters["renderMs"] = seconds * 1000 / frames;
    resetRenderCounters();
    ships.clear();
    env->destroyAllObjects();
    g_currentEnv = nullptr;
    resetSwfRegistriesForTests();
}
BENCHMARK(render100SampleShips)->Unit(benchmark::kMillisecond);

}  // namespace
