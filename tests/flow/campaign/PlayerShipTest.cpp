#include "LogCapture.h"
#include "core/EngError.h"
#include "flow/campaign/CampaignTestSupport.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

const char* const kShip = "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>";
const char* const kSavedShipFolder = "objects/playerShips/levelShip_laserBoss";
const char* const kProduction = "/levels/spLevels/production/03_laserBoss/";

}  // namespace

class PlayerShipTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/objects.xml", kShip);
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/extra.xml", "<gos/>");
        m_tree.write("levels/spLevels/production/03_laserBoss/level/objects.xml", "<gos/>");
    }
    CoGame* game(Env& env) { return env.findGo(kGameTempl)->co<CoGame>(); }
    // The game's start, then its first level, as the campaign loads it, on a
    // level of these objects; gives the fatal errors shown (each would end an
    // unattended game).
    std::vector<std::string> loadFirstLevel(const std::string& levelObjects) {
        writeLevelInfos(levelInfoGo("1-1", displayName("Laser Boss")));
        m_tree.write("levels/startScreen/objects.xml", "<gos/>");
        m_tree.write("levels/spLevels/production/03_laserBoss/level/objects.xml", "<gos>" + levelObjects + "</gos>");
        std::vector<std::string> shown;
        setFatalErrorObserverForTests([&shown](const std::string& message) { shown.push_back(message); });
        gameFrame();
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        setFatalErrorObserverForTests(nullptr);
        return shown;
    }
};

TEST_F(PlayerShipTest, TheFirstLoadSeedsTheShipFolderFromTheLevelsDefault) {
    Env& env = freshEnv();
    EXPECT_EQ(game(env)->preparePlayerShip(kProduction, "laserBoss"), "/save/playerShips/levelShip_laserBoss");
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip);
    EXPECT_EQ(m_save.list(kSavedShipFolder), (std::vector<std::string>{"extra.xml", "objects.xml"}));
    EXPECT_EQ(m_save.list("objects/playerShips"), (std::vector<std::string>{"levelShip_laserBoss"}))
        << "no staging folder is left behind";
    EXPECT_EQ(findPlayerData(env)->m_lastShipName, "levelShip_laserBoss");
    EXPECT_NE(savedPlayerData().find("levelShip_laserBoss"), std::string::npos);

    // The next level sees the ship through its "/playerShip" alias.
    createLevelEnv("/levels/spLevels/production/03_laserBoss/level",
                   {{"/playerShip", "/save/playerShips/levelShip_laserBoss"}}, {});
    EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship"));
}

TEST_F(PlayerShipTest, ASavedShipIsNeverOverwritten) {
    Env& env = freshEnv();
    game(env)->preparePlayerShip(kProduction, "laserBoss");
    const std::string edited = "<gos><go name=\"ship\"><placement/><go name=\"added\"/></go></gos>";
    m_save.write(std::string(kSavedShipFolder) + "/objects.xml", edited);
    Env& next = freshEnv();
    game(next)->preparePlayerShip(kProduction, "laserBoss");
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), edited);
}

TEST_F(PlayerShipTest, ASaveFolderThatCannotTakeTheShipPlaysTheLevelsDefaultShip) {
    // Two ways a save folder fails a new level's ship: the copy cannot be
    // written (a folder stands where a file must go), or nothing can be
    // renamed (a read-only or full folder).
    const bool refuseRenames[] = {false, true};
    for (const bool refuse : refuseRenames) {
        SCOPED_TRACE(refuse ? "renames refused" : "the copy fails");
        mountFolders();
        const std::string obstacle = "objects/playerShips/.levelShip_laserBoss.seeding/objects.xml/keep.txt";
        if (refuse) {
            refuseRenamesInSave();
        } else {
            m_save.write(obstacle, "x");
        }
        LogCapture log;
        Env& env = freshEnv();
        const std::string ship = game(env)->preparePlayerShip(kProduction, "laserBoss");
        EXPECT_TRUE(log.lines("engError").empty()) << "the game goes on";
        ASSERT_FALSE(log.lines("error").empty());
        EXPECT_NE(log.lines("error")[0].find(refuse ? std::strerror(EACCES) : std::strerror(EISDIR)), std::string::npos)
            << "the cause: " << log.lines("error")[0];
        EXPECT_TRUE(log.saw("edits are not kept"));
        EXPECT_FALSE(m_save.exists(kSavedShipFolder));
        EXPECT_FALSE(m_save.exists("objects/playerShips/.levelShip_laserBoss.seeding/extra.xml"))
            << "no copy is left behind";

        // The level is built on its own default ship.
        EXPECT_EQ(ship, "/levels/spLevels/production/03_laserBoss/playerShip");
        createLevelEnv("/levels/spLevels/production/03_laserBoss/level", {{"/playerShip", ship}}, {});
        EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship"));
        std::filesystem::remove_all(m_save.at("objects/playerShips"));
    }
}

