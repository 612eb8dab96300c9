// Level switches on the sample level, as the game carries them out between
// frames: the time of one switch (the old level's objects killed, a fresh
// environment built, populated and started), and the heap in use after 100
// switches against after 1 (and after 200 against 100), which must not grow.

#include "BenchData.h"
#include "BenchGl.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "object/Env.h"
#include "swf/Swf.h"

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
    mountSampleGameData();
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
