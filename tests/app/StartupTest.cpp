#include "app/Startup.h"

#include "app/DataBuild.h"
#include "core/ConsoleLogImpl.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "engine/Display.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "platform/MessageBox.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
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

// The folders the game generates inside its data tree, each reached by the
// virtual path the game writes it through, and a file written there.
struct GeneratedFile {
    const char* folder;       // below "data/"
    const char* virtualPath;  // where the game writes
};
const GeneratedFile kGeneratedFiles[] = {
    {"swfTempls", "/objects/swf/ground/objects.xml"},
    {"swfCache", "/swfCache/swf/ground.swf"},
    {"shaderCache", "/shaderCache/main.bin"},
    {"spritePack", "/data/spritePack/hulls/pack.png"},
    {"assets/spritePack", "/assets/spritePack/hulls/pack.png"},
    {"assets/sprites", "/assets/sprites/smoke.png"},
    {"assets/swfSprites", "/assets/swfSprites/ground/tile.png"},
};

// A sample data tree (sprite sources in two folders, shipped music) under
// the real mount table: game root T/game/, save folder T/xdg/tarnwing/save.
class GeneratedFoldersTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        freshTree();
    }
    void TearDown() override {
        resetDataBuildForTests();
        unsetenv("VELMOR_DIR");
        unsetenv("XDG_DATA_HOME");
        FsTest::TearDown();
    }
    // A new tree in a new scratch folder, under a new mount table.
    void freshTree() {
        m_tree = std::make_unique<ScratchFolder>();
        m_tree->write("game/data/assets/music/theme.ogg", "shipped");
        // Sources that are no images: the sprite step, which needs GL, has nothing to build.
        m_tree->write("game/data/assetsSrc/sprites/notes.txt", "");
        m_tree->write("game/data/assetsSrc/swfSprites/ground/notes.txt", "");
        setenv("VELMOR_DIR", m_tree->at("game").c_str(), 1);
        setenv("XDG_DATA_HOME", m_tree->at("xdg").c_str(), 1);
        fs::resetForTests();
        fs::init();
        resetDataBuildForTests();
    }
    // Start-up's choice with the folders named unwritable (EROFS), then the
    // data build's aliases and a write to every generated folder.
    void startWithReadOnly(const std::set<std::string>& readOnly) {
        const std::string data = m_tree->at("game/data/");
        placeGeneratedFolders([&](const std::string& osFolder) {
            EXPECT_EQ(osFolder.compare(0, data.size(), data), 0) << osFolder;
            return readOnly.count(osFolder.substr(data.size())) ? EROFS : 0;
        });
        dataBuild();
        for (const GeneratedFile& file : kGeneratedFiles) {
            fs::OpenOpts opts(file.virtualPath);
            opts.read = false;
            StrongPtr<fs::File> out = fs::open(opts);
            ASSERT_TRUE(out) << file.virtualPath;
            ASSERT_TRUE(out->writeAll(file.folder, int64_t(std::strlen(file.folder))));
            ASSERT_TRUE(out->close()) << file.virtualPath;
        }
    }
    // Where a file lies in the data tree, below the scratch folder.
    static std::string inData(const GeneratedFile& file) {
        const std::string path = file.virtualPath;
        // "/objects/swf", "/swfCache" and "/shaderCache" are names of their own for the data tree's folders.
        if (path.rfind("/objects/swf/", 0) == 0) return "game/data/swfTempls" + path.substr(12);
        if (path.rfind("/swfCache/", 0) == 0) return "game/data/swfCache" + path.substr(9);
        if (path.rfind("/shaderCache/", 0) == 0) return "game/data/shaderCache" + path.substr(12);
        if (path.rfind("/data/", 0) == 0) return "game" + path;
        return "game/data" + path;
    }
    // Where it lies when its folder moved to the save folder.
    static std::string inSave(const GeneratedFile& file) {
        return "xdg/tarnwing/save" + inData(file).substr(std::string("game/data").size());
    }
    bool exists(const std::string& rel) const { return m_tree->exists(rel); }

    LogCapture m_log;
    std::unique_ptr<ScratchFolder> m_tree;
};

