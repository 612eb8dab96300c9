/*
 * Builds small trees of nested objects from XML and checks which team number each one ends up
 * with. The first test reads m_teamId as it stands once the level is up; the second calls
 * findTeamId, which walks up from an object that need not have a team component.
 */
#include "ship/CoTeamOwned.h"

#include "ShipTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

std::string team(int id) { return "<teamOwned><teamId>" + std::to_string(id) + "</teamId></teamOwned>"; }

TEST(CoTeamOwned, ANegativeTeamTakesTheNearestOwnerAbove) {
    // Object a gives no id and b gives -5, and both take 1 from fleet; lone has no owner above it
    // and stays at -1.
    ShipLevel level("<go name=\"fleet\"><placement/>" + team(1) +
                    "<go name=\"a\"><placement/><teamOwned/></go>"
                    "<go name=\"b\"><placement/>" +
                    team(-5) +
                    "</go>"
                    "<go name=\"c\"><placement/>" +
                    team(3) +
                    "</go></go>"
                    "<go name=\"lone\"><placement/><teamOwned/></go>");
    EXPECT_EQ(level.go("/fleet")->co<CoTeamOwned>()->m_teamId, 1);
    EXPECT_EQ(level.go("/fleet.a")->co<CoTeamOwned>()->m_teamId, 1);
    EXPECT_EQ(level.go("/fleet.b")->co<CoTeamOwned>()->m_teamId, 1);
    EXPECT_EQ(level.go("/fleet.c")->co<CoTeamOwned>()->m_teamId, 3);
    EXPECT_EQ(level.go("/lone")->co<CoTeamOwned>()->m_teamId, -1);
}

TEST(CoTeamOwned, FindTeamIdStopsAtTheNearestOwner) {
    ShipLevel level("<go name=\"s\"><placement/>" + team(0) +
                    "<go name=\"piece\"><placement/><go name=\"gun\"><placement/></go></go></go>"
                    "<go name=\"t\"><placement/>" +
                    team(2) + "<go name=\"u\"><placement/>" + team(-1) +
                    "<go name=\"gun\"><placement/></go></go></go>");
    // Neither gun nor piece has a teamOwned, so the walk goes up to s. Team 0 counts as a real
    // team.
    EXPECT_EQ(findTeamId(level.go("/s.piece.gun")), 0);
    // u took 2 at start; a later write to -1 is what the walk then finds.
    level.go("/t.u")->co<CoTeamOwned>()->m_teamId = -1;
    EXPECT_EQ(findTeamId(level.go("/t.u.gun")), -1);
    EXPECT_EQ(findTeamId(nullptr), -1);
}

}  // namespace
