// The builder's ship reset through the level logic (`resetPlayerShip`): the
// level's default ship replaces the saved one on disk and the level is asked
// for again straight into its build phase; refusals and failures keep the
// saved ship whole.

#include "LogCapture.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/PlayerShipSeed.h"
#include "fs/FileWriter.h"

#include <filesystem>

namespace {

const char* const kDefaultShip = "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>";
const char* const kSavedShip = "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"added\"/></go></gos>";
const char* const kShips = "objects/playerShips";
const char* const kShipFolder = "objects/playerShips/levelShip_laserBoss";

}  // namespace

class PlayerShipResetTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        writeLevelInfos("<go name=\"stub\"/>" + levelInfoGo("1-1", displayName("Laser Boss")));
        m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/objects.xml", kDefaultShip);
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/extra.xml", "<gos/>");
        m_tree.write("levels/spLevels/production/03_laserBoss/level/objects.xml", "<gos/>");
        m_save.write(std::string(kShipFolder) + "/objects.xml", kSavedShip);
        m_save.write(std::string(kShipFolder) + "/mine.xml", "<gos/>");
        g_skipIntro = false;
    }
    void TearDown() override {
        g_skipIntro = false;
        CampaignTest::TearDown();
    }
    // A level of the campaign: its game and its level logic.
    CoLevelLogic* level() {
        Env& env = freshEnv();
        m_game = env.findGo(kGameTempl)->co<CoGame>();
        return env.findGo("/templs/logic/logic")->co<CoLevelLogic>();
    }
    bool savedShipUntouched() const {
        return m_save.read(std::string(kShipFolder) + "/objects.xml") == kSavedShip &&
               m_save.list(kShipFolder) == std::vector<std::string>{"mine.xml", "objects.xml"};
    }

    CoGame* m_game = nullptr;
};

TEST_F(PlayerShipResetTest, TheSavedShipBecomesTheDefaultShipAndTheLevelReloadsIntoItsBuild) {
    CoLevelLogic* logic = level();
    EXPECT_TRUE(logic->resetPlayerShip());
    EXPECT_EQ(m_save.read(std::string(kShipFolder) + "/objects.xml"), kDefaultShip);
    EXPECT_EQ(m_save.list(kShipFolder), (std::vector<std::string>{"extra.xml", "objects.xml"}));
    EXPECT_EQ(m_save.list(kShips), (std::vector<std::string>{"levelShip_laserBoss"})) << "nothing left beside it";
    EXPECT_TRUE(g_skipIntro) << "straight into the build phase";
    EXPECT_EQ(m_game->m_nextLevel, "/levels/spLevels/production/03_laserBoss/level");
    EXPECT_EQ(m_game->m_levelArgs["/playerShip"], "/save/playerShips/levelShip_laserBoss");
}

TEST_F(PlayerShipResetTest, RefusedResetsKeepTheSavedShip) {
    struct Case {
        const char* what;
        const char* key;  // the level key the running level has
        const char* said;
    };
    const Case cases[] = {
        {"an unsafe level key", "../laserBoss", "not a safe folder name"},
        {"a level without a production directory", "nowhere", "no production directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log("error");
        CoLevelLogic* logic = level();
        logic->m_level->co<CoLevelInfo>()->m_levelKey = c.key;
        EXPECT_FALSE(logic->resetPlayerShip());
        EXPECT_TRUE(savedShipUntouched());
        EXPECT_EQ(m_save.list(kShips), (std::vector<std::string>{"levelShip_laserBoss"}));
        EXPECT_FALSE(g_skipIntro);
        EXPECT_FALSE(m_game->hasNextLevel());
        EXPECT_TRUE(log.saw(c.said));
    }
}

TEST_F(PlayerShipResetTest, ACopyFailingOnTheWayLeavesTheOldShipWhole) {
    // Each obstacle stops the copy at another step: a folder where the second
    // file's copy must go, and a non-empty folder where the old ship must go
    // aside.
    const char* const obstacles[] = {
        "objects/playerShips/.levelShip_laserBoss.seeding/objects.xml/keep.txt",
        "objects/playerShips/.levelShip_laserBoss.replaced/inner/keep.txt",
    };
    for (const char* obstacle : obstacles) {
        SCOPED_TRACE(obstacle);
        m_save.write(obstacle, "x");
        LogCapture log;
        EXPECT_FALSE(replacePlayerShip("/objects/levels/spLevels/production/03_laserBoss/playerShip/",
                                       "/save/objects/playerShips/levelShip_laserBoss/"));
        EXPECT_TRUE(savedShipUntouched());
        EXPECT_TRUE(log.lines("engError").empty()) << "the game goes on";
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find("the saved ship stays"), std::string::npos) << log.lines("error")[0];
        std::filesystem::remove_all(std::filesystem::path(m_save.at(obstacle)).parent_path());
    }
    // With the obstacles gone the same copy goes through.
    EXPECT_TRUE(replacePlayerShip("/objects/levels/spLevels/production/03_laserBoss/playerShip/",
                                  "/save/objects/playerShips/levelShip_laserBoss/"));
    EXPECT_EQ(m_save.read(std::string(kShipFolder) + "/objects.xml"), kDefaultShip);
}

TEST_F(PlayerShipResetTest, ASaveStillOnItsWayIntoTheShipLandsBeforeTheShipIsReplaced) {
    // A long write ahead of the ship's save keeps the save queued, its
    // temporary file already in the ship's folder, while the reset runs.
    std::vector<std::string> told;
    auto tell = [&told](const char* what) {
        return [&told, what](bool written, const std::string& cause) {
            told.push_back(std::string(what) + (written ? " written" : " not written: " + cause));
        };
    };
    fs::writeFileLater("/save/slow.bin", std::string(64 << 20, 'x'), tell("slow"));
    fs::writeFileLater("/save/objects/playerShips/levelShip_laserBoss/objects.xml", kSavedShip, tell("ship"));
    LogCapture log;
    EXPECT_TRUE(replacePlayerShip("/objects/levels/spLevels/production/03_laserBoss/playerShip/",
                                  "/save/objects/playerShips/levelShip_laserBoss/"));
    EXPECT_EQ(told, (std::vector<std::string>{"slow written", "ship written"})) << "the save landed first";
    EXPECT_EQ(m_save.read(std::string(kShipFolder) + "/objects.xml"), kDefaultShip) << "the reset came after it";
    EXPECT_EQ(m_save.list(kShips), (std::vector<std::string>{"levelShip_laserBoss"})) << "nothing left beside it";
    // The next reset goes through as the first did.
    EXPECT_TRUE(replacePlayerShip("/objects/levels/spLevels/production/03_laserBoss/playerShip/",
                                  "/save/objects/playerShips/levelShip_laserBoss/"));
    EXPECT_TRUE(log.lines("error").empty()) << log.lines("error")[0];
}

TEST_F(PlayerShipResetTest, ATemporaryFileLeftInTheAsideFolderDoesNotStopTheReset) {
    // What an interrupted save leaves: hidden, so a plain listing misses it.
    m_save.write("objects/playerShips/.levelShip_laserBoss.replaced/.objects.xml.tmpAb12Cd", "x");
    EXPECT_TRUE(replacePlayerShip("/objects/levels/spLevels/production/03_laserBoss/playerShip/",
                                  "/save/objects/playerShips/levelShip_laserBoss/"));
    EXPECT_EQ(m_save.read(std::string(kShipFolder) + "/objects.xml"), kDefaultShip);
    EXPECT_FALSE(std::filesystem::exists(m_save.at("objects/playerShips/.levelShip_laserBoss.replaced")));
}
