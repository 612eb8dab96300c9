/*
 * Checks how the player's progress is read, refused, saved and carried from level to level. A test
 * may first put a progress file in the save folder; asking a fresh world for its player data then
 * reads that file, or starts from the default template when there is none or it is refused.
 * Changes to the component reach the disk through savePlayerData, and a further freshEnv shows
 * what the next level would find. A refused file is moved aside with a line on the "error"
 * channel, so a LogCapture must exist before the player data is asked for.
 */
#include "LogCapture.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/ProgressFile.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace {

// The "playerData" element of the saved file, or null.
const TiXmlElement* savedElement(TiXmlDocument& doc, const std::string& text) {
    // The element returned belongs to doc, so the caller's document has to live as long as the
    // element is used. Each step allows for the one before having found nothing.
    doc.Parse(text.c_str());
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* go = root ? root->FirstChildElement("go") : nullptr;
    return go ? go->FirstChildElement("playerData") : nullptr;
}

// Gives the names in document order, repeats included and without text or comments, so that one
// comparison checks both which properties are saved and their order.
std::vector<std::string> childNames(const TiXmlElement& e) {
    std::vector<std::string> out;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) out.push_back(c->ValueStr());
    return out;
}

}  // namespace

TEST_F(CampaignTest, TheFirstRunMakesAndSavesThePlayerDataFromTheDefaultTemplate) {
    Env& env = freshEnv();
    // Making the world writes no progress file; the first request for the player data does.
    ASSERT_FALSE(m_save.exists("objects/playerData/objects.xml"));
    GameObject* object = getPlayerData(env);
    ASSERT_TRUE(object);
    EXPECT_EQ(getPlayerData(env), object) << "one object per world";

    TiXmlDocument doc;
    const TiXmlElement* element = savedElement(doc, savedPlayerData());
    ASSERT_TRUE(element) << savedPlayerData();
    const TiXmlElement* go = element->Parent()->ToElement();
    EXPECT_STREQ(go->Attribute("templs"), "/templs/playerData/playerData");
    EXPECT_STREQ(go->Attribute("name"), "playerData");
    // Empty lists and maps are written as elements too. The whole list is compared, so a new saved
    // property has to be added here and in the later test that compares the same names.
    EXPECT_EQ(childNames(*element), (std::vector<std::string>{"startedLevels", "beatLevels", "usedMaterial", "usedGun",
                                                              "lastShipName", "lastLevel", "lastMaxLevel"}));
    EXPECT_STREQ(element->FirstChildElement("lastLevel")->GetText(), "0");
    EXPECT_FALSE(element->FirstChildElement("startedLevels")->FirstChildElement());
}

TEST_F(CampaignTest, PlayerDataRoundTripsThroughItsFile) {
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    // The empty entry has to come back as an entry, not vanish. In the map below, zeta has a run
    // though it is neither started nor beaten, and it is kept all the same.
    data->m_startedLevels = {"laserBoss", "mirvMan", ""};
    data->m_beatLevels = {"laserBoss"};
    data->m_usedMaterial = {{"zeta", 5}, {"laserBoss", 120}};
    data->m_usedGun = {{"laserBoss", 2}};
    data->m_lastShipName = "levelShip_laserBoss";
    data->m_lastLevel = 3;
    data->m_lastMaxLevel = 4;
    ASSERT_TRUE(data->savePlayerData());

    Env& next = freshEnv();
    CoPlayerData* read = findPlayerData(next);
    // A different component, so the equal values below have come through the file and not from the
    // first world's object.
    ASSERT_NE(read, data);
    EXPECT_EQ(read->m_startedLevels, data->m_startedLevels);
    EXPECT_EQ(read->m_beatLevels, data->m_beatLevels);
    EXPECT_EQ(read->m_usedMaterial, data->m_usedMaterial);
    EXPECT_EQ(read->m_usedGun, data->m_usedGun);
    EXPECT_EQ(read->m_lastShipName, "levelShip_laserBoss");
    EXPECT_EQ(read->m_lastLevel, 3);
    EXPECT_EQ(read->m_lastMaxLevel, 4);
    // mirvMan was started but has no entry in the map; kNoRun is the answer for that, and a caller
    // has to tell it from a real count.
    EXPECT_EQ(read->usedGunOf("mirvMan"), CoPlayerData::kNoRun);
    EXPECT_TRUE(read->isLevelStarted("mirvMan"));
    EXPECT_FALSE(read->isLevelBeaten("mirvMan"));
}