TEST_F(PlayerShipTest, AFolderWithoutItsShipIsKeptAsideAndSeededAgain) {
    m_save.write(std::string(kSavedShipFolder) + "/objects.xml", "<gos><go name=\"half\"/></gos>");
    m_save.write(std::string("objects/playerShips/.levelShip_laserBoss.seeding/stale.xml"), "<gos/>");
    LogCapture log("error");
    Env& env = freshEnv();
    game(env)->preparePlayerShip(kProduction, "laserBoss");
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip);
    EXPECT_FALSE(m_save.exists(std::string(kSavedShipFolder) + "/stale.xml")) << "a stale staging copy is not reused";
    EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.broken/objects.xml"),
              "<gos><go name=\"half\"/></gos>");
    EXPECT_TRUE(log.saw(".levelShip_laserBoss.broken"));
}

TEST_F(PlayerShipTest, ASavedShipTheGameCannotBuildIsKeptAsideAndSeededAgain) {
    m_tree.write("ship/objects.xml", "<gos><go name=\"plate\"/></gos>");
    const std::string piece = "<gos><go name=\"ship\"><placement/><go name=\"p\" templs=\"";
    // A weld's joint template is a template path too, resolved when the weld is built.
    const std::string weld = "<gos><go name=\"ship\"><placement/><go name=\"w\"><weld><jointTempl>";
    const std::string weldEnd = "</jointTempl></weld></go></go></gos>";
    struct Case {
        const char* what;
        std::string objects, extra;
        const char* reason;  // null: the ship is the player's and stays
    } cases[] = {
        {"pieces of templates that are there", piece + "/ship/plate\"/></go></gos>", "<gos/>", nullptr},
        {"a piece beside the ship in its folder", piece + "/save/playerShips/levelShip_laserBoss/extra\"/></go></gos>",
         "<gos><go name=\"extra\"/></gos>", nullptr},
        {"a missing piece template", piece + "/ship/noSuchPiece\"/></go></gos>", "<gos/>", "/ship/noSuchPiece"},
        {"\"..\" above the root", piece + "../../../../ship/plate\"/></go></gos>", "<gos/>", "../../../../ship"},
        {"a file without a root element", piece + "/ship/plate\"/></go></gos>", "<!-- gone -->", "no root element"},
        {"a file that does not parse", piece + "/ship/plate\"/></go></gos>", "<gos><go", "extra.xml cannot be read"},
        {"a joint template that is there", weld + "/ship/plate" + weldEnd, "<gos/>", nullptr},
        {"a joint template in a missing directory", weld + "/nope/joint" + weldEnd, "<gos/>", "/nope/joint"},
        {"a missing joint template", weld + "/ship/noSuchJoint" + weldEnd, "<gos/>", "/ship/noSuchJoint"},
        {"a joint template above the root", weld + "/../../../etc/passwd" + weldEnd, "<gos/>", "/../../../etc/passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_save.at("objects/playerShips"));
        m_save.write(std::string(kShipFolder) + "/objects.xml", c.objects);
        m_save.write(std::string(kShipFolder) + "/extra.xml", c.extra);
        LogCapture log;
        Env& env = freshEnv();
        game(env)->preparePlayerShip(kProduction, "laserBoss");
        EXPECT_TRUE(log.lines("engError").empty());
        if (!c.reason) {
            EXPECT_EQ(m_save.read(std::string(kShipFolder) + "/objects.xml"), c.objects);
            EXPECT_TRUE(log.lines("error").empty());
            continue;
        }
        EXPECT_EQ(m_save.read(std::string(kShipFolder) + "/objects.xml"), kShip) << "seeded again";
        EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.broken/objects.xml"), c.objects) << "kept";
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find(".levelShip_laserBoss.broken"), std::string::npos);
        EXPECT_NE(log.lines("error")[0].find(c.reason), std::string::npos) << log.lines("error")[0];
    }
}

