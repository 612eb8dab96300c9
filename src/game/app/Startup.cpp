#include "app/Startup.h"

#include "app/ComponentRegistration.h"
#include "app/DataBuild.h"
#include "app/FrameLoop.h"
#include "app/GameServices.h"
#include "core/ConsoleLogImpl.h"
#include "core/CrashReport.h"
#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Clock.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/Sound.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/TemplDir.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Signals.h"
#include "render/RenderManager.h"
#include "swf/Swf.h"

#include <GL/glew.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void loadTemplatesBelow(TemplDir& dir) {
    dir.load();
    for (auto& sub : dir.m_subDirs) loadTemplatesBelow(*sub.second);
}

const char kSettingsPath[] = "/config/config.xml";
const char kMainProgramCachePath[] = "/shaderCache/main.bin";
// In the save folder; the template tree reads only ".xml" files.
const char kSaveLockName[] = "instance.lock";
// A temporary file this old is no write in progress, even of another instance.
const int64_t kStaleTempFileSeconds = 10;

// The folders below "data/" that the game writes itself; all else there is
// only read.
std::vector<std::string> generatedDataFolders() {
    std::vector<std::string> folders = {"swfTempls", "swfCache", "shaderCache", "spritePack", "assets/spritePack"};
    // The sprite step compiles each folder of sources to the same place under "assets".
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(fs::rootDir() + "data/assetsSrc", entries);
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    for (const platform::FolderEntry& entry : entries) {
        if (entry.folder && entry.name[0] != '.' && fs::isSafePath(entry.name))
            folders.push_back("assets/" + entry.name);
    }
    return folders;
}

}  // namespace

void placeGeneratedFolders(const FolderWriteCheck& check) {
    const std::string dataFolder = fs::rootDir() + "data/";
    for (const std::string& folder : generatedDataFolders()) {
        // The data tree is read through its links, but no generated file is
        // written through one that leads out of it: that folder is as read-only.
        const fs::RefusedLink link = fs::refusedLink("/data/" + folder, fs::LinkUse::Write);
        std::string why;
        if (!link.path.empty()) {
            why = link.why;
        } else if (const int err = check(dataFolder + folder)) {
            why = std::strerror(err);
        } else {
            continue;
        }
        fs::alias("/data/" + folder, "/save/" + folder);
        logLine("startup",
                formatMessage("%s%s cannot be written (%s): the game keeps it in %s/%s instead", dataFolder.c_str(),
                              folder.c_str(), why.c_str(), fs::saveDir().c_str(), folder.c_str())
                    .c_str());
    }
    // The mount table reaches the caches by names of their own, made before the choice.
    fs::alias("/swfCache", "/data/swfCache");
    fs::alias("/shaderCache", "/data/shaderCache");
}

void initCoreServices() {
    static bool done = false;
    if (done) return;
    done = true;
    // A closed standard output or a full disk must fail a write, not end the game.
    ignoreWriteSignals();
    consoleStart(consolePortFromEnvironment());
    fs::init();
    fs::removeStaleTempFiles(fs::saveDir(), kStaleTempFileSeconds);
    // The game writes into its data tree too (tessellation caches, generated
    // templates, built sprites).
    fs::removeStaleTempFiles(fs::rootDir() + "data", kStaleTempFileSeconds);
    placeGeneratedFolders(platform::folderWriteError);
    g_config = new Config(kSettingsPath);
    // Crash reports go beside the settings, where a player can find them.
    setCrashReportFolder(fs::saveDir());
}

bool lockSaveFolder() {
    const std::string folder = fs::saveDir();
    // What stands where the save folder belongs and is none would fail every save of the run.
    const int made = fs::prepareSaveFolder();
    const std::string lockPath = folder + "/" + kSaveLockName;
    const int err = made != 0 ? made : platform::holdFileLock(lockPath);
    if (err == 0) return true;
    if (err != EWOULDBLOCK) {
        // The lock never follows a link: it must not make or lock a file elsewhere.
        const std::string why =
            err == ELOOP ? lockPath + " is a symbolic link, which is not followed" : std::string(std::strerror(err));
        logLine("startup", formatMessage("the save folder %s cannot be locked (%s); a second copy of the game "
                                         "would not be stopped",
                                         folder.c_str(), why.c_str())
                               .c_str());
        return true;
    }
    const std::string text = formatMessage(
        "Tarnwing is already running and using the save folder %s. Only one copy can run at a time, "
        "or each would write over the other's progress; this one closes.",
        folder.c_str());
    logLine("startup", text.c_str());
    showNoticeBox("Tarnwing is already running", text.c_str());
    return false;
}