TEST_F(CampaignTest, MapEntriesReadFirstKeyFirstAndWriteInKeyOrder) {
    // Four cases in one map: zeta stands before alpha, alpha comes twice, " -7x" has a number only
    // at its start, and one entry has no key. The first alpha wins, so -7 is kept and 9 dropped,
    // and the entry without a key is held under the empty key.
    m_save.write(
        "objects/playerData/objects.xml",
        "<gos><go templs=\"/templs/playerData/playerData\" name=\"playerData\"><playerData>"
        "<usedMaterial><entry><key>zeta</key><val>1</val></entry><entry><key>alpha</key><val> -7x</val></entry>"
        "<entry><key>alpha</key><val>9</val></entry><entry><val>4</val></entry></usedMaterial>"
        "<lastLevel>-5</lastLevel>"
        "</playerData></go></gos>");
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    EXPECT_EQ(data->m_usedMaterial, (LevelNumberMap{{"", 4}, {"alpha", -7}, {"zeta", 1}}));
    EXPECT_EQ(data->m_lastLevel, 0) << "a negative index is never kept";
    data->savePlayerData();
    const std::string saved = savedPlayerData();
    EXPECT_LT(saved.find("<key>alpha</key>"), saved.find("<key>zeta</key>"));
    // The second alpha was dropped on reading, so the save removes it from the file as well.
    EXPECT_EQ(saved.find("<val>9</val>"), std::string::npos);
}

// A value of the progress file that is no whole number is read as the game
// always read it, and reported on "error" with the file, the line and the
// value read, once while the file stays as it is, though every level reads
// the file again.
TEST_F(CampaignTest, ABadNumberInTheProgressIsReportedOnceAndReadAsBefore) {
    const std::string body =
        "<gos><go templs=\"/templs/playerData/playerData\" name=\"playerData\"><playerData>\n"
        "<usedMaterial>\n"
        "<entry><key>1-1</key><val>abc</val></entry>\n"
        "<entry><key>1-2</key><val>120</val></entry>\n"
        "<entry><key>1-3</key>\n"
        "<val>35 crates</val></entry>\n"
        "</usedMaterial>\n"
        "<usedGun><entry><key>1-1</key><val></val></entry><entry><key>1-2</key><val> 2 </val></entry></usedGun>\n"
        "<lastMaxLevel>abc</lastMaxLevel>\n"
        "</playerData></go></gos>";
    // The rows stand in the order of the file, since the expected reports are built from them and
    // compared as one list. White space around a number is accepted, so " 2 " gives no report,
    // while an empty val is reported and read as 0.
    const struct {
        const char* map;
        const char* level;
        int value;
        int line;  // 0: nothing to report
        const char* report;
    } cases[] = {
        {"usedMaterial", "1-1", 0, 3,
         "Bad value \"abc\" of level 1-1 in usedMaterial: expected a whole number; read as 0"},
        {"usedMaterial", "1-2", 120, 0, ""},
        {"usedMaterial", "1-3", 35, 6,
         "Bad value \"35 crates\" of level 1-3 in usedMaterial: expected a whole number; read as 35"},
        {"usedGun", "1-1", 0, 8, "Bad value \"\" of level 1-1 in usedGun: expected a whole number; read as 0"},
        {"usedGun", "1-2", 2, 0, ""},
    };
    const std::string file = "/objects/save/playerData/objects.xml:";
    // The second pass adds a newline at the very end, which changes the file but no value and no
    // line number. The same reports must then come once more, so what was already reported may not
    // be remembered by path alone.
    for (const char* trailer : {"", "\n"}) {
        SCOPED_TRACE(*trailer ? "the file changed" : "the first file");
        m_save.write("objects/playerData/objects.xml", body + trailer);
        LogCapture log;
        // Every level reads the file again.
        for (int level = 0; level < 3; ++level) {
            CoPlayerData* data = findPlayerData(freshEnv());
            ASSERT_TRUE(data);
            for (const auto& k : cases) {
                const LevelNumberMap& map = std::string(k.map) == "usedGun" ? data->m_usedGun : data->m_usedMaterial;
                // A missing key would make at throw, so this also checks that a bad value keeps
                // its entry in the map.
                EXPECT_EQ(map.at(k.level), k.value) << k.map << " " << k.level;
            }
        }
        std::vector<std::string> expected;
        for (const auto& k : cases) {
            if (k.line) expected.push_back(file + std::to_string(k.line) + ": " + k.report);
        }
        // lastMaxLevel is a plain property and not a map entry, so its report names the property
        // and speaks of a fallback. It comes last because it stands on the last line with a bad
        // value.
        expected.push_back(file +
                           "9: Bad value \"abc\" for property lastMaxLevel of playerData: expected a whole "
                           "number; read as its fallback");
        EXPECT_EQ(log.lines("error"), expected) << "each bad value once, while the file is unchanged";
        // This capture takes every channel. The tlog lines are taken off first, and what is left
        // must be the error lines alone.
        EXPECT_EQ(log.lines("error").size(), log.lines().size() - log.lines("tlog").size()) << "on no other channel";
    }
}

