// The sprite step of the data build on 100 source PNGs of 256 x 256: a cold
// build (every file compiled, with the mipmap chain read back from GL) and a
// build where everything is fresh, which should only compare file times.

#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "platform/Window.h"
#include "render/ImageCodec.h"
#include "render/RenderManager.h"
#include "render/SpriteBuild.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr int kImages = 100;
constexpr int kSide = 256;
std::string g_folder;

void removeFixtures() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

bool setUp() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    std::string error;
    if (!platform::initVideo(error)) return false;
    platform::WindowDesc desc;
    desc.title = "sprite build bench";
    desc.width = 320;
    desc.height = 240;
    desc.show = false;
    if (!platform::openWindow(desc).ok) return false;
    glewInit();
    glGetError();
    RenderManager::create();

    char name[] = "/tmp/tarnwing-sprite-build-bench-XXXXXX";
    if (!mkdtemp(name)) return false;
    g_folder = name;
    std::atexit(removeFixtures);
    for (const char* sub : {"/src/art", "/assets", "/packs"}) std::filesystem::create_directories(g_folder + sub);
    for (int i = 0; i < kImages; ++i) {
        RgbaImage image;
        image.width = image.height = kSide;
        image.rgba.resize(size_t(kSide) * kSide * 4);
        for (size_t p = 0; p < image.rgba.size(); ++p) image.rgba[p] = uint8_t((p * 31 + size_t(i) * 97) >> 3);
        std::vector<uint8_t> png;
        if (!imageCodec::encodePng(image, png)) return false;
        std::ofstream(g_folder + "/src/art/image" + std::to_string(i) + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // Settings with the registration point, so the step writes only compiled files.
        std::ofstream(g_folder + "/src/art/image" + std::to_string(i) + ".png.xml")
            << "<settings><registrationPoint>128, 128</registrationPoint></settings>";
    }
    fs::mount("/assetsSrc", new fs::MountImplFopen(g_folder + "/src"));
    fs::mount("/assets", new fs::MountImplFopen(g_folder + "/assets"));
    fs::mount("/spritePack", new fs::MountImplFopen(g_folder + "/packs"));
    ready = 1;
    return true;
}

void runStep() {
    // A new start of the game: nothing of the last run is cached.
    resetSpriteBuildForTests();
    buildSprites([](const std::string&) {});
}

void BM_SpriteBuildCold(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(g_folder + "/assets/art");
        state.ResumeTiming();
        runStep();
    }
    state.counters["images"] = kImages;
}
BENCHMARK(BM_SpriteBuildCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SpriteBuildFresh(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no GL context");
        return;
    }
    runStep();  // everything compiled once
    for (auto _ : state) runStep();
    state.counters["images"] = kImages;
}
BENCHMARK(BM_SpriteBuildFresh)->Unit(benchmark::kMillisecond);

}  // namespace
