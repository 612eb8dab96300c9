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

#include <filesystem>
#include <functional>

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