// A whole number past int's range has no leading number an int can hold: it
// reads as a missing value, 0, and is reported as read so; it was once cut to
// its low 32 bits (-99999999999 read as -1215752191).
TEST_F(CampaignTest, AWholeNumberPastIntsRangeInTheProgressReadsAsAMissingValue) {
    // The value and the report are separate questions: 12abc reads as 12 and is still reported.
    // Both ends of int pass in silence, and one step beyond either reads as 0. 4294967297 is 2^32
    // + 1, so a number cut to its low 32 bits would show here as 1.
    const struct {
        const char* text;
        int value;
        bool reported;
    } cases[] = {
        {"7", 7, false},
        {"-3", -3, false},
        {"2147483647", INT_MAX, false},
        {"-2147483648", INT_MIN, false},
        {"2147483648", 0, true},
        {"-2147483649", 0, true},
        {"4294967297", 0, true},
        {"99999999999", 0, true},
        {"-99999999999", 0, true},
        {"99999999999999999999999", 0, true},
        {"12abc", 12, true},
        {"abc", 0, true},
    };
    std::string entries;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // One entry to a line, with the row's index in its key, lets the loop below work out both
        // the key and the line number from i.
        entries += "<entry><key>L" + std::to_string(i) + "</key><val>" + cases[i].text + "</val></entry>\n";
    }
    m_save.write("objects/playerData/objects.xml",
                 "<gos><go templs=\"/templs/playerData/playerData\" name=\"playerData\"><playerData>\n<usedGun>\n" +
                     entries + "</usedGun></playerData></go></gos>");
    LogCapture log("error");
    CoPlayerData* data = findPlayerData(freshEnv());
    ASSERT_TRUE(data);
    size_t reports = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string key = "L" + std::to_string(i);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(data->usedGunOf(key), c.value);
        const std::string report = "/objects/save/playerData/objects.xml:" + std::to_string(i + 3) + ": Bad value \"" +
                                   c.text + "\" of level " + key + " in usedGun: expected a whole number; read as " +
                                   std::to_string(c.value);
        EXPECT_EQ(log.saw(report), c.reported) << report;
        reports += c.reported;
    }
    // Eight rows expect a report. Comparing the total catches an error line that none of the texts
    // above would match, such as one about a good value in other words.
    EXPECT_EQ(log.lines("error").size(), reports);
}

TEST_F(CampaignTest, AnUnreadableProgressFileIsKeptAsideAndPlayStartsFresh) {
    // The text breaks off inside an entry. The file is refused as a whole instead of being read as
    // far as it goes, so the laserBoss in it does not count as a win.
    const std::string broken = "<gos><go name=\"playerData\"><playerData><beatLevels><entry>laserBoss";
    m_save.write("objects/playerData/objects.xml", broken);
    LogCapture log("error");
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->m_beatLevels.empty());
    EXPECT_TRUE(log.saw("objects.xml.unreadable")) << "the log says where the old file went";
    EXPECT_EQ(m_save.read("objects/playerData/objects.xml.unreadable"), broken) << "kept, not overwritten";
    // The fresh start is saved under the usual name at once, so the next world finds a file it can
    // read.
    EXPECT_NE(savedPlayerData().find("<lastLevel>0</lastLevel>"), std::string::npos);

    // A second broken file does not overwrite the first one set aside.
    m_save.write("objects/playerData/objects.xml", "<gos");
    // The result is not needed; asking for the player data is what reads the file and moves it
    // aside.
    findPlayerData(freshEnv());
    EXPECT_EQ(m_save.read("objects/playerData/objects.xml.unreadable"), broken);
    EXPECT_EQ(m_save.read("objects/playerData/objects.xml.unreadable-2"), "<gos");
}

