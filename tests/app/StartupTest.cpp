#include "app/Startup.h"

#include "core/ConsoleLogImpl.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "fs/FsTestSupport.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(StartupTest, FrameRatesBelowOneFallBackToTheDefault) {
    struct Case {
        int setting, rate;
    } cases[] = {{60, 60}, {30, 30}, {1, 1}, {240, 240}, {0, 60}, {-5, 60}, {INT_MIN, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(checkedFrameRate(c.setting), c.rate);
    }
}

// The start-up's core services (log sink, mount table, settings) in a child
// process of their own, as the game runs them: on a fresh data home, with
// nobody to answer an error box. The checks run in the parent.
class StartupChildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Forked as it is, so the child works in the parent's folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        chmod(m_home.path().c_str(), 0755);  // reachable when the child runs as another user
    }
    std::string configFolder() const { return m_home.path() + "/tarnwing/save/config"; }
    void writeSettings(const std::string& text) const { m_home.write("tarnwing/save/config/config.xml", text); }

    // In the child: the core services, then the settings start-up reads.
    void startAndReadSettings(const std::string& dataRoot = TARNWING_SOURCE_DIR) const {
        setenv("XDG_DATA_HOME", m_home.path().c_str(), 1);
        setenv("VELMOR_DIR", dataRoot.c_str(), 1);
        setenv("TARNWING_NO_DIALOGS", "1", 1);
        setBoxAnswerForTest(std::nullopt);
        initCoreServices();
        for (int i = 0; i < 3; ++i) logLine("startup", "a line");
        g_config->getInt("maxFrameRate", kDefaultFrameRate);
        g_config->getBool("mouseControl", true);
        int height = g_config->getInt("screenSize.y", 720);
        int width = g_config->getInt("screenSize.x", 1280);
        clampScreenSize(width, height);
        setScreenSize(Vec2(float(width), float(height)));
    }
    // In the child: ends it with 0 once every line is out.
    [[noreturn]] static void finish() { std::_Exit(consoleFlush(2000) ? 0 : 4); }
    // Drops root, to whom no folder is read-only.
    static void runAsNobody() {
        if (geteuid() != 0) return;
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) std::_Exit(5);
    }

    ScratchFolder m_home;
};

// `tarnwing | head -2` died of SIGPIPE at the third line.
TEST_F(StartupChildTest, ClosedStandardOutputDoesNotEndTheGame) {
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::_Exit(6);
            close(fds[0]);
            dup2(fds[1], STDOUT_FILENO);
            startAndReadSettings();
            finish();
        },
        ::testing::ExitedWithCode(0), "");
}

// Settings that cannot be saved are logged; the game goes on and the file
// stays as it was.
TEST_F(StartupChildTest, ReadOnlySaveFolderDoesNotEndTheGame) {
    const std::string stored = "<settings><maxFrameRate>60</maxFrameRate></settings>";
    writeSettings(stored);
    chmod(configFolder().c_str(), 0555);
    chmod((m_home.path() + "/tarnwing/save").c_str(), 0555);
    EXPECT_EXIT(
        {
            runAsNobody();
            startAndReadSettings();
            finish();
        },
        ::testing::ExitedWithCode(0), "");
    chmod((m_home.path() + "/tarnwing/save").c_str(), 0755);
    chmod(configFolder().c_str(), 0755);
    EXPECT_EQ(m_home.read("tarnwing/save/config/config.xml"), stored);
    EXPECT_EQ(m_home.list("tarnwing/save/config"), std::vector<std::string>{"config.xml"});
}

// Under a file-size limit a write fails with an error rather than ending the
// process by SIGXFSZ; the failed replace leaves no temporary file, and one
// that a killed run left behind is swept at start.
TEST_F(StartupChildTest, FullSaveFolderDoesNotEndTheGameNorLeaveTemporaryFiles) {
    m_home.write("tarnwing/save/config/.config.xml.tmpAb12Cd", "");
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, (configFolder() + "/.config.xml.tmpAb12Cd").c_str(), old, 0);
    EXPECT_EXIT(
        {
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = 16;
            setrlimit(RLIMIT_FSIZE, &limit);
            startAndReadSettings();
            finish();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(m_home.list("tarnwing/save/config"), std::vector<std::string>{});
}

// A write killed midway leaves its temporary file beside its target; the
// data tree's own (caches, generated templates, built sprites) are swept at
// start like the save folder's, but never through a link out of the tree.
TEST_F(StartupChildTest, StaleTemporaryFilesInTheDataTreeAreSwept) {
    ScratchFolder root, elsewhere;
    struct Case {
        std::string path;
        bool old;
        bool swept;
    };
    const std::vector<Case> cases = {
        {root.at("data/swfCache/.m.swf.tmpAb12Cd"), true, true},
        {root.at("data/swfTempls/ui/.objects.xml.tmpXy34Zw"), true, true},
        {root.at("data/assets/sprites/.ship.png.tmp000000"), true, true},
        {root.at("data/assets/.young.png.tmpAb12Cd"), false, false},
        {root.at("data/assets/ship.png"), true, false},
        {elsewhere.at(".far.png.tmpAb12Cd"), true, false},
    };
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const Case& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
        std::ofstream(c.path) << "";
        if (c.old) utimensat(AT_FDCWD, c.path.c_str(), old, 0);
    }
    std::filesystem::create_directory_symlink(elsewhere.path(), root.at("data/assets/linked"));
    EXPECT_EXIT(
        {
            startAndReadSettings(root.path());
            finish();
        },
        ::testing::ExitedWithCode(0), "");
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(c.path), !c.swept) << c.path;
}

}  // namespace
