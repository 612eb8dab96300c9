#include "BenchData.h"

#include "app/Startup.h"
#include "core/Log.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "render/SpriteBuild.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <stdlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

const std::string& benchScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tarnwing-bench-XXXXXX";
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
        std::atexit([] { std::filesystem::remove_all(benchScratchFolder()); });
        for (const char* sub : {"swfTempls", "swfCache", "sprites", "swfSprites", "spritePack", "save/objects"})
            std::filesystem::create_directories(std::filesystem::path(pattern) / sub);
        return pattern;
    }();
    return folder;
}

void mountSampleObjects() {
    fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
    fs::mount("/save", new fs::MountImplFopen(benchScratchFolder() + "/save"));
    fs::alias("/objects/save", "/save/objects");
}

namespace {

// Drops the log but for errors, which go to the standard error stream: a
// fatal one ends the run, and its reason must show.
class ErrorsToStderr : public LogImpl {
    void write(const char* channel, const char* text) override {
        if (std::strcmp(channel, "error") == 0 || std::strcmp(channel, "engError") == 0)
            std::fprintf(stderr, "[%s] %s\n", channel, text);
    }
};

}  // namespace

// The sample data as the running game sees it: "/objects" and "/assets" from
// the repository, its sprites compiled from their sources and the "/swf/..."
// templates made from its SWF art (both into the scratch folder, as the game
// makes them at start-up), and the system fonts its labels use.
void mountSampleGameData() {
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
