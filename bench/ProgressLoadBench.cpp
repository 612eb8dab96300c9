// Reading the player's progress as each level does (`getPlayerData` on a
// template tree fresh from the disk) over the sample campaign, from three
// files: the fullest progress the game writes for it ("fullest"); dense empty
// entries just under the progress's bound, the costliest file the game reads
// ("denseUnderTheBound"); and dense empty entries just under the 64 MiB every
// player's file once had, which the game now sets aside unread
// ("denseUnder64MiB": it took 4.8 GB to parse). The counters give the file's
// size and the most heap the read held at once above what was held before it,
// in megabytes: the latter must stay far under 100 for every file.

#include "BenchData.h"
#include "core/Log.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/ProgressFile.h"
#include "fs/FileSystem.h"
#include "object/Env.h"
#include "object/TemplDir.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace {

// The heap held through `operator new`, now and at its most since the last reset.
std::atomic<int64_t> g_heapHeld{0};
std::atomic<int64_t> g_heapPeak{0};

void noteHeld(int64_t bytes) {
    const int64_t held = g_heapHeld += bytes;
    int64_t peak = g_heapPeak.load();
    while (held > peak && !g_heapPeak.compare_exchange_weak(peak, held)) {}
}

void* heapAllocate(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    noteHeld(int64_t(malloc_usable_size(p)));
    return p;
}

void heapFree(void* p) {
    if (!p) return;
    noteHeld(-int64_t(malloc_usable_size(p)));
    std::free(p);
}

// The log goes nowhere: the refused file's line comes at every reading.
class NoLog : public LogImpl {
    void write(const char*, const char*) override {}
};

const char* const kProgressFile = "/save/objects/playerData/objects.xml";

std::string diskPath() { return benchScratchFolder() + "/save/objects/playerData/objects.xml"; }

// Empty entries, `bytes` of them and the progress around them.
void writeDense(int64_t bytes) {
    const std::string head =
        "<gos><go templs=\"/templs/playerData/playerData\" name=\"playerData\"><playerData><startedLevels>";
    const std::string tail = "</startedLevels></playerData></go></gos>";
    std::filesystem::create_directories(std::filesystem::path(diskPath()).parent_path());
    std::ofstream out(diskPath(), std::ios::binary);
    out << head;
    std::string chunk;
    for (int i = 0; i < 4096; ++i) chunk += "<entry/>";
    int64_t left = bytes - int64_t(head.size() + tail.size());
    for (; left >= int64_t(chunk.size()); left -= int64_t(chunk.size())) out << chunk;
    out << std::string(size_t(left), ' ') << tail;
}

// The progress the game writes when every level of the sample campaign is
// started, beaten and run, its numbers at their longest.
void writeFullest(const std::vector<std::string>& keys) {
    ProgressRecord fullest;
    for (const std::string& key : keys) {
        fullest.startedLevels.push_back(key);
        fullest.beatLevels.push_back(key);
        fullest.usedMaterial[key] = INT_MIN;
        fullest.usedGun[key] = INT_MIN;
    }
    fullest.lastShipName = "levelShip_" + keys.front();
    std::filesystem::create_directories(std::filesystem::path(diskPath()).parent_path());
    fs::saveXml(*progressDocument(&fullest, kProgressFile), kProgressFile);
}

enum class Shape { Fullest, DenseUnderTheBound, DenseUnder64MiB };

void BM_ProgressRead(benchmark::State& state, Shape shape) {
    setLogImpl(StrongPtr<LogImpl>(new NoLog));
    fs::resetForTests();
    mountSampleObjects();
    StrongPtr<TemplDir> campaign(new TemplDir);
    campaign->open("/objects/");
    const std::vector<std::string> keys = campaignLevelKeys(*campaign);
    const int64_t bound = progressFileBound(keys);
    int64_t bytes = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(benchScratchFolder() + "/save/objects/playerData");
        if (shape == Shape::Fullest) writeFullest(keys);
        if (shape == Shape::DenseUnderTheBound) writeDense(bound - 1);
        if (shape == Shape::DenseUnder64MiB) writeDense(fs::kMaxPlayerFileBytes - 1);
        bytes = int64_t(std::filesystem::file_size(diskPath()));
        StrongPtr<TemplDir> tree(new TemplDir);
        tree->open("/objects/");
        StrongPtr<Env> env(new Env(tree.get()));
        g_heapPeak = g_heapHeld.load();
        const int64_t before = g_heapHeld;
        state.ResumeTiming();
        benchmark::DoNotOptimize(getPlayerData(*env));
        state.PauseTiming();
        peak = std::max(peak, g_heapPeak - before);
        env->destroyAllObjects();
        state.ResumeTiming();
    }
    state.counters["fileMB"] = double(bytes) / (1 << 20);
    state.counters["peakHeapMB"] = double(peak) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_ProgressRead, fullest, Shape::Fullest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgressRead, denseUnderTheBound, Shape::DenseUnderTheBound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgressRead, denseUnder64MiB, Shape::DenseUnder64MiB)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(size_t size) { return heapAllocate(size); }
void* operator new[](size_t size) { return heapAllocate(size); }
void operator delete(void* p) noexcept { heapFree(p); }
void operator delete[](void* p) noexcept { heapFree(p); }
void operator delete(void* p, size_t) noexcept { heapFree(p); }
void operator delete[](void* p, size_t) noexcept { heapFree(p); }
