/*
 * Runs the real data build over a scratch project folder and checks which files it copies,
 * deletes, leaves alone or writes back. The tests lay out files with chosen ages through `put`,
 * call `dataBuild()` or `initGameData()`, and look at the result either on disk through `read` or
 * through the mounted paths through `readVirtual`. On disk, `objects` and `assets` are the sources
 * and `game/data` holds the built copies. The build keeps state for the whole process, so the
 * fixture resets it before and after each test.
 */
#include "app/DataBuild.h"

#include "app/GameServices.h"
#include "app/Startup.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"

#include "LogCapture.h"
#include "ScopedServices.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdlib>

namespace {

// A development tree in a scratch folder, mounted by the real mount table:
// project folder P, game root P/game/, save folder P/xdg/tarnwing/save.
class DataBuildTest : public FsTest {
protected:
    // The order matters: both variables must be set before `fs::init()`, which builds the mounts
    // from them. Otherwise the build would work on folders outside the scratch project.
    void SetUp() override {
        FsTest::SetUp();
        setenv("VELMOR_DIR", m_project.at("game").c_str(), 1);
        setenv("XDG_DATA_HOME", m_project.at("xdg").c_str(), 1);
        fs::init();
        resetDataBuildForTests();
    }
    // Drops the record of what was built and both variables before the base class tears down, so
    // that the next test does not inherit a finished build or a path into a deleted folder.
    void TearDown() override {
        resetDataBuildForTests();
        unsetenv("VELMOR_DIR");
        unsetenv("XDG_DATA_HOME");
        FsTest::TearDown();
    }

    // Writes a file below the project folder with a modification time in seconds.
    void put(const std::string& rel, const std::string& bytes, long time = 1000000) {
        // The time has to be set after the write, since writing stamps the file with the present.
        // The build decides by age, so tests give 1000000 for older and 2000000 for newer. A
        // failed `ASSERT` here leaves only this helper; the test itself goes on.
        m_project.write(rel, bytes);
        timeval times[2] = {{time, 0}, {time, 0}};
        ASSERT_EQ(utimes(m_project.at(rel).c_str(), times), 0) << rel;
    }
    // A missing file reads as a marker text, so one string comparison tells an absent file from an
    // empty one.
    std::string read(const std::string& rel) const { return m_project.exists(rel) ? m_project.read(rel) : "<missing>"; }
    // The presence of `setup.py` is what switches copying and cleaning on; an empty file is
    // enough.
    void makeDevelopmentTree() { put("game/setup.py", ""); }

    LogCapture m_log;
    ScratchFolder m_project;
};

}  // namespace

// Each file stands for one rule. `a.xml` has a source of 2000000 against a copy of 1000000 and is
// replaced; `sub/b.xml` has the ages reversed and keeps its edit. `notes.md` and `art.psd` are of
// kinds the build does not copy. The orphans have no source and are deleted, while `.pyc` files
// without a source stay.
TEST_F(DataBuildTest, SyncCopiesNewerSourcesAndCleanDeletesWhatNoStepProduced) {
    makeDevelopmentTree();
    put("objects/a.xml", "new a", 2000000);
    put("game/data/objects/a.xml", "old a", 1000000);
    put("objects/sub/b.xml", "source b", 1000000);
    put("game/data/objects/sub/b.xml", "edited b", 2000000);
    put("objects/notes.md", "not a template");
    put("game/data/objects/orphan.xml", "gone");
    put("game/data/objects/tool.pyc", "kept");
    put("assets/sfx/x.wav", "wav");
    put("assets/text/enStrings.txt", "k = v");
    put("assets/art.psd", "source art only");
    put("game/data/assets/old.wav", "gone");
    put("game/data/assets/compiled.pyc", "kept");

    dataBuild();

    EXPECT_EQ(read("game/data/objects/a.xml"), "new a");
    EXPECT_EQ(read("game/data/objects/sub/b.xml"), "edited b") << "an older source leaves its target alone";
    EXPECT_EQ(read("game/data/objects/notes.md"), "<missing>");
    EXPECT_EQ(read("game/data/objects/orphan.xml"), "<missing>");
    EXPECT_EQ(read("game/data/objects/tool.pyc"), "kept");
    EXPECT_EQ(read("game/data/assets/sfx/x.wav"), "wav");
    EXPECT_EQ(read("game/data/assets/text/enStrings.txt"), "k = v");
    EXPECT_EQ(read("game/data/assets/art.psd"), "<missing>");
    EXPECT_EQ(read("game/data/assets/old.wav"), "<missing>");
    EXPECT_EQ(read("game/data/assets/compiled.pyc"), "kept");
    EXPECT_EQ(read("objects/a.xml"), "new a") << "sources are never touched";
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(m_log.lines("dataBuild"),
              (std::vector<std::string>{"deleting /objects/orphan.xml", "deleting /assets/old.wav",
                                        "no source images under /assetsSrc: /spritePack left as it is"}));
}