// A font there may be a link to where its package keeps it.
void mountFonts(const std::string& folder) {
    fs::mount("/assets/fonts", new fs::MountImplFopen(folder, fs::LinksOut::ReadThrough));
}

int checkedFrameRate(int setting) {
    if (setting >= 1) return setting;
    // The frame wait divides by the rate and the step is its reciprocal.
    logLine("startup", formatMessage("maxFrameRate %d is below 1; running at %d", setting, kDefaultFrameRate).c_str());
    return kDefaultFrameRate;
}

void initGameData() {
    dataBuild();
    // After the data build: its clean step deletes what it did not produce
    // under "/assets", and the system's fonts are not its to delete.
    mountFonts();
    if (dataBuildRan()) {
        // Reading every fresh template once brings errors in the new data to
        // light at start, not in the middle of a level.
        StrongPtr<TemplDir> objects(new TemplDir);
        objects->open("/objects/");
        loadTemplatesBelow(*objects);
    }
}

bool initEngine(bool show) {
    logLine("startup", "begin");
    g_mouseControl = g_config->getBool("mouseControl", true);

    // Height first: a first run writes the keys in the order they are asked for.
    int height = g_config->getInt("screenSize.y", 720);
    int width = g_config->getInt("screenSize.x", 1280);
    clampScreenSize(width, height);
    setScreenSize(Vec2(float(width), float(height)));

    logLine("startup", "time");
    clockInit();
    logLine("startup", "input");
    initInput();
    logLine("startup", "display");
    if (!initDisplay(show)) return false;

    glEnable(GL_TEXTURE_2D);
    // The input state must be valid before the first frame.
    updateInput();
    // Nothing drawn so far needs an extension, so a failure is only logged.
    GLenum glew = glewInit();
    if (glew != GLEW_OK) {
        logChannelMessage("startup", "glewInit failed: %s", reinterpret_cast<const char*>(glewGetErrorString(glew)));
    }
    initGameData();

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    logChannelMessage("startup", "max texture size %d", int(maxTextureSize));
    return true;
}

int gameMain() {
    installCrashHandler();
    registerAllComponents();
    // Before anything that calls a service: the first template load imports
    // the SWF art, a saved template reaches the source tree, a new window size
    // rasterises the fonts again.
    installServices(gameServices());
    // Before anything reads or writes the save folder (the sweep of stale
    // temporary files included): it may be another copy's.
    if (!lockSaveFolder()) return EXIT_FAILURE;
    initCoreServices();

    g_maxFrameRate = checkedFrameRate(g_config->getInt("maxFrameRate", kDefaultFrameRate));
    g_framePeriod = 1.0f / float(g_maxFrameRate);

    RenderManager::create();
    if (!initEngine(true)) return EXIT_FAILURE;
    // The driver's binary of the main program, kept beside the data build's
    // caches: compiling it costs a start tens of milliseconds.
    g_renderManager->createShader(kMainProgramCachePath);
    // The first screen's music may wait for its first picture (the frame loop
    // ends the hold).
    holdAudio();

    // A switch for the start-up benchmark: the run ends, as after a close,
    // once the first picture is on the screen.
    const char* firstPictureOnly = std::getenv("TARNWING_FIRST_PICTURE_ONLY");
    mainLoop(firstPictureOnly && *firstPictureOnly);
    // The level goes while the display and the art it draws with still exist.
    endCurrentLevel();
    unloadSwfAssets();
    // The console sender may still hold the last lines of the run.
    consoleFlush(1000);
    return EXIT_SUCCESS;
}