TEST_F(GeneratedFoldersTest, AReadOnlyDataTreeKeepsEveryGeneratedFolderInTheSaveFolder) {
    std::set<std::string> all;
    for (const GeneratedFile& file : kGeneratedFiles) all.insert(file.folder);
    startWithReadOnly(all);
    for (const GeneratedFile& file : kGeneratedFiles) {
        SCOPED_TRACE(file.virtualPath);
        EXPECT_EQ(exists(inSave(file)) ? m_tree->read(inSave(file)) : "<missing>", file.folder);
        EXPECT_FALSE(exists(inData(file)));
        EXPECT_TRUE(m_log.saw("startup", m_tree->at("game/data/") + file.folder + " cannot be written (" +
                                             std::strerror(EROFS) + "): the game keeps it in " +
                                             m_tree->at("xdg/tarnwing/save/") + file.folder + " instead"));
    }
    EXPECT_EQ(m_log.lines("startup").size(), std::size(kGeneratedFiles));
    EXPECT_EQ(readVirtual("/assets/music/theme.ogg"), "shipped") << "what the tree ships is still read there";
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(GeneratedFoldersTest, EachFolderThatCanBeWrittenStaysInTheDataTree) {
    const std::vector<std::set<std::string>> cases = {{}, {"swfCache"}, {"swfTempls", "assets/sprites"}};
    for (const std::set<std::string>& readOnly : cases) {
        SCOPED_TRACE(readOnly.size());
        freshTree();
        startWithReadOnly(readOnly);
        for (const GeneratedFile& file : kGeneratedFiles) {
            SCOPED_TRACE(file.virtualPath);
            const bool moved = readOnly.count(file.folder) > 0;
            EXPECT_TRUE(exists(moved ? inSave(file) : inData(file)));
            EXPECT_FALSE(exists(moved ? inData(file) : inSave(file)));
        }
    }
    EXPECT_TRUE(m_errors.empty());
}

// A data tree whose folders lie elsewhere (another disk, reached by a link
// its installer made) is read through the links; a generated folder behind
// one is kept in the save folder as on a read-only tree, with one line, so no
// generated file is written through the link, nor fails to be, file by file.
TEST_F(GeneratedFoldersTest, GeneratedFoldersBehindALinkOutOfTheDataTreeAreKeptInTheSaveFolder) {
    struct Case {
        const char* linked;  // below game/
        std::set<std::string> moved;
    } cases[] = {
        {"data/assets", {"assets/spritePack", "assets/sprites", "assets/swfSprites"}},
        {"data",
         {"swfTempls", "swfCache", "shaderCache", "spritePack", "assets/spritePack", "assets/sprites",
          "assets/swfSprites"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linked);
        freshTree();
        ScratchFolder disk;
        std::filesystem::rename(m_tree->at(std::string("game/") + c.linked), disk.at("moved"));
        std::filesystem::create_directory_symlink(disk.at("moved"), m_tree->at(std::string("game/") + c.linked));
        LogCapture log;
        startWithReadOnly({});
        for (const GeneratedFile& file : kGeneratedFiles) {
            SCOPED_TRACE(file.virtualPath);
            const bool moved = c.moved.count(file.folder) > 0;
            EXPECT_TRUE(exists(moved ? inSave(file) : inData(file)));
            EXPECT_FALSE(exists(moved ? inData(file) : inSave(file))) << "never written through the link";
        }
        const std::vector<std::string> told = log.lines("startup");
        ASSERT_EQ(told.size(), c.moved.size()) << "one line a folder, none a file";
        for (const std::string& line : told) {
            EXPECT_NE(line.find("cannot be written (the link " + m_tree->at(std::string("game/") + c.linked) +
                                " is not written through: it leads outside "),
                      std::string::npos)
                << line;
        }
        EXPECT_EQ(readVirtual("/assets/music/theme.ogg"), "shipped") << "what the tree ships is read through the link";
        EXPECT_EQ(log.lines("error"), std::vector<std::string>());
        EXPECT_TRUE(m_errors.empty());
    }
}

// A system font that is a link out of the font folder (where fonts are
// packaged apart) reads as any font there.
TEST_F(GeneratedFoldersTest, FontsAreReadThroughLinksOutOfTheirFolder) {
    ScratchFolder fonts, package;
    package.write("DejaVuSans.ttf", "a font");
    std::filesystem::create_symlink(package.at("DejaVuSans.ttf"), fonts.at("DejaVuSans.ttf"));
    LogCapture log("error");
    mountFonts(fonts.path() + "/");
    EXPECT_EQ(readVirtual("/assets/fonts/DejaVuSans.ttf"), "a font");
    EXPECT_EQ(fs::filesIn("/assets/fonts/"), std::vector<std::string>{"DejaVuSans.ttf"});
    EXPECT_EQ(log.lines(), std::vector<std::string>());
    EXPECT_TRUE(m_errors.empty());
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

// Two copies on one save folder would each write their older progress over
// the other's: the second says so and ends before it writes anything.
TEST_F(StartupChildTest, ASecondCopyOnTheSaveFolderSaysSoAndEndsWritingNothing) {
    EXPECT_EXIT(
        {
            setenv("XDG_DATA_HOME", m_home.path().c_str(), 1);
            setenv("VELMOR_DIR", TARNWING_SOURCE_DIR, 1);
            setenv("TARNWING_NO_DIALOGS", "1", 1);
            setBoxAnswerForTest(std::nullopt);
            if (!lockSaveFolder()) std::_Exit(7);  // the first copy
            std::_Exit(gameMain());
        },
        ::testing::ExitedWithCode(1), "already running.*" + m_home.path());
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.path()))
        written.push_back(std::filesystem::relative(entry.path(), m_home.path()).string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"tarnwing", "tarnwing/save", "tarnwing/save/instance.lock"}))
        << "only the first copy's lock";
}