TEST_F(CampaignTest, AnUnreadableProgressFileThatCannotBeMovedAsideIsReportedAndPlayStartsFresh) {
    const std::string broken = "<gos><go name=\"playerData\"><playerData><beatLevels><entry>laserBoss";
    m_save.write("objects/playerData/objects.xml", broken);
    // Renames are refused once the broken file is in place and before a world reads it, so it is
    // the move aside that fails. The log line has to carry the system's text for EACCES.
    refuseRenamesInSave();
    LogCapture log;
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    ASSERT_TRUE(data) << "play starts fresh";
    EXPECT_TRUE(data->m_beatLevels.empty());
    EXPECT_TRUE(log.lines("engError").empty()) << "the game goes on";
    // Stops the test before the indexing below when there is no line. The number of lines is left
    // open, and only the first is looked at.
    ASSERT_FALSE(log.lines("error").empty());
    EXPECT_NE(log.lines("error")[0].find("could not be moved aside"), std::string::npos) << log.lines("error")[0];
    EXPECT_NE(log.lines("error")[0].find(std::strerror(EACCES)), std::string::npos) << "the cause";
}

TEST_F(CampaignTest, UnlocksJoinTheNewPiecesUpToTheRunningLevel) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A") + "<newPieces>cannon wood</newPieces>") +
                    levelInfoGo("1-2", displayName("B") + "<newPieces>balloon</newPieces><maxMaterial>450</maxMaterial>"
                                                          "<maxGuns>3</maxGuns>") +
                    levelInfoGo("1-3", displayName("C") + "<newPieces>mortar</newPieces>"));
    // The player data looks to a CoLevelLogic for the running level. A template that holds one is
    // enough here, so no level has to be opened.
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    Env& env = freshEnv();
    GameObject* logic = env.findGo("/templs/logic/logic");
    ASSERT_TRUE(logic);
    // Has to be set before the first isUnlocked, which works out the unlocked pieces and keeps
    // them.
    logic->co<CoLevelLogic>()->m_level = levelInfoList(env)[1];
    CoPlayerData* data = findPlayerData(env);
    EXPECT_TRUE(data->isUnlocked("balloon"));
    // The pieces of the levels up to the running one, in list order: two from 1-1 and one from
    // 1-2. The mortar of 1-3 comes after it and stays locked.
    EXPECT_EQ(data->m_unlockedPieces, (std::vector<std::string>{"cannon", "wood", "balloon"}));
    EXPECT_FALSE(data->isUnlocked("mortar"));
    // Unlike the pieces, the limits are not gathered over the levels; both numbers are those of
    // the running level 1-2.
    EXPECT_EQ(data->levelMaxMaterial(), 450);
    EXPECT_EQ(data->levelMaxGuns(), 3);
}

TEST_F(CampaignTest, WithoutARunningLevelNothingIsUnlockedForTheWholeWorld) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A") + "<newPieces>cannon</newPieces>"));
    m_tree.write("templs/logic/objects.xml", "<gos><go name=\"logic\"><levelLogic/></go></gos>");
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    // This first question, asked with no running level, settles the answer for the object. Setting
    // the level afterwards changes nothing, so code that sets it must do so before anything asks
    // about a piece.
    EXPECT_FALSE(data->isUnlocked("cannon"));
    env.findGo("/templs/logic/logic")->co<CoLevelLogic>()->m_level = levelInfoList(env)[0];
    EXPECT_FALSE(data->isUnlocked("cannon")) << "computed once per object";
}

TEST_F(CampaignTest, AMissingDefaultTemplateIsReportedAndGivesNoPlayerData) {
    // Replaces the default template's file with one that holds no template. With no progress file
    // either, there is nothing to make the player data from, so callers of getPlayerData must be
    // ready for null.
    m_tree.write("templs/playerData/objects.xml", "<gos/>");
    LogCapture log("error");
    Env& env = freshEnv();
    EXPECT_EQ(getPlayerData(env), nullptr);
    EXPECT_TRUE(log.saw(kDefaultPlayerDataTempl));
    EXPECT_FALSE(m_save.exists("objects/playerData/objects.xml"));
}

