// Saves that failed on a full save folder: the run keeps what they meant to
// write and writes it again at the next change, at the next level and at
// quit, so a builder edit or a win lands once the disk takes files; what
// still cannot be saved at quit is named once.

#include "LogCapture.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "fs/FileWriter.h"
#include "ship/CoShip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace {

const char* const kRetryShipFile = "objects/playerShips/levelShip_a/objects.xml";
const char* const kRetryDefaultShip = "<gos><go name=\"ship\"><placement/><ship/></go></gos>";
const char* const kRetryFailed = "the next save tries again";
const char* const kRetryQuitLine = "could not be saved before the game closed";

std::string retryLogText(const LogCapture& log) {
    std::string text;
    for (const std::string& line : log.lines("error")) text += line + "\n";
    return text;
}

// Holds every write into the save folder at its first byte until opened, so
// that a save handed meanwhile is still on its way when the frame tells what
// the saves before it came to. Opens when it goes, so no write waits forever.
class SaveWriteGate {
public:
    ~SaveWriteGate() { open(); }
    void open() {
        if (m_opened) return;
        m_opened = true;
        m_open.set_value();
    }
    std::shared_future<void> opened() const { return m_whenOpen; }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_whenOpen = m_open.get_future().share();
    bool m_opened = false;
};

// A written file whose bytes wait for the gate.
class GatedWriteFile : public fs::File {
public:
    GatedWriteFile(StrongPtr<fs::File> file, std::shared_future<void> gate)
        : m_file(std::move(file)), m_gate(std::move(gate)) {}
    int read(void* buffer, int length) override { return m_file->read(buffer, length); }
    int write(const void* buffer, int length) override {
        m_gate.wait();
        return m_file->write(buffer, length);
    }
    int64_t tell() override { return m_file->tell(); }
    void seek(int64_t position) override { m_file->seek(position); }
    void seekFromEnd(int64_t offset) override { m_file->seekFromEnd(offset); }
    void flush() override { m_file->flush(); }
    bool close() override { return m_file->close(); }

private:
    StrongPtr<fs::File> m_file;
    std::shared_future<void> m_gate;
};

// A save folder with room again, whose writes wait at the gate.
class GatedSaveMount : public fs::MountImplFopen {
public:
    GatedSaveMount(const std::string& folder, std::shared_future<void> gate)
        : fs::MountImplFopen(folder), m_gate(std::move(gate)) {}
    StrongPtr<fs::File> open(fs::Node* node, const std::string& rest, const fs::OpenOpts& opts) override {
        StrongPtr<fs::File> file = fs::MountImplFopen::open(node, rest, opts);
        if (!file || opts.read) return file;
        return StrongPtr<fs::File>(new GatedWriteFile(file, m_gate));
    }

private:
    std::shared_future<void> m_gate;
};

class FailedSaveRetryTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        writeLevelInfos(levelInfoGo("1-1", displayName("A") + "<goldMaterial>500</goldMaterial><goldGun>5</goldGun>"));
        m_tree.write("levels/spLevels/production/a/level/objects.xml",
                     "<gos><go name=\"logic\"><levelLogic/></go></gos>");
        m_tree.write("levels/spLevels/production/a/playerShip/objects.xml", kRetryDefaultShip);
        m_tree.write("levels/levelSelectMenu/objects.xml", "<gos><go name=\"here\"/></gos>");
        m_tree.write("levels/start/objects.xml", "<gos><go name=\"here\"/></gos>");
        g_skipIntro = false;
    }
    void TearDown() override {
        endCurrentLevel();
        g_skipIntro = false;
        CampaignTest::TearDown();
    }

    // Level 1-1 running on its saved ship, entered from the start screen.
    CoShip& playLevel() {
        endCurrentLevel();
        createLevelEnv("/levels/start", {}, {});
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        return ship();
    }
    static CoShip& ship() { return *g_currentEnv->findGo("/playerShip/ship")->co<CoShip>(); }
    // What a drop in the builder saves: the ship names the new piece (its
    // count goes into the ship's template) and hands its file to the writer,
    // which lands it by the next frame.
    static void dropPiece(CoShip& ship) {
        ship.nextPieceName("plate");
        ship.save();
        fs::finishWrites();
        fs::drainWrites();
    }
    // The piece count the saved ship file holds: 2 before any drop.
    std::string savedShipCount() const {
        const std::string text = m_save.read(kRetryShipFile);
        const size_t at = text.find("<nextId>");
        return at == std::string::npos ? "2" : text.substr(at + 8, text.find('<', at + 8) - at - 8);
    }
    bool savedWin() const { return savedPlayerData().find("<beatLevels>") != std::string::npos; }
};

}  // namespace