// A lock file that is a link would make or lock a file elsewhere: it is not
// followed, the log says why, and the game runs on as it does when the save
// folder cannot be locked.
TEST_F(StartupChildTest, ALinkedLockFileIsNotFollowed) {
    ScratchFolder elsewhere;
    std::filesystem::create_directories(m_home.at("tarnwing/save"));
    std::filesystem::create_symlink(elsewhere.at("instance.lock"), m_home.at("tarnwing/save/instance.lock"));
    EXPECT_EXIT(
        {
            startAndReadSettings();
            LogCapture log("startup");
            if (!lockSaveFolder()) std::_Exit(7);
            const std::string lockPath = m_home.at("tarnwing/save/instance.lock");
            std::_Exit(log.saw("cannot be locked (" + lockPath + " is a symbolic link, which is not followed)") ? 0
                                                                                                                : 8);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(elsewhere.list(""), std::vector<std::string>{});
}

// What is no folder where the save folder or the game's folder above it
// belongs would fail every save of the run: it goes aside, hidden, as it is,
// with one line, and the folder is made afresh, where the run saves.
TEST_F(StartupChildTest, WhatIsNoFolderWhereTheSaveFolderBelongsIsSetAsideAndTheRunSaves) {
    using std::filesystem::file_type;
    const struct {
        const char* folder;  // below the data home
        const char* aside;
    } places[] = {{"tarnwing/save", "tarnwing/.save.unreadable"}, {"tarnwing", ".tarnwing.unreadable"}};
    // A link to a folder is where the player keeps the saves; one leading nowhere is no folder.
    std::vector<SpecialEntry> kinds = noFolderEntries();
    kinds.push_back(
        {"a dangling link", file_type::symlink, "it is a link that leads nowhere", [](const std::string& p) {
             std::filesystem::create_symlink(p + ".gone", p);
             return true;
         }});
    for (const auto& place : places) {
        for (const SpecialEntry& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + " as " + place.folder);
            std::filesystem::remove_all(m_home.at("tarnwing"));
            std::filesystem::remove_all(m_home.at(place.aside));
            std::filesystem::create_directories(std::filesystem::path(m_home.at(place.folder)).parent_path());
            if (!kind.make(m_home.at(place.folder))) continue;
            const std::string told = m_home.at(place.folder) + " cannot be used (" + kind.why + "); kept as " +
                                     m_home.at(place.aside) + ", a fresh one is made";
            EXPECT_EXIT(
                {
                    setenv("XDG_DATA_HOME", m_home.path().c_str(), 1);
                    {
                        LogCapture log("error");
                        if (!lockSaveFolder()) std::_Exit(7);
                        if (log.lines().size() != 1 || !log.saw(told)) std::_Exit(8);
                    }
                    startAndReadSettings();
                    finish();
                },
                ::testing::ExitedWithCode(0), "");
            EXPECT_EQ(std::filesystem::symlink_status(m_home.at(place.aside)).type(), kind.type) << "kept as it is";
            EXPECT_TRUE(m_home.exists("tarnwing/save/instance.lock")) << "the save folder is locked";
            EXPECT_NE(m_home.read("tarnwing/save/config/config.xml"), "") << "the settings are saved";
        }
    }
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

// A fresh copy of a data tree that the player may not write starts with the
// folders it generates in the save folder; a write into the tree that fails
// all the same says why, not that a folder is missing.
TEST_F(StartupChildTest, AReadOnlyDataTreeKeepsItsGeneratedFoldersInTheSaveFolder) {
    ScratchFolder root;
    root.write("data/assets/music/theme.ogg", "shipped");
    root.write("data/assetsSrc/sprites/notes.txt", "");  // no image: nothing for the sprite step, which needs GL
    const std::vector<std::string> generated = {"/objects/swf/ground/objects.xml", "/swfCache/swf/ground.swf",
                                                "/assets/sprites/smoke.png"};
    const std::vector<std::string> landed = {"swfTempls/ground/objects.xml", "swfCache/swf/ground.swf",
                                             "assets/sprites/smoke.png"};
    auto setModes = [&](std::filesystem::perms perms) {
        std::filesystem::permissions(root.path(), perms);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            if (entry.is_directory()) std::filesystem::permissions(entry.path(), perms);
        }
    };
    using std::filesystem::perms;
    setModes(perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read |
             perms::others_exec);
    // The child gives up root to be refused; the save folder must still be its own.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(m_home.path().c_str(), 65534, 65534), 0);
    }
    EXPECT_EXIT(
        {
            runAsNobody();
            startAndReadSettings(root.path());
            dataBuild();
            std::string failure;
            fs::setErrorObserverForTests([&failure](const std::string& message) { failure = message; });
            fs::ReportToLog toLog;
            auto write = [](const std::string& path) {
                fs::OpenOpts opts(path);
                opts.read = false;
                StrongPtr<fs::File> out = fs::open(opts);
                return out && out->writeAll("x", 1) && out->close();
            };
            for (const std::string& path : generated) {
                if (!write(path)) std::_Exit(7);
            }
            if (write("/data/objects/new/objects.xml")) std::_Exit(8);
            if (failure.find(std::strerror(EACCES)) == std::string::npos) std::_Exit(9);
            finish();
        },
        ::testing::ExitedWithCode(0), "");
    setModes(perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
    for (const std::string& path : landed) EXPECT_TRUE(m_home.exists("tarnwing/save/" + path)) << path;
    EXPECT_FALSE(root.exists("data/swfTempls"));
    EXPECT_FALSE(root.exists("data/objects"));
}

// A write killed midway leaves its temporary file beside its target; the
// data tree's own (caches, generated templates, built sprites) are swept at
// start like the save folder's, but never through a link out of either.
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
    std::filesystem::create_directories(configFolder());
    std::filesystem::create_directory_symlink(elsewhere.path(), m_home.at("tarnwing/save/config/linked"));
    EXPECT_EXIT(
        {
            startAndReadSettings(root.path());
            finish();
        },
        ::testing::ExitedWithCode(0), "");
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(c.path), !c.swept) << c.path;
}

}  // namespace
