// Level switches on the sample level, as the game carries them out between
// frames: the time of one switch (the old level's objects killed, a fresh
// environment built, populated and started), and the heap in use after 100
// switches against after 1 (and after 200 against 100), which must not grow.

#include "BenchData.h"
#include "BenchGl.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "flow/CoGame.h"
#include "flow/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "render/SpriteBuild.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace stdfs = std::filesystem;

// Drops the log but for errors, which go to the standard error stream: a
// fatal one ends the run, and its reason must show.
class ErrorsToStderr : public LogImpl {
    void write(const char* channel, const char* text) override {
        if (std::strcmp(channel, "error") == 0 || std::strcmp(channel, "engError") == 0)
            std::fprintf(stderr, "[%s] %s\n", channel, text);
    }
};

// The sample data as the running game sees it: "/objects" and "/assets" from
// the repository, its sprites compiled from their sources and the "/swf/..."
// templates made from its SWF art (both into the scratch folder, as the game
// makes them at start-up), and the system fonts its labels use.
void mountSampleData() {
    // Without a sink, log lines (one per level built) are kept until one
    // exists, and would count as growth.
    setLogImpl(StrongPtr<LogImpl>(new ErrorsToStderr));
    fs::resetForTests();
    resetSwfRegistriesForTests();
    mountSampleObjects();
    fs::mount("/assets", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets"));
    fs::mount("/assetsSrc", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assetsSrc"));
    for (const char* compiled : {"sprites", "swfSprites"})
        fs::mount(std::string("/assets/") + compiled, new fs::MountImplFopen(benchScratchFolder() + "/" + compiled));
    fs::mount("/spritePack", new fs::MountImplFopen(benchScratchFolder() + "/spritePack"));
    static const bool spritesBuilt = buildSprites([](const std::string&) {});
    (void)spritesBuilt;
    mountFonts();
    fs::mount("/objects/swf", new fs::MountImplFopen(benchScratchFolder() + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(benchScratchFolder() + "/swfCache"));
    importSwfAssets();
}

// The sample level: a switch to it builds a whole level of every kind of object.
const char* const kDemoLevel = "/levels/demo";

void switchOnce() {
    findCoGame(*g_currentEnv)->setNextLevel(kDemoLevel);
    gameFrame();
}

void endGame() {
    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;
    resetSwfRegistriesForTests();
    fs::resetForTests();
}

// The switches below start from the sample level, and its
// sprites a GL context for their textures.
bool firstFrame(benchmark::State& state) {
    static const bool glReady = openBenchGlContext("level bench");
    if (!glReady) {
        state.SkipWithError("no GL context");
        return false;
    }
    mountSampleData();
    createLevelEnv(kDemoLevel, {}, {});
    if (g_currentEnv && findCoGame(*g_currentEnv)) return true;
    state.SkipWithError("the sample level did not load");
    if (g_currentEnv) endGame();
    return false;
}

size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void BM_LevelSwitch(benchmark::State& state) {
    if (!firstFrame(state)) return;
    for (auto _ : state) switchOnce();
    endGame();
}
BENCHMARK(BM_LevelSwitch)->Unit(benchmark::kMicrosecond);

void BM_LevelSwitchMemory(benchmark::State& state) {
    if (!firstFrame(state)) return;
    size_t afterOne = 0, afterHundred = 0, afterTwoHundred = 0;
    for (auto _ : state) {
        switchOnce();
        afterOne = heapInUse();
        for (int i = 1; i < 100; ++i) switchOnce();
        afterHundred = heapInUse();
        // A leak grows again over the next hundred; one-off allocations do not.
        for (int i = 0; i < 100; ++i) switchOnce();
        afterTwoHundred = heapInUse();
    }
    state.counters["heapAfter1"] = double(afterOne);
    state.counters["heapAfter100"] = double(afterHundred);
    state.counters["growth1to100"] = double(afterHundred) - double(afterOne);
    state.counters["growth100to200"] = double(afterTwoHundred) - double(afterHundred);
    endGame();
}
BENCHMARK(BM_LevelSwitchMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
