// libFuzzer target for what players keep and share: the player data file and
// a saved ship. Each input is loaded as the game loads it, twice: once as the
// player data and once as the saved ship of the first level, each time through
// the start screen, the level (its ship seeded or kept), a few frames and the
// level select. After each run every file the game saved must parse, and an
// input the game could not use must still be on disk, byte for byte. A file
// that sends the game to engError ends the process (nobody answers the box),
// which libFuzzer reports as a finding.
//
// Runs on the sample data of the repository; needs no display.

#include "app/ComponentRegistration.h"
#include "app/GameServices.h"
#include "app/Startup.h"
#include "core/Log.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "swf/SwfImport.h"

#include <tinyxml.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fsys = std::filesystem;

const float kDt = 1.0f / 60.0f;
// Enough for the level's objects to start, think and step.
const int kLevelFrames = 4;
const char* const kPlayerDataFile = "objects/playerData/objects.xml";
const char* const kFirstShipFile = "objects/playerShips/levelShip_laserBoss/objects.xml";

fsys::path g_scratch;

// Only what would end the game is worth a line: the rest of the log is the
// game reporting bad input, as it should, on every run.
struct QuietSink : LogImpl {
    void write(const char* channel, const char* text) override {
        if (std::string(channel) == "engError") std::fprintf(stderr, "[engError] %s\n", text);
    }
};

fsys::path saveFolder() { return g_scratch / "save"; }

std::string readBytes(const fsys::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fsys::path& path, const std::string& bytes) {
    fsys::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void frame() {
    gameFrame();
    if (Env* env = g_currentEnv.get()) {
        env->think(kDt);
        env->stepWorlds(kDt);
        env->m_time += kDt;
    }
}

// The start screen, the level, a few frames, the level select.
void playThrough(int levelIndex) {
    gameFrame();
    if (CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr) game->loadLevel(levelIndex, true);
    for (int i = 0; i < kLevelFrames; ++i) frame();
    if (CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr) game->showLevelSelect(true);
    frame();
    frame();
    endCurrentLevel();
}

// Every file the game saved parses; the input, when the game could not use
// it (it does not parse, or the game kept it aside), is still on disk.
void checkSaveFolder(const std::string& input, bool inputParses) {
    bool inputKept = false, keptAside = false;
    for (const auto& entry : fsys::recursive_directory_iterator(saveFolder())) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fsys::relative(entry.path(), saveFolder()).string();
        if (relative.find(".unreadable") != std::string::npos || relative.find(".broken") != std::string::npos)
            keptAside = true;
        if (readBytes(entry.path()) == input) inputKept = true;
        if (entry.path().extension() != ".xml" || relative.find(".broken") != std::string::npos) continue;
        TiXmlDocument doc;
        if (!fs::loadXml(doc, "/save/" + relative)) {
            std::fprintf(stderr, "the game saved %s, which does not parse\n", relative.c_str());
            __builtin_trap();
        }
    }
    if ((!inputParses || keptAside) && !inputKept) {
        std::fprintf(stderr, "an input the game could not use is gone from the disk\n");
        __builtin_trap();
    }
}

void runAs(const char* file, int levelIndex, const std::string& input) {
    fsys::remove_all(saveFolder());
    writeBytes(saveFolder() / file, input);
    TiXmlDocument doc;
    const bool parses = fs::loadXml(doc, std::string("/save/") + file);
    playThrough(levelIndex);
    checkSaveFolder(input, parses);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An error box must never wait for an answer: an error the game cannot
    // go on from ends the run.
    setenv("TARNWING_NO_DIALOGS", "1", 1);
    registerAllComponents();
    installServices(gameServicesForTests());
    setLogImpl(StrongPtr<LogImpl>(new QuietSink));

    char pattern[] = "/tmp/tarnwing-savefuzz-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_scratch = pattern;
    std::atexit([] {
        std::error_code ignored;
        fsys::remove_all(g_scratch, ignored);
    });
    // The sample data as the game sees it; the templates generated from its
    // art and the save folder go to scratch.
    fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    for (const char* folder : {"swfTempls", "swfCache", "save"}) fsys::create_directories(g_scratch / folder);
    fs::mount("/objects/swf", new fs::MountImplFopen((g_scratch / "swfTempls").string()));
    fs::mount("/swfCache", new fs::MountImplFopen((g_scratch / "swfCache").string()));
    fs::mount("/save", new fs::MountImplFopen(saveFolder().string()));
    fs::alias("/objects/save", "/save/objects");
    mountFonts();
    importSwfAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // As the player data: the level it names (kept inside the list).
    runAs(kPlayerDataFile, -1, input);
    // As the saved ship of the first level, with fresh progress.
    runAs(kFirstShipFile, 0, input);
    return 0;
}
