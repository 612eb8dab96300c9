// What stands in the save folder where the game reads a player's file, and is
// no file the game may read (a FIFO, a socket, a device, a folder, a file past
// the bound), never holds the game: it is set aside, hidden, as it is, with
// one line, and a fresh file takes its place, so the run's saves land. What
// was set aside before is never replaced by a later set-aside.

#include "LogCapture.h"
#include "flow/campaign/CampaignTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kEntryTestShip = "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>";
const char* const kEntryTestShipFolder = "objects/playerShips/levelShip_laserBoss";
const char* const kEntryTestShipAside = "objects/playerShips/.levelShip_laserBoss.broken";
const char* const kEntryTestProduction = "/levels/spLevels/production/03_laserBoss/";
const char* const kEntryTestProgress = "objects/playerData/objects.xml";

std::filesystem::file_type entryType(const std::string& path) { return std::filesystem::symlink_status(path).type(); }

std::vector<std::string> linesWithText(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
}

}  // namespace

class SaveEntryTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/objects.xml", kEntryTestShip);
        m_tree.write("levels/spLevels/production/03_laserBoss/level/objects.xml", "<gos/>");
    }
    // The level's ship made ready, as the game does before it builds the level.
    std::string prepareShip() {
        Env& env = freshEnv();
        return env.findGo(kGameTempl)->co<CoGame>()->preparePlayerShip(kEntryTestProduction, "laserBoss");
    }
    // The save folder emptied, with the folders of `file` made.
    void emptySaveFor(const std::string& file) {
        std::filesystem::remove_all(m_save.at("objects"));
        std::filesystem::create_directories(std::filesystem::path(m_save.at(file)).parent_path());
    }
};

TEST_F(SaveEntryTest, WhatIsNoFileWhereTheProgressBelongsIsSetAsideAndTheProgressSavedAfresh) {
    FifoWatchdog watchdog(m_save.path());
    for (const SpecialEntry& entry : specialEntries()) {
        SCOPED_TRACE(entry.what);
        emptySaveFor(kEntryTestProgress);
        if (!entry.make(m_save.at(kEntryTestProgress))) continue;
        LogCapture log;
        CoPlayerData* data = findPlayerData(freshEnv());
        ASSERT_TRUE(data) << "play starts fresh";
        EXPECT_TRUE(log.lines("engError").empty());
        EXPECT_EQ(entryType(m_save.at("objects/playerData/.objects.xml.unreadable")), entry.type) << "kept as it is";
        const std::vector<std::string> told = log.lines("error");
        ASSERT_EQ(told.size(), 1u) << "one line";
        EXPECT_NE(told[0].find(std::string("(") + entry.why), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("kept as /save/objects/playerData/.objects.xml.unreadable"), std::string::npos)
            << told[0];
        EXPECT_NE(savedPlayerData().find("<playerData>"), std::string::npos) << "the fresh progress is saved";
        data->m_beatLevels = {"laserBoss"};
        EXPECT_TRUE(data->savePlayerData()) << "and so is every later change";
        EXPECT_NE(savedPlayerData().find("laserBoss"), std::string::npos);
        EXPECT_EQ(log.lines("error").size(), 1u);
    }
}

// The template tree reads every template file of a saved ship's folder: what
// is no file there, in the ship's own file's place or beside it, makes the
// folder one the game cannot use. (A folder there is a folder of templates to
// the tree, not a file; in the ship's file's place it leaves the folder
// without its ship, as PlayerShipTest has it.)
TEST_F(SaveEntryTest, WhatIsNoFileInASavedShipsFolderSetsTheShipAsideAndItIsSeededAgain) {
    FifoWatchdog watchdog(m_save.path());
    for (const std::string name : {"objects.xml", "more.xml"}) {
        for (const SpecialEntry& entry : specialEntries()) {
            if (entry.type == std::filesystem::file_type::directory) continue;
            SCOPED_TRACE(std::string(entry.what) + " as " + name);
            const std::string ship = std::string(kEntryTestShipFolder) + "/";
            emptySaveFor(ship + name);
            if (name != "objects.xml") m_save.write(ship + "objects.xml", kEntryTestShip);
            if (!entry.make(m_save.at(ship + name))) continue;
            LogCapture log;
            EXPECT_EQ(prepareShip(), "/save/playerShips/levelShip_laserBoss");
            EXPECT_TRUE(log.lines("engError").empty());
            EXPECT_EQ(m_save.read(ship + "objects.xml"), kEntryTestShip) << "seeded again";
            EXPECT_EQ(m_save.list(kEntryTestShipFolder), std::vector<std::string>{"objects.xml"});
            EXPECT_EQ(entryType(m_save.at(std::string(kEntryTestShipAside) + "/" + name)), entry.type)
                << "kept as it is";
            const std::vector<std::string> told = linesWithText(log.lines("error"), "player ship:");
            ASSERT_EQ(told.size(), 1u) << "one line";
            EXPECT_NE(told[0].find(name + ": " + entry.why), std::string::npos) << told[0];
            EXPECT_NE(told[0].find(".levelShip_laserBoss.broken"), std::string::npos) << told[0];
        }
    }
}

