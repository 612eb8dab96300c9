// The builder's Clear and the seeding of a ship the game cannot use work
// under hidden names beside the ship's folder: a fresh folder for the copy,
// a name for the old ship. Whatever already stands at such a name (a link
// to the progress, to another level's ship, to a ship set aside earlier, or
// a player's own folder) is left as it is: nothing is written, emptied or
// removed through it, and the ship is made all the same.

#include "LogCapture.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/PlayerShipSeed.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kWorkDefaultShip = "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>";
const char* const kWorkSavedShip =
    "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"added\"/></go></gos>";
const char* const kWorkShips = "objects/playerShips";
const char* const kWorkSource = "/objects/levels/spLevels/production/03_laserBoss/playerShip/";
const char* const kWorkTarget = "/save/objects/playerShips/levelShip_laserBoss/";

// Each entry below a folder, links not followed: what it is and holds (a
// file's bytes, a link's target).
std::map<std::string, std::string> entriesBelow(const std::string& folder) {
    namespace sfs = std::filesystem;
    std::map<std::string, std::string> out;
    for (auto it = sfs::recursive_directory_iterator(folder); it != sfs::recursive_directory_iterator(); ++it) {
        const std::string name = sfs::relative(it->path(), folder).string();
        if (it->is_symlink()) {
            out[name] = "link to " + sfs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            out[name] = "file " + readDiskFile(it->path());
        } else {
            out[name] = "folder";
        }
    }
    return out;
}

// The entries of `before` that `after` lacks or holds otherwise.
std::vector<std::string> changedEntries(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, what] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != what) changed.push_back(name);
    }
    return changed;
}

// The names directly in a folder that `before` lacks.
std::vector<std::string> addedNames(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> added;
    for (const std::string& name : after)
        if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    return added;
}

}  // namespace

class ShipWorkingNameTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/objects.xml", kWorkDefaultShip);
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/extra.xml", "<gos/>");
    }
    // The save folder as a player has it: progress, a second level's ship,
    // a ship the game set aside earlier, and the level's own saved ship.
    void writeSave() {
        std::filesystem::remove_all(m_save.at("objects"));
        m_save.write("objects/playerData/objects.xml", "<gos><go name=\"playerData\"/></gos>");
        m_save.write("objects/playerData/notes.txt", "the player's notes");
        m_save.write("objects/playerShips/levelShip_other/objects.xml", "the other level's ship");
        m_save.write("objects/playerShips/.levelShip_laserBoss.broken-2/objects.xml", "set aside before");
        m_save.write("objects/playerShips/levelShip_laserBoss/objects.xml", kWorkSavedShip);
    }
};

TEST_F(ShipWorkingNameTest, WhatStandsAtAWorkingNameIsLeftAsItIsAndTheShipIsMadeAllTheSame) {
    struct Job {
        const char* what;
        std::vector<const char*> names;  // the names it works under, below the ships' folder
        std::function<bool()> run;       // the job, as the game asks for it
        const char* keptPrefix;          // the old ship is kept under a new name beginning so; "" if removed
    };
    const Job jobs[] = {
        {"Clear",
         {".levelShip_laserBoss.seeding", ".levelShip_laserBoss.replaced"},
         [] { return replacePlayerShip(kWorkSource, kWorkTarget); },
         ""},
        {"reseeding",
         {".levelShip_laserBoss.seeding", ".levelShip_laserBoss.broken"},
         [] { return reseedPlayerShip(kWorkSource, kWorkTarget, "it is broken"); },
         ".levelShip_laserBoss.broken"},
    };
    struct Standing {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Standing standings[] = {
        {"a link to the progress folder",
         [](const std::string& p) { std::filesystem::create_directory_symlink("../playerData", p); }},
        {"a link to another level's ship",
         [](const std::string& p) { std::filesystem::create_directory_symlink("levelShip_other", p); }},
        {"a link to a ship set aside earlier",
         [](const std::string& p) { std::filesystem::create_directory_symlink(".levelShip_laserBoss.broken-2", p); }},
        {"a player's folder",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             std::ofstream(p + "/mine.txt") << "the player's file";
         }},
    };
    for (const Job& job : jobs) {
        for (const char* name : job.names) {
            for (const Standing& standing : standings) {
                SCOPED_TRACE(std::string(job.what) + " with " + standing.what + " as " + name);
                writeSave();
                standing.make(m_save.at(std::string(kWorkShips) + "/" + name));
                std::map<std::string, std::string> before = entriesBelow(m_save.at("objects"));
                for (auto it = before.begin(); it != before.end();) {
                    it = it->first.rfind("playerShips/levelShip_laserBoss", 0) == 0 ? before.erase(it) : ++it;
                }
                const std::vector<std::string> namesBefore = m_save.list(kWorkShips);
                LogCapture log;
                EXPECT_TRUE(job.run());
                EXPECT_TRUE(log.lines("engError").empty());
                const std::map<std::string, std::string> after = entriesBelow(m_save.at("objects"));
                EXPECT_EQ(changedEntries(before, after), std::vector<std::string>())
                    << "nothing that stood there, nor what it leads to, changes";
                EXPECT_TRUE(std::filesystem::is_directory(
                    std::filesystem::symlink_status(m_save.at(std::string(kWorkShips) + "/levelShip_laserBoss"))))
                    << "the ship's own folder";
                EXPECT_EQ(m_save.read(std::string(kWorkShips) + "/levelShip_laserBoss/objects.xml"), kWorkDefaultShip);
                EXPECT_EQ(m_save.list(std::string(kWorkShips) + "/levelShip_laserBoss"),
                          (std::vector<std::string>{"extra.xml", "objects.xml"}));
                const std::vector<std::string> added = addedNames(namesBefore, m_save.list(kWorkShips));
                if (*job.keptPrefix) {
                    ASSERT_EQ(added.size(), 1u) << "the old ship, kept aside";
                    EXPECT_EQ(added[0].rfind(job.keptPrefix, 0), 0u) << added[0];
                    EXPECT_EQ(m_save.read(std::string(kWorkShips) + "/" + added[0] + "/objects.xml"), kWorkSavedShip);
                } else {
                    EXPECT_EQ(added, std::vector<std::string>()) << "nothing is left beside the ship";
                }
            }
        }
    }
}
