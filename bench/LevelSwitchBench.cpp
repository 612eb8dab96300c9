// Level switches on the sample level, as the game carries them out between
// frames: the time of one switch (the old level's objects killed, a fresh
// environment built, populated and started), and the heap in use after 100
// switches against after 1 (and after 200 against 100), which must not grow.

#include "core/Log.h"
#include "flow/CoGame.h"
#include "flow/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

void mountSampleData() {
    // Without a sink, log lines (one per level built) are kept until one
    // exists, and would count as growth.
    setLogImpl(StrongPtr<LogImpl>(new LogImpl));
    fs::resetForTests();
    fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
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
    fs::resetForTests();
}

size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void BM_LevelSwitch(benchmark::State& state) {
    mountSampleData();
    createLevelEnv(kDemoLevel, {}, {});
    for (auto _ : state) switchOnce();
    endGame();
}
BENCHMARK(BM_LevelSwitch)->Unit(benchmark::kMicrosecond);

void BM_LevelSwitchMemory(benchmark::State& state) {
    mountSampleData();
    createLevelEnv(kDemoLevel, {}, {});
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