TEST_F(PlayerShipTest, AShipFolderLinkedOutsideTheSaveFolderIsMovedAsideAsTheLinkBeforeAnythingIsReadThroughIt) {
    // Behind the link, a file that would fail the check were it read.
    ScratchFolder outside;
    outside.write("ship/objects.xml", "<gos><go name=\"ship\">");
    std::filesystem::create_directories(m_save.at("objects/playerShips"));
    std::filesystem::create_directory_symlink(outside.at("ship"), m_save.at(kSavedShipFolder));
    LogCapture log;
    Env& env = freshEnv();
    EXPECT_EQ(game(env)->preparePlayerShip(kProduction, "laserBoss"), "/save/playerShips/levelShip_laserBoss");
    EXPECT_TRUE(log.lines("engError").empty());
    EXPECT_FALSE(std::filesystem::is_symlink(m_save.at(kSavedShipFolder)));
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip) << "seeded again";
    ASSERT_TRUE(std::filesystem::is_symlink(m_save.at("objects/playerShips/.levelShip_laserBoss.broken")));
    EXPECT_EQ(outside.list("ship"), std::vector<std::string>{"objects.xml"}) << "nothing behind the link is touched";
    std::vector<std::string> told;
    for (const std::string& line : log.lines("error"))
        if (line.find("player ship:") != std::string::npos) told.push_back(line);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("folder link"), std::string::npos) << "found before its file was read: " << told[0];
}

TEST_F(PlayerShipTest, ALevelThatCannotBeBuiltOnTheSavedShipIsBuiltOnAFreshCopyOrOnTheDefaultWhenNoCopyCanBeMade) {
    const std::string hostile =
        "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"sign\"><textRender/></go></go></gos>";
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "renames refused" : "renames allowed");
        mountFolders();
        std::filesystem::remove_all(m_save.at("objects/playerShips"));
        m_save.write(std::string(kSavedShipFolder) + "/objects.xml", hostile);
        if (refuse) refuseRenamesInSave();
        LogCapture log;
        EXPECT_EQ(loadFirstLevel("<go name=\"playerShip\" templs=\"/playerShip/ship\"/>"), std::vector<std::string>())
            << "nothing is shown";
        EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship"));
        EXPECT_FALSE(g_currentEnv->findTempl("/playerShip/ship.sign")) << "the level runs on the default ship";
        std::vector<std::string> told;
        for (const std::string& line : log.lines("error"))
            if (line.find("player ship:") != std::string::npos) told.push_back(line);
        if (refuse) {
            EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), hostile) << "left as it was";
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told[1].find("edits are not kept"), std::string::npos) << told[1];
            continue;
        }
        EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip) << "seeded again";
        EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.broken/objects.xml"), hostile) << "kept";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(".levelShip_laserBoss.broken"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("CoTextRender needs a font"), std::string::npos) << "why: " << told[0];
        EXPECT_EQ(g_currentEnv->findTempl("/playerShip/ship"),
                  g_currentEnv->findTempl("/save/playerShips/levelShip_laserBoss/ship"))
            << "the level runs on the fresh copy, which the builder saves";
    }
}

TEST_F(PlayerShipTest, ALevelThatFailsOnItsDefaultShipTooKeepsTheSavedShipAndShowsItsError) {
    // The level's own fault, whichever ship it is played on: a text without a font.
    const std::string saved = "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"added\"/></go></gos>";
    m_save.write(std::string(kSavedShipFolder) + "/objects.xml", saved);
    EXPECT_EQ(
        loadFirstLevel("<go name=\"playerShip\" templs=\"/playerShip/ship\"/><go name=\"sign\"><textRender/></go>"),
        std::vector<std::string>{"CoTextRender needs a font"})
        << "shown as always, once";
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), saved) << "the player's ship stays";
    EXPECT_EQ(m_save.list("objects/playerShips"), std::vector<std::string>{"levelShip_laserBoss"});
    EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship.added")) << "the level runs on the saved ship";
}

TEST_F(PlayerShipTest, AMissingDefaultShipIsReportedAndNothingIsMade) {
    LogCapture log("error");
    Env& env = freshEnv();
    game(env)->preparePlayerShip("/levels/spLevels/production/nowhere/", "laserBoss");
    EXPECT_TRUE(log.saw("no default ship"));
    EXPECT_FALSE(m_save.exists(kSavedShipFolder));
}