// A name taken by an earlier set-aside, or by what an archive or a hand left
// there, is kept as it is: the entry set aside now takes the next free name.
TEST_F(SaveEntryTest, ASetAsideNeverReplacesWhatHasItsName) {
    struct Caller {
        const char* what;
        const char* file;   // the file the game cannot use, below the save folder
        const char* aside;  // the name it goes aside to first
        const char* kept;   // below the save folder: what holds it afterwards
    } callers[] = {
        {"a ship folder without its ship", "objects/playerShips/levelShip_laserBoss/objects.xml", kEntryTestShipAside,
         "objects/playerShips/.levelShip_laserBoss.broken-2/objects.xml"},
        {"a progress file that does not parse", kEntryTestProgress, "objects/playerData/objects.xml.unreadable",
         "objects/playerData/objects.xml.unreadable-2"},
    };
    for (const Caller& caller : callers) {
        for (const TakenEntry& taken : takenEntries()) {
            SCOPED_TRACE(std::string(caller.what) + ", its name taken by " + taken.what);
            emptySaveFor(caller.aside);
            m_save.write(caller.file, "<gos");
            taken.make(m_save.at(caller.aside));
            LogCapture log;
            prepareShip();
            EXPECT_TRUE(log.lines("engError").empty());
            EXPECT_EQ(entryType(m_save.at(caller.aside)), taken.type) << "kept as it was";
            EXPECT_EQ(m_save.read(caller.kept), "<gos") << "set aside under the next name";
            EXPECT_EQ(linesWithText(log.lines("error"), "cannot be used").size(), 1u);
        }
    }
}

// What is no folder where a folder of the save tree belongs (the progress
// folder, a saved ship's folder, or one above either) would fail every save
// into it: it goes aside as it is, with one line, and a fresh folder takes
// its place.
TEST_F(SaveEntryTest, WhatIsNoFolderWhereAPlayersFolderBelongsIsSetAsideAndTheFolderMadeAfresh) {
    struct Place {
        const char* folder;  // below the save folder
        const char* aside;   // where what stood there goes
        const char* saved;   // the file saved into the fresh folder
    } places[] = {
        {"objects/playerData", "objects/.playerData.unreadable", kEntryTestProgress},
        {kEntryTestShipFolder, kEntryTestShipAside, "objects/playerShips/levelShip_laserBoss/objects.xml"},
        {"objects", ".objects.unreadable", kEntryTestProgress},
        {"objects/playerShips", "objects/.playerShips.broken", "objects/playerShips/levelShip_laserBoss/objects.xml"},
    };
    FifoWatchdog watchdog(m_save.path());
    for (const Place& place : places) {
        for (const SpecialEntry& kind : noFolderEntries()) {
            SCOPED_TRACE(std::string(kind.what) + " as " + place.folder);
            emptySaveFor(place.folder);
            std::filesystem::remove_all(m_save.at(place.aside));
            if (!kind.make(m_save.at(place.folder))) continue;
            LogCapture log;
            EXPECT_EQ(prepareShip(), "/save/playerShips/levelShip_laserBoss");
            EXPECT_TRUE(log.lines("engError").empty());
            EXPECT_EQ(entryType(m_save.at(place.aside)), kind.type) << "kept as it is";
            EXPECT_NE(m_save.read(place.saved), "") << "saved in a fresh folder";
            EXPECT_EQ(linesWithText(log.lines("error"), "cannot be used").size(), 1u);
            EXPECT_TRUE(linesWithText(log.lines("error"), "could not").empty());
        }
    }
}
