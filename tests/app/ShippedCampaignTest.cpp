// The sample campaign's unlocks agree with its ships: each level's default
// ship carries only guns the player can take from the tray by that level (the
// tray entries' unlock names, opened by the levels' "newPieces" up to it). A
// gun on the ship with its tray entry still padlocked is one the player may
// move and delete but never add again.

#include "fs/FsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;

const fsys::path kCampaignData = fsys::path(TARNWING_SOURCE_DIR) / "data/objects";

TEST(ShippedCampaign, EachDefaultShipCarriesOnlyGunsItsLevelHasUnlocked) {
    // The guns' tray: piece template to unlock name.
    const std::string hud = readDiskFile(kCampaignData / "templs/ui/builderHud/objects.xml");
    const std::size_t gunTray = hud.find("<go name=\"pieceTrayGun\">");
    ASSERT_NE(gunTray, std::string::npos);
    static const std::regex entry(R"(<pieceTempl>([^<]+)</pieceTempl><unlockName>([^<]+)</unlockName>)");
    std::map<std::string, std::string> unlockOfGun;
    const std::string guns = hud.substr(gunTray);
    for (std::sregex_iterator it(guns.begin(), guns.end(), entry), end; it != end; ++it)
        unlockOfGun[(*it)[1]] = (*it)[2];
    ASSERT_GE(unlockOfGun.size(), 2u);
    EXPECT_EQ(unlockOfGun.count("/ship/rifle"), 1u);

    // The levels in play order, with what each unlocks.
    const std::string infos = readDiskFile(kCampaignData / "templs/levelInfos/objects.xml");
    static const std::regex level(R"re(<go name="(\d+-\d+)">[\s\S]*?<newPieces>([^<]*)</newPieces>)re");
    std::vector<std::pair<std::string, std::string>> levels;
    for (std::sregex_iterator it(infos.begin(), infos.end(), level), end; it != end; ++it)
        levels.emplace_back((*it)[1], (*it)[2]);

    // Their default ships, in the same order (the folders are numbered so).
    std::vector<fsys::path> ships;
    for (const auto& item : fsys::recursive_directory_iterator(kCampaignData / "levels/spLevels/production"))
        if (item.is_directory() && item.path().filename() == "playerShip") ships.push_back(item.path());
    std::sort(ships.begin(), ships.end());
    ASSERT_EQ(ships.size(), levels.size());
    ASSERT_EQ(levels.size(), 4u) << "the sample campaign's levels";

    std::set<std::string> unlocked;
    static const std::regex made(R"|(templs="([^"]+)")|");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].first);
        std::istringstream names(levels[i].second);
        for (std::string name; names >> name;) unlocked.insert(name);
        const std::string ship = readDiskFile(ships[i] / "objects.xml");
        for (std::sregex_iterator it(ship.begin(), ship.end(), made), end; it != end; ++it) {
            auto gun = unlockOfGun.find((*it)[1]);
            if (gun == unlockOfGun.end()) continue;
            EXPECT_EQ(unlocked.count(gun->second), 1u) << ships[i].parent_path().filename() << " carries " << gun->first
                                                       << " (\"" << gun->second << "\"), still locked";
        }
    }
}

// A padlock nobody can open reads as an unfinished game: by the last level
// the campaign has unlocked every piece its trays offer.
TEST(ShippedCampaign, TheLastLevelLeavesNoTrayEntryPadlocked) {
    const std::string hud = readDiskFile(kCampaignData / "templs/ui/builderHud/objects.xml");
    static const std::regex entry(R"(<unlockName>([^<]+)</unlockName>)");
    std::set<std::string> offered;
    for (std::sregex_iterator it(hud.begin(), hud.end(), entry), end; it != end; ++it) offered.insert((*it)[1]);
    ASSERT_GE(offered.size(), 8u) << "the structure and gun trays";

    const std::string infos = readDiskFile(kCampaignData / "templs/levelInfos/objects.xml");
    static const std::regex level(R"re(<newPieces>([^<]*)</newPieces>)re");
    std::set<std::string> unlocked;
    for (std::sregex_iterator it(infos.begin(), infos.end(), level), end; it != end; ++it) {
        std::istringstream names((*it)[1].str());
        for (std::string name; names >> name;) unlocked.insert(name);
    }
    for (const std::string& name : offered) EXPECT_EQ(unlocked.count(name), 1u) << name << " is never unlocked";
}

}  // namespace
