// Kills a process in the middle of saving the player data, many times at
// random points, and checks that the file on disk is always a whole version.

#include "core/Random.h"
#include "flow/campaign/CampaignTestSupport.h"

#include <tinyxml.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

const int kEntries = 2000;  // a file of some size, so that kills land inside writes

// Every save writes version k: lastLevel k and kEntries entries "v<k>".
void fillVersion(CoPlayerData& data, int k) {
    data.m_lastLevel = k;
    data.m_startedLevels.assign(kEntries, "v" + std::to_string(k));
}

// The version the file holds, or -1 (with a reason) when it is not one whole version.
int versionOf(const std::string& text, std::string& why) {
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (doc.Error()) {
        why = std::string("does not parse: ") + doc.ErrorDesc() + " (" + std::to_string(text.size()) + " bytes)";
        return -1;
    }
    const TiXmlElement* element =
        TiXmlHandle(&doc).FirstChild("gos").FirstChild("go").FirstChild("playerData").ToElement();
    const TiXmlElement* last = element ? element->FirstChildElement("lastLevel") : nullptr;
    const TiXmlElement* started = element ? element->FirstChildElement("startedLevels") : nullptr;
    if (!last || !started || !last->GetText()) {
        why = "elements missing";
        return -1;
    }
    const int k = std::atoi(last->GetText());
    int count = 0;
    for (const TiXmlElement* e = started->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry"), ++count) {
        if (!e->GetText() || std::string(e->GetText()) != "v" + std::to_string(k)) {
            why = "an entry of another version";
            return -1;
        }
    }
    if (count != kEntries) {
        why = "entries missing: " + std::to_string(count);
        return -1;
    }
    return k;
}

}  // namespace

TEST_F(CampaignTest, AKillMidSaveLeavesTheOldOrTheNewFileNeverAPartOne) {
    // A campaign whose fullest progress is as large as the file saved here,
    // so that the game reads that file back.
    std::string levels;
    for (int i = 1; i <= 60; ++i) {
        const std::string name = "1-" + std::to_string(i);
        levels += levelInfoGo(name, displayName("Level " + name + " of a long campaign of many levels"));
    }
    writeLevelInfos(levels);
    Env& env = freshEnv();
    CoPlayerData* data = findPlayerData(env);
    ASSERT_TRUE(data);
    fillVersion(*data, 0);
    ASSERT_TRUE(data->savePlayerData());

    int lastSeen = 0;
    int changes = 0;
    const int kKills = 60;
    for (int round = 0; round < kKills; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Saves one version after the other until it is killed; says when
            // the first save is done, so the kill falls among steady saves
            // rather than in the start-up of the new process.
            close(ready[0]);
            for (int k = lastSeen + 1; k < lastSeen + 100000; ++k) {
                fillVersion(*data, k);
                data->savePlayerData();
                if (k == lastSeen + 1 && write(ready[1], "r", 1) != 1) _exit(1);
            }
            _exit(0);
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        usleep(useconds_t(gameRand() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still saving when it was killed";

        std::string why;
        const int k = versionOf(savedPlayerData(), why);
        ASSERT_GE(k, lastSeen) << "round " << round << ": the file " << why;
        if (k != lastSeen) ++changes;
        lastSeen = k;
    }
    EXPECT_EQ(changes, kKills) << "each child saved at least once";

    // A kill between writing and renaming leaves its hidden temporary file:
    // evidence that kills landed inside saves. The template tree never lists them.
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_save.at("objects/playerData")))
        if (e.path().filename().string().rfind(".objects.xml.tmp", 0) == 0) ++leftovers;
    EXPECT_GT(leftovers, 0);
    Env& after = freshEnv();
    ASSERT_TRUE(findPlayerData(after));
    EXPECT_EQ(findPlayerData(after)->m_lastLevel, lastSeen);
}
