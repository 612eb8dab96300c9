/*
 * Checks how a launcher readies a weapon's muzzle and how it reports what keeps the weapon from
 * shooting. Both tests build the same two-turret ship and call the launcher directly, handing it
 * the weapon component, so no battle has to run. The evidence is the level's "error" log together
 * with the returned muzzle frame.
 */
#include "weapons/ProjectileLauncher.h"

#include "weapons/CoCannon.h"
#include "weapons/CoFlamer.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" with two turrets: G0 carries a cannon, G1 a flamer, neither
// with a bullet template.
std::string twoWeapons() {
    return ship("blue", 0, 0,
                "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                    piece("G0", "/turret", 40, 0, "<gun/><cannon/>") +
                    piece("G1", "/turret", 80, 0, "<gun/><flamer/>"));
}

TEST(ProjectileLauncher, SaysOnlyItsFirstReportInItsWeaponsName) {
    ShipLevel level(twoWeapons());
    CoCannon* cannon = level.go("/blue.G0")->co<CoCannon>();
    CoFlamer* flamer = level.go("/blue.G1")->co<CoFlamer>();
    ProjectileLauncher cannonLauncher;
    ProjectileLauncher flamerLauncher;
    cannonLauncher.reportOnce(*cannon, "gun");
    // A different lack, yet still silent: the launcher's first report uses up its only one,
    // whatever the later text says.
    cannonLauncher.reportOnce(*cannon, "bulletTempl");
    // The second launcher keeps its own count, so the cannon's earlier report does not silence the
    // flamer's.
    flamerLauncher.reportOnce(*flamer, "\"barrel\" child with a \"fireSpot\" child");
    cannonLauncher.reportOnce(*cannon, "gun");
    flamerLauncher.reportOnce(*flamer, "gun");
    const std::vector<std::string> expected = {
        "cannon on /blue.G0 has no gun: it does not shoot",
        "flamer on /blue.G1 has no \"barrel\" child with a \"fireSpot\" child: it does not shoot",
    };
    // Five calls leave two lines; comparing the whole list also catches an extra report or a
    // changed order.
    EXPECT_EQ(level.log.lines("error"), expected);
}

TEST(ProjectileLauncher, ReadiesTheMuzzleOrNamesTheFirstThingAShotLacks) {
    struct Case {
        const char* name;
        bool templ;                        // a bullet template is given
        bool gun;                          // the gun is given
        std::vector<const char*> removed;  // children taken away first
        const char* says;                  // the report, or null when the shot can go
    };
    // The rows fix the order of the checks: template, gun, joint, then barrel with fire spot.
    // "nothing there" lacks all of them but must name only bulletTempl.
    const Case cases[] = {
        {"all there", true, true, {}, nullptr},
        {"nothing there", false, false, {"/blue.G0.joint", "/blue.G0.barrel"}, "has no bulletTempl:"},
        {"no gun, joint or barrel", true, false, {"/blue.G0.joint", "/blue.G0.barrel"}, "has no gun:"},
        {"no joint or barrel", true, true, {"/blue.G0.joint", "/blue.G0.barrel"}, "has no \"joint\" child"},
        {"no barrel", true, true, {"/blue.G0.barrel"}, "has no \"barrel\" child"},
        {"no fire spot", true, true, {"/blue.G0.barrel.fireSpot"}, "has no \"barrel\" child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for each case, as killed children and logged errors would otherwise carry
        // over into the next.
        ShipLevel level(twoWeapons());
        for (const char* path : c.removed) level.go(path)->kill();
        level.frames(1);
        GameObject* turret = level.go("/blue.G0");
        ProjectileLauncher launcher;
        const MuzzleFrame muzzle =
            launcher.readyMuzzle(*turret->co<CoCannon>(), c.templ ? level.env->findTempl("/shell") : nullptr,
                                 c.gun ? turret->co<CoGun>() : nullptr);
        if (!c.says) {
            EXPECT_EQ(muzzle.barrel, level.go("/blue.G0.barrel"));
            EXPECT_EQ(muzzle.fireSpot, level.go("/blue.G0.barrel.fireSpot"));
            EXPECT_TRUE(level.log.lines("error").empty());
            continue;
        }
        // All or nothing: in the "no fire spot" case the barrel still stands, yet it comes back
        // null too.
        EXPECT_EQ(muzzle.barrel, nullptr);
        EXPECT_EQ(muzzle.fireSpot, nullptr);
        ASSERT_EQ(level.log.lines("error").size(), 1u);
        EXPECT_TRUE(level.log.saw("error", std::string("cannon on /blue.G0 ") + c.says));
    }
}

}  // namespace