TEST_F(CampaignTest, AFailedSaveIsReportedOnceUntilASaveSucceedsAndPlayGoesOn) {
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    ASSERT_TRUE(data);
    // A folder where the file must go: what root cannot write through either.
    const std::string file = "objects/playerData/objects.xml";
    // The file from the first run has to go before a folder can take its name. The file inside the
    // folder shows later whether a save cleared the place to make room for itself.
    std::filesystem::remove(m_save.at(file));
    m_save.write(file + "/keep", "mine");
    LogCapture log;

    // The error lines are counted through the whole test: one after two failures in a row, still
    // one after the save that succeeds, and two after the next failure. A success is what makes
    // the next failure worth a line again.
    data->m_beatLevels = {"laserBoss"};
    EXPECT_FALSE(data->savePlayerData());
    data->m_beatLevels.push_back("mirvMan");
    EXPECT_FALSE(data->savePlayerData());
    ASSERT_EQ(log.lines("error").size(), 1u) << "one line for a file that keeps failing";
    const std::string line = log.lines("error")[0];
    EXPECT_NE(line.find("playerData/objects.xml"), std::string::npos) << line;
    EXPECT_NE(line.find(std::strerror(EISDIR)), std::string::npos) << "the cause: " << line;
    EXPECT_EQ(m_save.read(file + "/keep"), "mine") << "what stands there is left alone";

    std::filesystem::remove_all(m_save.at(file));
    EXPECT_TRUE(data->savePlayerData()) << "the next save tries again";
    // mirvMan was added before the second failed save, so a failure must not undo changes in
    // memory.
    EXPECT_NE(savedPlayerData().find("mirvMan"), std::string::npos) << "the change held in memory is written";
    EXPECT_EQ(log.lines("error").size(), 1u);

    std::filesystem::remove(m_save.at(file));
    m_save.write(file + "/keep", "mine");
    EXPECT_FALSE(data->savePlayerData());
    EXPECT_EQ(log.lines("error").size(), 2u) << "a failure after a success is reported again";
    EXPECT_TRUE(log.lines("engError").empty()) << "a failed save never asks to end the game";
}

// A win recorded while no file can be put in place (a full disk) stays the
// run's progress: the next level starts from it, not from the older file,
// and it reaches the disk at the first save after the disk takes files again,
// at the next level's start or at the next change.
TEST_F(CampaignTest, AWinWhoseSaveFailedStaysTheProgressAndLandsOnceTheDiskTakesItAgain) {
    // The display name 1-1 is also its own key, which is why the file is searched for that text.
    // The run of 100 material and 2 guns below is within both gold thresholds, which gives the
    // tier 2 checked in the next world.
    writeLevelInfos(levelInfoGo("1-1", displayName("1-1") + "<goldMaterial>500</goldMaterial><goldGun>5</goldGun>"));
    // Parses the file anew on each call and returns copies, because the elements end with the
    // document. A file without the list gives an empty result, which then fails the comparison.
    const auto savedWins = [this] {
        TiXmlDocument doc;
        const TiXmlElement* element = savedElement(doc, savedPlayerData());
        const TiXmlElement* wins = element ? element->FirstChildElement("beatLevels") : nullptr;
        std::vector<std::string> out;
        for (const TiXmlElement* e = wins ? wins->FirstChildElement("entry") : nullptr; e;
             e = e->NextSiblingElement("entry")) {
            out.push_back(e->GetText() ? e->GetText() : "");
        }
        return out;
    };
    const std::vector<std::string> won = {"1-1"};
    // The held win can reach the disk in two ways: when the next world reads its progress on a
    // disk that is free again, or, when that world was made on the full disk, at its next save.
    for (const bool freedBeforeNextLevel : {true, false}) {
        SCOPED_TRACE(freedBeforeNextLevel ? "the disk freed before the next level" : "freed during the next level");
        // Clears the win the first pass left in the file, which would otherwise make the level
        // beaten from the start of the second.
        std::filesystem::remove_all(m_save.at("objects/playerData"));
        freeSave();
        Env& winning = freshEnv();
        // Asking for the player data also saves the default progress, so there is an older file on
        // disk before the disk is filled. The text kept in "before" is that file without the win.
        ASSERT_TRUE(findPlayerData(winning));
        const std::string before = savedPlayerData();
        fillSave();
        LogCapture log("error");
        info(winning, 0)->recordLevelWon(100, 2);
        ASSERT_TRUE(log.saw("the next save tries again"));
        ASSERT_EQ(savedPlayerData(), before) << "the file keeps what it held";

        if (freedBeforeNextLevel) freeSave();
        // Made while the file may still lack the win. Its progress has to come from what the
        // failed save left in memory, so reading the file alone would lose the level and its run.
        Env& next = freshEnv();
        CoLevelInfo* level = info(next, 0);
        EXPECT_TRUE(level->m_beaten) << "the next level starts from the win, not from the older file";
        EXPECT_EQ(level->m_tier, 2) << "with its run";
        if (!freedBeforeNextLevel) {
            EXPECT_EQ(savedPlayerData(), before) << "the disk still takes nothing";
            freeSave();
            CoPlayerData* data = findPlayerData(next);
            data->setLastLevel(0);  // Go on the level select
            EXPECT_TRUE(data->savePlayerData());
        }
        EXPECT_EQ(savedWins(), won) << savedPlayerData();
        EXPECT_NE(savedPlayerData().find("<key>1-1</key>"), std::string::npos) << "the run is saved with the win";
        EXPECT_TRUE(info(freshEnv(), 0)->m_beaten) << "a later level reads the win from the file";
        EXPECT_EQ(savedWins(), won);
    }
}

