/*
 * Checks how a ship's gun manager finds its target, counts its live guns and arms them. The tests
 * steer the phase through the director's flags: before the intro the manager does nothing, from
 * the intro on it asks for a target and falls back on an enemy victory piece, and the start of the
 * battle arms the guns. The number of asks matters, because listeners choose the target during the
 * event.
 */
#include "weapons/CoGunManager.h"

#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;
using namespace weapontest;

namespace {

struct TargetLevel {
    ShipLevel level;
    CoGunManager* manager;
    int needed = 0;

    explicit TargetLevel(const std::string& more)
        : level(kDirector + armedShip(2) + enemy("red", 800) + enemy("green", 1600) + more) {
        manager = managerOf(level);
        // Counts the asks without setting a target, so the default choice still decides. The
        // callback holds `this`, so a TargetLevel must stay where it was built.
        manager->m_targetNeededEvent->subscribe(manager->getOwner(), [this]() { ++needed; });
    }
};

TEST(CoGunManager, DoesNothingBeforeTheBattleIntro) {
    TargetLevel t("");
    t.level.heldDirector();
    t.level.frames(30);
    EXPECT_EQ(t.manager->m_target, nullptr);
    EXPECT_EQ(t.manager->m_liveGuns, 0);
    EXPECT_EQ(t.needed, 0);
    EXPECT_EQ(t.manager->m_guns.size(), 2u) << "the guns registered when they started";
}

TEST(CoGunManager, DuringTheIntroItAsksForATargetEveryUpdateUntilOneIsSet) {
    // Only own-team victory pieces: the default choice finds nothing.
    ShipLevel level(kDirector + armedShip(1));
    CoGunManager* manager = managerOf(level);
    int needed = 0;
    manager->m_targetNeededEvent->subscribe(manager->getOwner(), [&]() { ++needed; });
    level.heldDirector()->m_battleIntroStarted = true;
    level.frames(5);
    EXPECT_EQ(needed, 5);
    EXPECT_EQ(manager->m_target, nullptr);
    EXPECT_FALSE(manager->m_armed);
    // A listener that sets one ends the asking.
    GameObject* chosen = level.go("/blue.V");
    manager->m_targetNeededEvent->subscribe(manager->getOwner(), [&]() { manager->m_target = chosen; });
    level.frames(5);
    // The first of these five updates makes the sixth ask and the new listener answers it, so the
    // other four ask nothing. The chosen piece is the ship's own: a listener's choice is taken
    // whatever its team.
    EXPECT_EQ(needed, 6);
    EXPECT_EQ(manager->m_target.get(), chosen);
}

TEST(CoGunManager, TheDefaultTargetIsTheFirstConnectedEnemyVictoryPiece) {
    TargetLevel t("");
    // Red comes first in the level and would be chosen; with its core cut loose the search goes on
    // to green.
    t.level.pieceOf("/red.V")->disconnect();
    t.level.heldDirector()->m_battleIntroStarted = true;
    t.level.frames(1);
    EXPECT_EQ(t.manager->m_target.get(), t.level.go("/green.V"));
    EXPECT_EQ(t.needed, 1);
    EXPECT_EQ(t.manager->m_liveGuns, 2);
}

TEST(CoGunManager, ADetachedTargetIsReplacedInTheSameUpdate) {
    TargetLevel t("");
    t.level.heldDirector()->m_battleIntroStarted = true;
    t.level.frames(1);
    ASSERT_EQ(t.manager->m_target.get(), t.level.go("/red.V"));
    t.level.pieceOf("/red.V")->disconnect();
    t.level.frames(1);
    EXPECT_EQ(t.manager->m_target.get(), t.level.go("/green.V"));
    EXPECT_EQ(t.needed, 2);
    // A target that dies goes the same way. With none left the target stays
    // null, and the unarmed manager asks a second time in the same update.
    t.level.destroy("/green.V");
    t.level.frames(1);
    EXPECT_EQ(t.manager->m_target, nullptr);
    EXPECT_EQ(t.needed, 4);
}

TEST(CoGunManager, ATargetWithoutAPieceStaysUntilItDies) {
    TargetLevel t("<go name=\"buoy\"><placement/></go>");
    t.level.heldDirector()->m_battleIntroStarted = true;
    GameObject* buoy = t.level.go("/buoy");
    // Set before the first update, so the manager has a target and asks nobody. Without a piece
    // there is no connection to lose, and only the buoy's death starts a new search.
    t.manager->m_target = buoy;
    t.level.frames(10);
    EXPECT_EQ(t.manager->m_target.get(), buoy);
    EXPECT_EQ(t.needed, 0);
    buoy->kill();
    t.level.frames(1);
    EXPECT_EQ(t.manager->m_target.get(), t.level.go("/red.V"));
    EXPECT_EQ(t.needed, 1);
}

TEST(CoGunManager, TheBattleArmsEveryGunOnceAndDeadGunsLeaveTheCount) {
    TargetLevel t("");
    CoDirector* director = t.level.heldDirector();
    director->m_battleIntroStarted = true;
    t.level.frames(3);
    EXPECT_FALSE(t.manager->m_armed);
    // Taken after three updates of the intro, so the growth by 2 comes from arming the two guns.
    // The same size three updates later shows that arming is not repeated.
    const size_t thinkers = t.level.env->getThinker()->size();
    director->m_battleStarted = true;
    t.level.frames(1);
    EXPECT_TRUE(t.manager->m_armed);
    EXPECT_EQ(t.level.env->getThinker()->size(), thinkers + 2) << "each gun's update joined once";
    t.level.frames(3);
    EXPECT_EQ(t.level.env->getThinker()->size(), thinkers + 2);

    t.level.destroy("/blue.G1");
    t.level.frames(1);
    EXPECT_EQ(t.manager->m_liveGuns, 1);
    EXPECT_EQ(t.manager->m_guns.size(), 1u);
}

TEST(CoGunManager, LetsGoOfItsTargetAndGunsWhenItsShipDies) {
    TargetLevel t("");
    t.level.heldDirector()->m_battleIntroStarted = true;
    t.level.frames(1);
    ASSERT_TRUE(t.manager->m_target);
    t.level.go("/blue")->kill();
    // No update runs after the kill: the ship's death itself has to release the references.
    EXPECT_EQ(t.manager->m_target, nullptr);
    EXPECT_TRUE(t.manager->m_guns.empty());
}

}  // namespace