TEST_F(FailedSaveRetryTest, AShipEditWhoseSaveFailedLandsAtTheNextChangeTheNextLevelAndQuit) {
    struct Case {
        const char* what;
        std::function<void()> after;  // with the disk taking files again
        const char* count;            // the piece count the file ends with
    };
    const Case cases[] = {
        {"the ship's next change", [] { dropPiece(ship()); }, "4"},
        {"a change of the progress", [] { findPlayerData(*g_currentEnv)->savePlayerData(); }, "3"},
        {"the level select",
         [] {
             findCoGame(*g_currentEnv)->showLevelSelect(true);
             gameFrame();
         },
         "3"},
        {"the same level again",
         [] {
             findCoGame(*g_currentEnv)->loadLevel(0, true);
             gameFrame();
             EXPECT_EQ(ship().m_nextId, 3) << "the level is built on the edited ship";
         },
         "3"},
        {"quit", [] { endCurrentLevel(); }, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freeSave();
        std::filesystem::remove_all(m_save.at("objects"));
        CoShip& played = playLevel();
        fs::drainWrites();
        ASSERT_EQ(savedShipCount(), "2");
        fillSave();
        LogCapture log("error");
        dropPiece(played);
        ASSERT_EQ(log.lines("error").size(), 1u);
        ASSERT_NE(log.lines("error")[0].find(kRetryFailed), std::string::npos) << log.lines("error")[0];
        ASSERT_EQ(savedShipCount(), "2") << "the file keeps the old ship";

        freeSave();
        c.after();
        fs::drainWrites();
        EXPECT_EQ(savedShipCount(), c.count) << m_save.read(kRetryShipFile);
        EXPECT_EQ(log.lines("error").size(), 1u) << "nothing more to say once the edit landed";
    }
}

TEST_F(FailedSaveRetryTest, AWinWhoseSaveFailedLandsWhenTheGameQuitsAtOnceAfterTheDiskIsFreed) {
    playLevel();
    fillSave();
    LogCapture log("error");
    findLevelLogic(g_currentEnv.get())->m_level->co<CoLevelInfo>()->recordLevelWon(100, 2);
    ASSERT_TRUE(log.saw(kRetryFailed));
    ASSERT_FALSE(savedWin());
    freeSave();
    endCurrentLevel();
    EXPECT_TRUE(savedWin()) << savedPlayerData();
    EXPECT_FALSE(log.saw(kRetryQuitLine));
}

TEST_F(FailedSaveRetryTest, ASaveStillFailingAtQuitIsNamedOnceAndTheFileKeepsWhatItHeld) {
    CoShip& played = playLevel();
    fs::drainWrites();
    const std::string ship = m_save.read(kRetryShipFile);
    fillSave();
    LogCapture log("error");
    dropPiece(played);
    dropPiece(played);
    endCurrentLevel();
    std::vector<std::string> quitLines;
    for (const std::string& line : log.lines("error")) {
        if (line.find(kRetryQuitLine) != std::string::npos) quitLines.push_back(line);
    }
    ASSERT_EQ(quitLines.size(), 1u) << retryLogText(log);
    EXPECT_NE(quitLines[0].find("/save/playerShips/levelShip_a/objects.xml"), std::string::npos) << quitLines[0];
    EXPECT_EQ(log.lines("error").size(), 2u) << "the failure, then the quit: " << retryLogText(log);
    EXPECT_EQ(m_save.read(kRetryShipFile), ship);
}

// A ship edit whose save failed on a full disk is saved again once the disk
// has room, and the failure is told only while that newer save is still on
// its way: the next save of another file must not write the older ship after
// the newer one.
TEST_F(FailedSaveRetryTest, AFailedSaveToldAfterANewerSaveOfTheFileWasHandedIsNotWrittenAgain) {
    CoShip& played = playLevel();
    fs::drainWrites();
    fillSave();
    LogCapture log("error");
    played.nextPieceName("plate");
    played.save();  // 3 pieces: the write fails, and is not told yet
    SaveWriteGate gate;
    fs::mount("/save", new GatedSaveMount(m_save.path(), gate.opened()));
    played.nextPieceName("plate");
    played.save();  // 4 pieces: handed, and held at the gate
    // The frames tell the failure; the newer save cannot land meanwhile.
    for (int frame = 0; frame < 5000 && fs::writesPending() > 1; ++frame) {
        fs::finishWrites();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(fs::writesPending(), 1u);
    ASSERT_TRUE(log.saw(kRetryFailed));
    gate.open();
    ASSERT_TRUE(findPlayerData(*g_currentEnv)->savePlayerData());
    EXPECT_EQ(savedShipCount(), "4") << m_save.read(kRetryShipFile);
    endCurrentLevel();
    EXPECT_EQ(savedShipCount(), "4") << m_save.read(kRetryShipFile);
    EXPECT_FALSE(log.saw(kRetryQuitLine)) << retryLogText(log);
}

// A ship made again from its level's default replaces the edit whose save
// failed: that edit is not written back over the fresh copy later.
TEST_F(FailedSaveRetryTest, AShipResetDropsTheEditWhoseSaveFailed) {
    CoShip& played = playLevel();
    fillSave();
    dropPiece(played);
    freeSave();
    ASSERT_TRUE(findLevelLogic(g_currentEnv.get())->resetPlayerShip());
    gameFrame();
    fs::drainWrites();
    EXPECT_EQ(m_save.read(kRetryShipFile), kRetryDefaultShip);
    EXPECT_EQ(ship().m_nextId, 2);
    endCurrentLevel();
    EXPECT_EQ(m_save.read(kRetryShipFile), kRetryDefaultShip);
}
