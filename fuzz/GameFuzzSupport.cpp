#include "GameFuzzSupport.h"

#include "app/ComponentRegistration.h"
#include "app/GameServices.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "swf/SwfImport.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace gamefuzz {

namespace fsys = std::filesystem;

namespace {

const float kDt = 1.0f / 60.0f;

fsys::path g_scratch;
fsys::path g_objects;

// Only what would end the game is worth a line: the rest of the log is the
// game reporting bad input, as it should, on every run.
struct QuietSink : LogImpl {
    void write(const char* channel, const char* text) override {
        if (std::string(channel) == "engError") std::fprintf(stderr, "[engError] %s\n", text);
    }
};

}  // namespace

bool startGame(bool copyObjects) {
    registerAllComponents();
    installServices(gameServicesForTests());
    setLogImpl(StrongPtr<LogImpl>(new QuietSink));

    char pattern[] = "/tmp/tarnwing-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_scratch = pattern;
    std::atexit([] {
        std::error_code ignored;
        fsys::remove_all(g_scratch, ignored);
    });
    g_objects = fsys::path(TARNWING_SOURCE_DIR) / "data" / "objects";
    if (copyObjects) {
        std::error_code error;
        fsys::copy(g_objects, g_scratch / "objects", fsys::copy_options::recursive, error);
        if (error) return false;
        g_objects = g_scratch / "objects";
    }
    fs::mount("/objects", new fs::MountImplFopen(g_objects.string()));
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    for (const char* folder : {"swfTempls", "swfCache", "save"}) fsys::create_directories(g_scratch / folder);
    fs::mount("/objects/swf", new fs::MountImplFopen((g_scratch / "swfTempls").string()));
    fs::mount("/swfCache", new fs::MountImplFopen((g_scratch / "swfCache").string()));
    fs::mount("/save", new fs::MountImplFopen(saveFolder().string()));
    fs::alias("/objects/save", "/save/objects");
    mountFonts();
    importSwfAssets();
    return true;
}

const fsys::path& scratch() { return g_scratch; }

fsys::path saveFolder() { return g_scratch / "save"; }

const fsys::path& objectsFolder() { return g_objects; }

std::string readBytes(const fsys::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fsys::path& path, const std::string& bytes) {
    fsys::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void frame(void (*readInput)()) {
    fs::finishWrites();
    gameFrame();
    if (readInput) readInput();
    if (Env* env = g_currentEnv.get()) {
        env->think(kDt);
        env->stepWorlds(kDt);
        env->m_time += kDt;
    }
    fs::drainWrites();
}

}  // namespace gamefuzz
