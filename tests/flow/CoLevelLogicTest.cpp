/*
 * Checks how a lost gun decides the battle and where the battle flags come from. One test calls
 * onGunLost by hand on a welded two-gun ship and reads the result fields; the other sets a
 * director's flags directly and reads them back through functions that take only the Env.
 */
#include "flow/CoLevelLogic.h"

#include "flow/CoDirector.h"
#include "ship/BattlePhase.h"
#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

// A team-1 ship whose guns G1 and G2 sit on plates welded to the core.
std::string gunShip() {
    return ship("red", 0, 0,
                "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                    piece("G1", "/gunPlate", -40, 0) + piece("G2", "/gunPlate", 40, 0) +
                    weld("w1", -20, 0, {"V", "G1"}) + weld("w2", 20, 0, {"V", "G2"}));
}

TEST(CoLevelLogic, ATeamLosesWhenNoOtherGunSitsOnAConnectedPiece) {
    ShipLevel level("<go name=\"levelLogic\" templs=\"/logic\"/>" + gunShip());
    CoLevelLogic* logic = level.go("/levelLogic")->co<CoLevelLogic>();
    level.env->m_time = 3.5f;
    logic->onGunLost(level.go("/red.G1"));
    EXPECT_FALSE(logic->isBattleEnding());  // G2 still works

    level.pieceOf("/red.G2")->disconnect();
    // G1 was never disconnected, so this ends the battle only because the gun passed in is left
    // out of the count.
    logic->onGunLost(level.go("/red.G1"));
    EXPECT_TRUE(logic->isBattleEnding());
    EXPECT_EQ(logic->m_losingTeam, 1);
    // The end lies 1.5 s after the loss: 3.5 + 1.5 = 5.0.
    EXPECT_EQ(logic->m_endTime, 5.0f);
}

TEST(CoLevelLogic, TheBattleFlagsComeFromTheDirector) {
    ShipLevel level("<go name=\"director\"><director/></go>");
    EXPECT_FALSE(isBattleIntroStarted(level.env.get()));
    EXPECT_FALSE(isBattleStarted(level.env.get()));
    CoDirector* director = level.go("/director")->co<CoDirector>();
    director->m_battleIntroStarted = true;
    EXPECT_TRUE(isBattleIntroStarted(level.env.get()));
    EXPECT_FALSE(isBattleStarted(level.env.get()));
    director->m_battleStarted = true;
    EXPECT_TRUE(isBattleStarted(level.env.get()));

    ShipLevel none("");
    // Without a director, or without an Env, the flags read as false.
    EXPECT_FALSE(isBattleStarted(none.env.get()));
    EXPECT_FALSE(isBattleIntroStarted(nullptr));
}

}  // namespace
