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
#include <functional>

namespace {

const char* const kDefaultShip = "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>";
const char* const kSavedShip = "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"added\"/></go></gos>";
const char* const kShips = "objects/playerShips";
const char* const kShipFolder = "objects/playerShips/levelShip_laserBoss";

// A save folder that refuses to rename one entry: a job that renames
// several fails at that one step.
class RenameOfOneRefusingMount : public fs::MountImplFopen {
public:
    RenameOfOneRefusingMount(const std::string& root, const std::string& from)
        : fs::MountImplFopen(root), m_from(from) {}
    int rename(fs::Node* node, const std::string& rest, fs::Node* toNode, const std::string& toRest,
               fs::RenameMode mode) override {
        if (fs::canonicalPath(node, rest) == m_from) return EACCES;
        return fs::MountImplFopen::rename(node, rest, toNode, toRest, mode);
    }

private:
    std::string m_from;
};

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
    // From now on the save folder refuses to rename the entry at the canonical path `from`.
    void refuseRenameOf(const std::string& from) {
        fs::mount("/save", new RenameOfOneRefusingMount(m_save.path(), from));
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
    // Each failure stops the reset at another step: the copy cannot be
    // written (a full save folder), the old ship cannot go aside, the copy
    // cannot move into its place.
    struct Step {
        const char* what;
        std::function<void()> fail;
    };
    const Step steps[] = {
        {"the copy cannot be written", [this] { fillSave(); }},
        {"the old ship cannot go aside", [this] { refuseRenameOf("/save/objects/playerShips/levelShip_laserBoss"); }},
        {"the copy cannot move into place",
         [this] { refuseRenameOf("/save/objects/playerShips/.levelShip_laserBoss.seeding"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.fail();
        LogCapture log;
        EXPECT_FALSE(replacePlayerShip("/objects/levels/spLevels/production/03_laserBoss/playerShip/",
                                       "/save/objects/playerShips/levelShip_laserBoss/"));
        EXPECT_TRUE(savedShipUntouched());
        EXPECT_EQ(m_save.list(kShips), (std::vector<std::string>{"levelShip_laserBoss"})) << "nothing left beside it";
        EXPECT_TRUE(log.lines("engError").empty()) << "the game goes on";
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find("the saved ship stays"), std::string::npos) << log.lines("error")[0];
        freeSave();
    }
    // With the save folder as it was the same copy goes through.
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
    // The folder at the name is none the game made this run: it stays as it was.
    EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.replaced/.objects.xml.tmpAb12Cd"), "x");
    EXPECT_EQ(m_save.list(kShips), (std::vector<std::string>{".levelShip_laserBoss.replaced", "levelShip_laserBoss"}));
}