// The game reads from the progress file only what it writes there: the
// player data's saved properties on one template "playerData", deriving from
// the default progress or from nothing. Anything else makes the file not the
// game's, however harmless it looks.
TEST_F(CampaignTest, ProgressHoldingWhatTheGameDoesNotWriteIsKeptAsideAndPlayStartsFresh) {
    // A template of the tree that a made object could come from.
    m_tree.write("templs/arsenal/objects.xml", "<gos><go name=\"rocket\"><placement/></go></gos>");
    // head and tail leave only the value of templs open. The rest is progress the game would
    // accept, so those cases are refused for the template they name.
    const std::string head = "<gos><go name=\"playerData\" templs=\"";
    const std::string tail = "\"><playerData><beatLevels><entry>laserBoss</entry></beatLevels></playerData></go></gos>";
    const std::string written =
        "<gos><go name=\"playerData\" templs=\"/templs/playerData/playerData\"><playerData>"
        "<beatLevels><entry>laserBoss</entry></beatLevels>";
    // The cases cut this text by position: 13 characters are the closing tag of playerData, so
    // what is put in there lands inside the go, and 18 characters close the go as well, so it
    // lands beside it. A change to this string moves both cuts.
    const std::string writtenEnd = "</playerData></go></gos>";
    // what labels the case in a failure, text is the whole file, and reason is a piece of the log
    // line that shows the file was refused for the right cause and not for some other.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a missing template", head + "/templs/playerData/nope" + tail, "line 1"},
        {"a missing directory", head + "/templs/nope/nope" + tail, "line 1"},
        {"\"..\" above the root", head + "../../../templs/playerData/playerData" + tail, "line 1"},
        {"another template of the tree", head + "/templs/arsenal/rocket" + tail, "line 1"},
        {"the default and another template", head + "/templs/playerData/playerData /templs/arsenal/rocket" + tail,
         "line 1"},
        {"a made object",
         written + writtenEnd.substr(0, 13) + "<go name=\"rk\" templs=\"/templs/arsenal/rocket\"/>" +
             writtenEnd.substr(13),
         "nested"},
        {"a nested template naming a missing one",
         "<gos><go name=\"playerData\" templs=\"/templs/playerData/playerData\"><playerData/>"
         "<go name=\"extra\" templs=\"/templs/nope/nope\"/></go></gos>",
         "line 1"},
        {"another component", written + writtenEnd.substr(0, 13) + "<placement/>" + writtenEnd.substr(13),
         "<placement> is not written"},
        {"another property", written + "<bogus>1</bogus>" + writtenEnd, "<bogus> of <playerData>"},
        {"a property twice", written + "<beatLevels/>" + writtenEnd, "twice"},
        {"another template beside it", written + writtenEnd.substr(0, 18) + "<go name=\"rk\"/>" + "</gos>", "line 1"},
        {"another name", "<gos><go name=\"other\"><playerData/></go></gos>", "line 1"},
        {"another attribute", "<gos><go name=\"playerData\" isActive=\"false\"><playerData/></go></gos>", "line 1"},
        {"an attribute of the root", "<gos note=\"x\"><go name=\"playerData\"><playerData/></go></gos>", "<gos> holds"},
        {"the progress twice", written + writtenEnd.substr(0, 18) + "<go name=\"playerData\"/></gos>", "line 1"},
        {"an element beside the template", "<gos><junk/><go name=\"playerData\"><playerData/></go></gos>", "<junk>"},
        {"no root element", "<!-- nothing but a comment -->", "no root element"},
        {"another root element", "<hello><go name=\"other\"/></hello>", "<hello>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the copy the case before set aside. Otherwise the next one would get a
        // numbered name, and the check of the kept file would read the old text.
        std::filesystem::remove_all(m_save.at("objects/playerData"));
        m_save.write("objects/playerData/objects.xml", c.text);
        LogCapture log;
        CoPlayerData* data = findPlayerData(freshEnv());
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->m_beatLevels.empty());
        // Exactly one line, also for the cases that name a missing template or directory: the
        // refusal must come without a further error about looking them up.
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find("objects.xml.unreadable"), std::string::npos) << log.lines("error")[0];
        EXPECT_NE(log.lines("error")[0].find(c.reason), std::string::npos) << log.lines("error")[0];
        // The message is put together only when the check fails, so there is a line to index by
        // then.
        EXPECT_TRUE(log.lines("engError").empty()) << log.lines("engError")[0];
        EXPECT_EQ(m_save.read("objects/playerData/objects.xml.unreadable"), c.text) << "kept as it was";
        EXPECT_NE(savedPlayerData().find("<lastLevel>0</lastLevel>"), std::string::npos) << "a fresh start is saved";
    }
}

