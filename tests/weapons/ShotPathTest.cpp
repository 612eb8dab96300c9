/*
 * Checks how a shot's path is scored against the objects it crosses. Each test builds a small
 * level from markup strings, makes a path from the gun "/blue.G0", gives it points by hand and
 * passes it to the scorer, which fills a list of hits with a rate each. No shot is fired: the
 * result depends on the bodies' positions, teams and damage scales and on the gun's dps.
 */
#include "weapons/ShotPath.h"

#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// What a shot sees: every body here also collides with bullets.
const std::string kShootable =
    "<body><collideWith merge=\"true\"><entry>bulletPhysical</entry></collideWith></body>"
    "<shipMaterial><damageScale><entry><key>ballistic</key><val>1</val></entry>"
    "<entry><key>explosive</key><val>2</val></entry></damageScale></shipMaterial>";

// Ship `name` of the team at x holding one shootable plate "P".
std::string shotTarget(const std::string& name, float x, int team, const std::string& extra = "") {
    // The plate sits at the ship's origin, so its world x is the ship's x. What is passed as extra
    // goes inside the plate, so an object given there becomes the plate's child.
    return ship(name, x, 0,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" +
                    piece("P", "/plate", 0, 0, kShootable + extra));
}

// A ground slab from x - 400 to x + 400 that bullets meet; it has no health.
std::string ground(float x) {
    // The name is fixed, so a case finds the slab as "/floor" and a level should hold only one.
    return "<go name=\"floor\" templs=\"/ground\"><placement><transform><translate>" + std::to_string(x) +
           ", 0</translate></transform></placement><body><collideWith merge=\"true\"><entry>bulletPhysical</entry>"
           "</collideWith></body></go>";
}

struct Expected {
    const char* path;
    // The damage type's scale over the gun's dps, so ballistic gives 1 / 4 = 0.25, or
    // kBlockedShotRate from the ground onwards.
    float rate;
};

TEST(ShotPath, ScoresTheObjectsAlongThePathUpToTheTarget) {
    // A child body without a health of its own 200 units behind its plate.
    const std::string tail =
        "<go name=\"tail\"><placement><childOffset><translate>200, 0</translate></childOffset></placement>"
        "<shapeSource><shape><circle><radius>10</radius></circle></shape><density>1</density></shapeSource>"
        "<body><collideBelong><entry>shipPhysical</entry></collideBelong>"
        "<collideWith><entry>bulletPhysical</entry></collideWith></body></go>";
    struct Case {
        const char* name;
        std::string gos;
        const char* damageType;
        const char* target;
        // In order along the path from its start, since the hits are compared index by index.
        std::vector<Expected> hits;
    };
    const std::vector<Case> cases = {
        {"a friendly piece first is skipped",
         shotTarget("mate", 300, 0) + shotTarget("foe", 500, 1) + shotTarget("behind", 700, 1),
         "ballistic",
         "/foe.P",
         {{"/foe.P", 0.25f}}},
        {"ground before the target blocks it and what follows",
         ground(700) + shotTarget("foe", 1200, 1) + shotTarget("behind", 1400, 1),
         "ballistic",
         "/foe.P",
         {{"/floor", kBlockedShotRate}, {"/foe.P", kBlockedShotRate}}},
        {"an object is listed once, at its nearest crossing",
         shotTarget("foe", 300, 1, tail) + shotTarget("mid", 400, 1),
         "ballistic",
         "/mid.P",
         {{"/foe.P", 0.25f}, {"/mid.P", 0.25f}}},
        {"explosive damage scaled by 2 over dps 4",
         shotTarget("foe", 300, 1),
         "explosive",
         "/foe.P",
         {{"/foe.P", 0.5f}}},
        {"a missed target leaves every hit",
         shotTarget("foe", 300, 1) + shotTarget("far", 500, 1),
         "ballistic",
         "/blue.V",
         {{"/foe.P", 0.25f}, {"/far.P", 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(kDirector + armedShip(1, "<dps>4</dps>") + c.gos);
        level.frames(1);
        ShotPath path(level.go("/blue.G0"));
        EXPECT_EQ(path.shooterTeam, 0);
        path.target = level.go(c.target);
        path.damageType = c.damageType;
        // Two segments meeting at x = 600. The slab at 700 reaches from 300 to 1100, across that
        // joint, and is still expected once.
        path.points = {Vec2(100, 0), Vec2(600, 0), Vec2(1600, 0)};
        ScoreShotInfo info;
        scoreShotPath(path, info);
        // A wrong count ends the whole test here, so the loop below never indexes past the hits.
        ASSERT_EQ(info.hits.size(), c.hits.size());
        for (size_t i = 0; i < c.hits.size(); ++i) {
            SCOPED_TRACE(i);
            // The tail at x = 500 has to count for its plate at 300, which therefore comes before
            // "mid" at 400.
            EXPECT_EQ(info.hits[i].m_go.get(), level.go(c.hits[i].path));
            EXPECT_FLOAT_EQ(info.hits[i].m_rate, c.hits[i].rate);
        }
    }
}

TEST(ShotPath, APathOfOnePointOrNoLengthScoresNothing) {
    ShipLevel level(kDirector + armedShip(1) + shotTarget("foe", 300, 1));
    level.frames(1);
    // The last path has two equal points right on the foe's plate, so only its lack of length
    // keeps it from scoring.
    for (const std::vector<Vec2>& points :
         {std::vector<Vec2>{}, std::vector<Vec2>{Vec2(100, 0)}, std::vector<Vec2>{Vec2(300, 0), Vec2(300, 0)}}) {
        ShotPath path(level.go("/blue.G0"));
        path.points = points;
        ScoreShotInfo info;
        scoreShotPath(path, info);
        // The number of points tells which of the three paths failed.
        EXPECT_TRUE(info.hits.empty()) << points.size();
    }
}

}  // namespace