TEST_F(PlayerShipTest, KeysThatCouldLeaveTheSaveFolderAreRefused) {
    LogCapture log("error");
    Env& env = freshEnv();
    for (const char* key : {"../../evil", "a/b", "", "x y"}) {
        EXPECT_EQ(game(env)->preparePlayerShip(kProduction, key), "") << key;
    }
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_FALSE(m_save.exists("objects/playerShips"));
    EXPECT_FALSE(m_save.exists("evil"));
}

namespace {

// Marks the level at its index started when it starts, as the level logic does.
class CoStartMarker : public ComponentT<CoStartMarker> {
public:
    static constexpr const char* className = "CoStartMarker";
    struct MyDef : ComponentDefT<CoStartMarker> {
        MyDef() { property("index", &CoStartMarker::m_index); }
    };
    void start(int) override {
        if (CoLevelInfo* level = levelInfoAt(*getOwner()->getEnv(), m_index)) level->markLevelStarted();
        g_attractAtStart.push_back(findCoGame(*getOwner()->getEnv())->m_attract);
    }
    int m_index = 0;
    static std::vector<bool> g_attractAtStart;
};
std::vector<bool> CoStartMarker::g_attractAtStart;

}  // namespace

class AttractTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        CoStartMarker::MyDef::instance();
        std::string infos;
        const char* names[] = {"Laser Boss", "Mirv Man", "Big Fish", "Ice Gun"};
        const char* dirs[] = {"01_laserBoss", "02_mirvMan", "03_bigFish", "04_iceGun"};
        for (int i = 0; i < 4; ++i) {
            infos += levelInfoGo("1-" + std::to_string(i + 1), displayName(names[i]));
            // Each battle's level marks its level started as a level logic does at its start.
            m_tree.write(std::string("levels/spLevels/production/") + dirs[i] + "/level/objects.xml",
                         "<gos><go name=\"marker\"><startMarker><index>" + std::to_string(i) +
                             "</index></startMarker></go></gos>");
        }
        writeLevelInfos(infos);
        m_tree.write("levels/startScreen/objects.xml", "<gos/>");
        for (const char* key : {"laserBoss", "mirvMan", "bigFish", "iceGun"}) {
            m_tree.write(std::string("templs/attractShips/levelShip_") + key + "/objects.xml", kShip);
        }
    }
    static CoGame* current() { return findCoGame(*g_currentEnv); }
};

TEST_F(AttractTest, TheFourBattlesRunInOrderThenTheStartScreen) {
    CoStartMarker::g_attractAtStart.clear();
    createLevelEnv("/levels/startScreen", {}, {});
    current()->nextAttractShip();
    const char* expected[] = {"01_laserBoss", "02_mirvMan", "03_bigFish", "04_iceGun"};
    const char* keys[] = {"laserBoss", "mirvMan", "bigFish", "iceGun"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(current()->m_nextLevel, std::string("/levels/spLevels/production/") + expected[i] + "/level");
        EXPECT_EQ(current()->m_levelArgs.at("/playerShip"), std::string("/templs/attractShips/levelShip_") + keys[i]);
        gameFrame();
        EXPECT_TRUE(current()->m_attract);
        EXPECT_EQ(current()->m_attractIndex, i + 1);
        current()->nextAttractShip();  // the battle ended
    }
    EXPECT_EQ(current()->m_nextLevel, "/levels/startScreen");
    gameFrame();
    EXPECT_FALSE(current()->m_attract);
    EXPECT_EQ(current()->m_attractIndex, 0);

    EXPECT_EQ(CoStartMarker::g_attractAtStart, std::vector<bool>(4, true))
        << "every battle's objects start already knowing they play in attract mode";
    EXPECT_TRUE(findPlayerData(*g_currentEnv)->m_startedLevels.empty()) << "no attract battle marks a level started";
}

TEST_F(AttractTest, WithoutALevelOfTheKeyThePendingLevelIsBare) {
    writeLevelInfos(levelInfoGo("1-1", displayName("Other")));
    createLevelEnv("/levels/startScreen", {}, {});
    current()->nextAttractShip();
    EXPECT_EQ(current()->m_nextLevel, "/level");
}

TEST_F(AttractTest, APlainRequestAfterAnAttractOneIsNotAnAttractBattle) {
    createLevelEnv("/levels/startScreen", {}, {});
    current()->nextAttractShip();
    current()->showStartScreen();
    gameFrame();
    EXPECT_FALSE(current()->m_attract);
}