// What the file holds beside the progress the game reads from it (a
// declaration, comments, text between the elements) never reaches the
// template the player data is made from: that is written from the record,
// so the next save writes the record alone.
TEST_F(CampaignTest, TheProgressIsMadeFromItsRecordAndSavedAsTheGameWritesIt) {
    // None of these extras makes the file refused, unlike the foreign elements and attributes in
    // the test before: the win and the last level are read from between them.
    m_save.write("objects/playerData/objects.xml",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE gos>\n<gos><!-- a note -->\n"
                 "<go name=\"playerData\">stray text<playerData><beatLevels><entry>laserBoss</entry>"
                 "<!-- inside --></beatLevels>more text<lastLevel>2</lastLevel></playerData></go></gos>");
    CoPlayerData* data = findPlayerData(freshEnv());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->m_beatLevels, std::vector<std::string>{"laserBoss"});
    EXPECT_EQ(data->m_lastLevel, 2);
    ASSERT_TRUE(data->savePlayerData());
    const std::string saved = savedPlayerData();
    for (const char* foreign : {"note", "inside", "stray", "more text", "DOCTYPE"})
        EXPECT_EQ(saved.find(foreign), std::string::npos) << foreign << " in " << saved;
    TiXmlDocument doc;
    const TiXmlElement* element = savedElement(doc, saved);
    ASSERT_TRUE(element) << saved;
    // The file read above named no template to derive from, yet the saved one names the default.
    EXPECT_STREQ(element->Parent()->ToElement()->Attribute("templs"), kDefaultPlayerDataTempl);
    // Only two properties stood in the file. The save writes all seven, with the others at the
    // values they have in memory.
    EXPECT_EQ(childNames(*element), (std::vector<std::string>{"startedLevels", "beatLevels", "usedMaterial", "usedGun",
                                                              "lastShipName", "lastLevel", "lastMaxLevel"}));
}