// The clean step deletes only what a step makes again: while no step rebuilds
// the sprite packs, a development tree keeps the ones it has.
TEST_F(DataBuildTest, SpritePacksNoStepRebuildsAreKept) {
    makeDevelopmentTree();
    put("objects/a.xml", "a");
    put("assets/sfx/x.wav", "x");
    put("code/temp/spritePackWindows/p/pack.png", "pack");
    put("code/temp/spritePackWindows/p/pack.xml", "sprites");

    dataBuild();

    EXPECT_EQ(read("code/temp/spritePackWindows/p/pack.png"), "pack");
    EXPECT_EQ(read("code/temp/spritePackWindows/p/pack.xml"), "sprites");
    EXPECT_EQ(m_log.lines("dataBuild"),
              std::vector<std::string>{"no source images under /assetsSrc: /spritePack left as it is"});
}

// The same newer source and orphan as in a development tree, but without `setup.py`, so neither is
// acted on. The aliases still join the saved ships and the SWF templates to the template folders.
TEST_F(DataBuildTest, WithoutSetupPyNothingChangesButTheAliasesExist) {
    put("objects/a.xml", "new a", 2000000);
    put("game/data/objects/a.xml", "old a", 1000000);
    put("game/data/objects/orphan.xml", "stays");
    put("xdg/tarnwing/save/objects/ship.xml", "my ship");
    put("game/data/swfTempls/t.xml", "swf template");

    dataBuild();

    EXPECT_EQ(read("game/data/objects/a.xml"), "old a");
    EXPECT_EQ(read("game/data/objects/orphan.xml"), "stays");
    EXPECT_TRUE(m_log.lines("dataBuild").empty());
    EXPECT_EQ(readVirtual("/objects/save/ship.xml"), "my ship");
    EXPECT_EQ(readVirtual("/objects/swf/t.xml"), "swf template");
    EXPECT_EQ(readVirtual("/objectsSrc/swf/t.xml"), "swf template");
}

TEST_F(DataBuildTest, SavedShipsSurviveEveryBuild) {
    makeDevelopmentTree();
    put("objects/a.xml", "a");
    put("xdg/tarnwing/save/objects/ship.xml", "my ship");
    put("xdg/tarnwing/save/objects/fleet/other.xml", "my other ship");

    dataBuild();
    EXPECT_EQ(readVirtual("/objects/save/ship.xml"), "my ship");
    // Once the alias exists a clean of "/objects" would walk into the saves:
    // a second build in the same run must not clean again.
    dataBuild();

    EXPECT_EQ(read("xdg/tarnwing/save/objects/ship.xml"), "my ship");
    EXPECT_EQ(read("xdg/tarnwing/save/objects/fleet/other.xml"), "my other ship");
    EXPECT_EQ(read("game/data/objects/a.xml"), "a");
}

// With no source folder, each existing file would look like an orphan. The build has to skip the
// clean for that tree and log it, or a missing checkout would empty the data.
TEST_F(DataBuildTest, AMissingSourceTreeDoesNotWipeTheData) {
    makeDevelopmentTree();
    put("game/data/objects/a.xml", "a");
    put("game/data/assets/sfx/x.wav", "x");

    dataBuild();

    EXPECT_EQ(read("game/data/objects/a.xml"), "a");
    EXPECT_EQ(read("game/data/assets/sfx/x.wav"), "x");
    EXPECT_EQ(m_log.lines("dataBuild"),
              (std::vector<std::string>{"no source templates under /objectsSrc: /objects left as it is",
                                        "no source assets under /assetsSrc: /assets left as it is",
                                        "no source images under /assetsSrc: /spritePack left as it is"}));
}

// The game's services wire the save of a template to the write-back: an edit
// saved in the running game reaches the source tree.
TEST_F(DataBuildTest, ATemplateSavedInTheGameIsWrittenBackToItsSource) {
    // Installed before the game data is set up and kept to the end of the test, because the test
    // program starts with services that lack this wiring.
    ScopedServices game(gameServices());
    makeDevelopmentTree();
    put("objects/levels/one.xml", "<gos><go name=\"ship\"/></gos>", 2000000);
    initGameData();
    // Edited in the game's copy, then saved through the template.
    ASSERT_TRUE(writeVirtual("/objects/levels/one.xml", "<gos><go name=\"ship\"/><go name=\"edited\"/></gos>"));
    StrongPtr<TemplDir> objects(new TemplDir);
    objects->open("/objects/");
    TemplDir* levels = objects->findDir("levels");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->templates().count("ship"), 1u);
    // One template is saved, yet the other object in the file must reach the source too: the whole
    // file is written back.
    ASSERT_TRUE(levels->templates().at("ship")->save());

    EXPECT_NE(read("objects/levels/one.xml").find("edited"), std::string::npos) << read("objects/levels/one.xml");
    EXPECT_EQ(read("objects/levels/one.xml"), read("game/data/objects/levels/one.xml"));
}

TEST_F(DataBuildTest, OnlyTemplatesTheBuildCopiedAreWrittenBack) {
    makeDevelopmentTree();
    put("objects/levels/one.xml", "original", 2000000);
    put("assets/text/enStrings.txt", "k = v", 2000000);
    dataBuild();

    // Only templates are written back, and only files the build copied.
    ASSERT_TRUE(writeVirtual("/assets/text/enStrings.txt", "changed"));
    // Each call meets one condition and fails the other: the text file was copied by this build
    // but is not a template, and the second path is a template name the build never copied.
    dataBuildWriteBack("/assets/text/enStrings.txt");
    dataBuildWriteBack("/objects/never/built.xml");
    EXPECT_EQ(read("assets/text/enStrings.txt"), "k = v");
    EXPECT_EQ(read("objects/never/built.xml"), "<missing>");
}
