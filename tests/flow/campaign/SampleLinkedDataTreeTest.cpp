// The sample data installed as a packager or a developer may lay it out:
// its "objects" and "assets" folders on another disk, reached by links from
// the data tree, under the game's own mount table. The game reads through
// those links as through its own folders and writes through none of them.

#include "LogCapture.h"
#include "app/DataBuild.h"
#include "app/Startup.h"
#include "core/EngError.h"
#include "flow/campaign/SampleLevelPlay.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "platform/Paths.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A data root T/game whose data/objects and data/assets are links to the
// repository's sample data, and a save folder below T/xdg; the start's file
// work runs on them as the game runs it.
class SampleLinkedDataTreeTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        std::filesystem::create_directories(m_scratch.at("game/data"));
        for (const char* folder : {"objects", "assets"}) {
            std::filesystem::create_directory_symlink(std::string(TARNWING_SOURCE_DIR "/data/") + folder,
                                                      m_scratch.at(std::string("game/data/") + folder));
        }
        setenv("VELMOR_DIR", m_scratch.at("game").c_str(), 1);
        setenv("XDG_DATA_HOME", m_scratch.at("xdg").c_str(), 1);
        resetSwfRegistriesForTests();
        resetDataBuildForTests();
    }
    void TearDown() override {
        setFatalErrorObserverForTests(nullptr);
        // Also when a check ended the test early: no later test may play on this level.
        if (g_currentEnv) g_currentEnv->destroyAllObjects();
        endCurrentLevel();
        resetSwfRegistriesForTests();
        resetDataBuildForTests();
        unsetenv("VELMOR_DIR");
        unsetenv("XDG_DATA_HOME");
        FsTest::TearDown();
    }
    // The start's file work, in its order.
    static void startGame() {
        fs::init();
        fs::removeStaleTempFiles(fs::rootDir() + "data", 10);
        placeGeneratedFolders(platform::folderWriteError);
        dataBuild();
        mountFonts();
        importSwfAssets();
    }

    ScratchFolder m_scratch;
};

}  // namespace

TEST_F(SampleLinkedDataTreeTest, ADataTreeWhoseObjectsAndAssetsAreLinksElsewhereStartsAndPlaysItsFirstLevel) {
    std::vector<std::string> fatal;
    setFatalErrorObserverForTests([&fatal](const std::string& message) { fatal.push_back(message); });
    LogCapture log;
    startGame();
    gameFrame();
    ASSERT_TRUE(findCoGame(*g_currentEnv)) << "the game object is read through the link";
    StrongPtr<Env> env = openSampleLevel(0);
    EXPECT_EQ(fatal, std::vector<std::string>()) << "the game object and the level are read through the links";
    GameObject* ship = env->m_rootDir->findGo("/activeLevel/playerShip", false, nullptr, nullptr);
    EXPECT_TRUE(ship && isLiveObject(ship->findChild("root")));
    EXPECT_EQ(readVirtual("/assets/shaders/main.vert"),
              readDiskFile(TARNWING_SOURCE_DIR "/data/assets/shaders/main.vert"))
        << "the shaders too";
    // The sprites compiled at start-up need a display, which this test has not: only links count here.
    for (const std::string& line : log.lines("error"))
        EXPECT_EQ(line.find("link"), std::string::npos) << "no link is skipped: " << line;
    // The one generated folder behind a link: kept in the save folder, said once.
    const std::vector<std::string> startup = log.lines("startup");
    ASSERT_EQ(startup.size(), 1u);
    EXPECT_NE(startup[0].find("data/assets/spritePack cannot be written (the link " + m_scratch.at("game/data/assets") +
                              " is not written through: it leads outside "),
              std::string::npos)
        << startup[0];
    EXPECT_TRUE(m_scratch.exists("game/data/swfTempls")) << "the data tree's own folders are written as ever";
    EXPECT_EQ(errors(), "");
}