// A progress file is refused unread when it holds more bytes than the
// campaign's fullest progress can take, with room: a parsed document costs
// 50 to 75 times its bytes, and a 63 MB file of empty entries, under the
// bound every player's file once had, took 4.8 GB and ended the game at each
// start. It goes aside as it is, with one line, and play starts fresh.
TEST_F(CampaignTest, AProgressFilePastItsBoundIsKeptAsideUnreadAndPlayStartsFresh) {
    const std::string head =
        "<gos><go templs=\"/templs/playerData/playerData\" name=\"playerData\"><playerData><startedLevels>";
    const std::string tail = "</startedLevels></playerData></go></gos>";
    // This test writes no level infos, so the bound for an empty list of keys is the one that
    // applies to its worlds. Adding levels here would raise the bound and make the second case
    // fit.
    const int64_t bound = progressFileBound({});
    const struct {
        const char* what;
        int64_t bytes;
    } cases[] = {
        {"dense elements just under the bound every player's file had", fs::kMaxPlayerFileBytes - 1},
        {"one byte past the progress's bound", bound + 1},
    };
    const std::string file = "objects/playerData/objects.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_save.at("objects/playerData"));
        // The elements are ones the game itself writes, and the log line checked below must give
        // the size as the cause of the refusal.
        m_save.writeDense(file, head, "<entry/>", tail, c.bytes);
        LogCapture log;
        CoPlayerData* data = findPlayerData(freshEnv());
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->m_startedLevels.empty());
        ASSERT_EQ(log.lines("error").size(), 1u);
        // The line has to name both the size found and the bound, so the player can see how far
        // over the file is.
        const std::string why = "cannot be used (it holds " + std::to_string(c.bytes) + " bytes, more than the " +
                                std::to_string(bound) + " the game writes there); kept as ";
        EXPECT_NE(log.lines("error")[0].find(why), std::string::npos) << log.lines("error")[0];
        EXPECT_EQ(std::filesystem::file_size(m_save.at(file + ".unreadable")), uint64_t(c.bytes)) << "kept as it was";
        EXPECT_NE(savedPlayerData().find("<lastLevel>0</lastLevel>"), std::string::npos) << "a fresh start is saved";
    }
}

// The bound takes the fullest progress the game writes for its campaign
// (every level started, beaten and run, the numbers at their longest) a few
// times over: a campaign of many levels, whose fullest progress alone is
// past the room any campaign gets, keeps it, and a file up to the bound is read.
TEST_F(CampaignTest, TheFullestProgressOfTheCampaignIsReadWithRoom) {
    std::string levels;
    std::vector<std::string> keys;
    for (int i = 1; i <= 200; ++i) {
        const std::string name = "2-" + std::to_string(i);
        levels += levelInfoGo(name, displayName("Level " + name + " Of The Long Campaign Of Many Levels"));
        // Has to be what the game makes of the display name above: no spaces, the first letter
        // lowered. If the two drift apart, the bound worked out below from these keys is no longer
        // the one the game applies.
        keys.push_back("level" + name + "OfTheLongCampaignOfManyLevels");
    }
    writeLevelInfos(levels);
    CoPlayerData* data = findPlayerData(freshEnv());
    ASSERT_TRUE(data);
    for (const std::string& key : keys) {
        data->m_startedLevels.push_back(key);
        data->m_beatLevels.push_back(key);
        // INT_MIN takes 11 characters, as many as any int can, so both maps are as long as they
        // can get for these keys.
        data->m_usedMaterial[key] = INT_MIN;
        data->m_usedGun[key] = INT_MIN;
    }
    data->m_lastShipName = "levelShip_" + keys.back();
    // The last index in a list of 200 levels.
    data->m_lastLevel = data->m_lastMaxLevel = 199;
    ASSERT_TRUE(data->savePlayerData());
    const std::string saved = savedPlayerData();
    // Guards the test itself: 65536 bytes must be passed by the progress alone, or the keys would
    // not be what makes the bound large enough.
    ASSERT_GT(saved.size(), size_t(64) << 10) << "past the room every campaign gets";
    const int64_t bound = progressFileBound(keys);
    EXPECT_GE(bound, 4 * int64_t(saved.size())) << "room for the file's spacing and comments";
    // The same progress with a comment that brings the file to its bound.
    const std::string comment = "<!--" + std::string(size_t(bound - int64_t(saved.size())) - 7, ' ') + "-->";
    // Five characters is the length of the opening gos tag, so the comment goes inside the root
    // element and the progress behind it stays as it was saved.
    m_save.write("objects/playerData/objects.xml", saved.substr(0, 5) + comment + saved.substr(5));
    ASSERT_EQ(std::filesystem::file_size(m_save.at("objects/playerData/objects.xml")), uint64_t(bound));
    LogCapture log("error");
    CoPlayerData* read = findPlayerData(freshEnv());
    ASSERT_TRUE(read);
    // A file of exactly the bound is read without a word. The test before refuses one byte more,
    // so the two together fix the edge.
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    EXPECT_EQ(read->m_startedLevels, keys);
    EXPECT_EQ(read->m_beatLevels, keys);
    EXPECT_EQ(read->m_usedMaterial, data->m_usedMaterial);
    EXPECT_EQ(read->m_usedGun, data->m_usedGun);
    EXPECT_EQ(read->m_lastShipName, data->m_lastShipName);
    EXPECT_EQ(read->m_lastLevel, 199);
}
