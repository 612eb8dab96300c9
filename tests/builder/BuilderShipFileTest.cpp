/*
 * Checks which template, and so which file, a ship's save goes to once prepareShipForBuilding has
 * run. Each test prepares the ship, moves plate A, requests a save, runs one frame and compares
 * the files' text. A ship derived from a saved one is switched to that template, while one of the
 * level's own keeps its template and becomes saveable only with cheats.
 */
#include "builder/BuilderShipFile.h"

#include "object/GoTempl.h"
#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

const char* kSavedShip = "/save/playerShips/sample/ship";

// The placed ship is not turned, so a plate's offset is simply its world position minus (300,
// 200).
std::string levelPlacing(const std::string& parent) {
    return "<go name=\"ship\" templs=\"" + parent +
           "\"><placement><transform><translate>300, 200</translate></transform></placement></go>";
}

}  // namespace

TEST(BuilderShipFile, ALevelsShipWritesIntoTheSavedShipItDerivesFrom) {
    ShipLevel level(levelPlacing(kSavedShip));
    LogCapture builderLog("builder");
    GameObject* ship = level.go("/ship");
    GoTempl* saved = level.env->findTempl(kSavedShip);
    ASSERT_NE(ship->getTempl(), saved);

    EXPECT_EQ(prepareShipForBuilding(ship, false), saved);
    EXPECT_EQ(ship->getTempl(), saved);
    EXPECT_TRUE(saved->m_saveable);
    EXPECT_TRUE(builderLog.lines().empty());

    const std::string levelBefore = level.scratch.read("level.xml");
    level.go("/ship.A")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(250, 260)));
    ship->co<CoShip>()->requestSave();
    level.frames(1);
    EXPECT_EQ(level.scratch.read("level.xml"), levelBefore);
    // World (250, 260) minus the ship's (300, 200) gives (-50, 60). The closing bracket in the
    // search text makes the match end where the value ends.
    EXPECT_NE(level.scratch.read("save/playerShips/sample/objects.xml").find("-50, 60<"), std::string::npos)
        << level.scratch.read("save/playerShips/sample/objects.xml");
}

TEST(BuilderShipFile, AShipOutsideTheSaveFolderIsWrittenOnlyWithCheats) {
    for (bool cheats : {false, true}) {
        SCOPED_TRACE(cheats);
        ShipLevel level(
            ship("ship", 300, 200,
                 piece("A", "/plate", 0, 0, "<builderSaveable/>") + piece("B", "/plate", 40, 0, "<builderSaveable/>")));
        LogCapture builderLog("builder");
        GameObject* s = level.go("/ship");
        GoTempl* own = s->getTempl();
        EXPECT_EQ(prepareShipForBuilding(s, cheats), own);
        EXPECT_EQ(own->m_saveable, cheats);
        EXPECT_EQ(builderLog.saw("lies outside /save"), !cheats);

        // Read after preparing the ship and before the move, so only the requested save can make
        // the texts differ.
        const std::string before = level.scratch.read("level.xml");
        level.go("/ship.A")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(250, 260)));
        s->co<CoShip>()->requestSave();
        level.frames(1);
        EXPECT_EQ(level.scratch.read("level.xml") != before, cheats);
    }
}
