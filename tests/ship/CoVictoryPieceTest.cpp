/*
 * Destroys the core pieces of one or two ships in turn and watches what the level logic records. A
 * team loses only when its last victory piece is gone, and the first such loss fixes the loser,
 * the end time and the single report.
 */
#include "ship/CoVictoryPiece.h"

#include "ShipTestLevel.h"
#include "flow/campaign/CoLevelLogic.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

std::string teamShip(const std::string& name, float x, int team) {
    return ship(name, x, 0,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("V1", "/core", 0, 0) +
                    piece("V2", "/core", 40, 0) + piece("P", "/plate", 80, 0) + weld("w1", 20, 0, {"V1", "V2"}) +
                    weld("w2", 60, 0, {"V2", "P"}));
}

TEST(CoVictoryPiece, TheLossOfATeamsLastVictoryPieceEndsTheBattleOnce) {
    ShipLevel level("<go name=\"levelLogic\" templs=\"/logic\"/>" + teamShip("red", 0, 1) + teamShip("blue", 500, 2));
    CoLevelLogic* logic = level.go("/levelLogic")->co<CoLevelLogic>();
    // Set before the deciding loss, because the end time is reckoned from it: 9.0 is 1.4 after
    // 7.6.
    level.env->m_time = 7.6f;

    level.healthOf("/red.V1")->damage(10, "crush");  // hurt, not killed
    level.destroy("red.V1");                         // red still has V2, blue has two
    level.destroy("blue.V2");
    EXPECT_FALSE(logic->isBattleEnding());

    level.destroy("red.V2");
    EXPECT_TRUE(logic->isBattleEnding());
    EXPECT_EQ(logic->m_losingTeam, 1);
    EXPECT_EQ(logic->m_endTime, 9.0f);
    EXPECT_EQ(logic->m_reports, 1);

    // Blue has now lost its last victory piece too, yet red stays the loser.
    level.destroy("blue.V1");
    EXPECT_EQ(logic->m_reports, 1);
    EXPECT_EQ(logic->m_losingTeam, 1);
}

TEST(CoVictoryPiece, ALostVictoryPieceWithoutLevelLogicTellsNobody) {
    ShipLevel level(teamShip("red", 0, 1));
    level.destroy("red.V1");
    level.destroy("red.V2");
    EXPECT_TRUE(level.go("/red")->findChild("V2")->isDead());
}

}  // namespace
