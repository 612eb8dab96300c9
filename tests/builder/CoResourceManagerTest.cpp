/*
 * Checks how a ship's resource manager adds up its pieces' costs, when it raises its changed event
 * and what canAfford answers. Counting happens as frames run, so the counting tests change the
 * ship, step the level and then read the totals. The canAfford test runs no frames and writes the
 * totals directly, with limits put in place for each row.
 */
#include "builder/CoResourceManager.h"

#include "builder/contracts/ResourceLimits.h"
#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;

namespace {

// Stands in for the program's limits for one test; the program's own come
// back after it, for the tests that follow in this binary.
struct ScopedLimits {
    // Setting a source returns the one before it, which the destructor puts back. The limits are
    // captured by value because the function outlives the constructor's arguments.
    ScopedLimits(int maxMaterial, int maxGuns)
        : m_previous(setResourceLimitsSource([maxMaterial, maxGuns](Env&) {
              ResourceLimits limits;
              limits.maxMaterial = maxMaterial;
              limits.maxGuns = maxGuns;
              return limits;
          })) {}
    ~ScopedLimits() { setResourceLimitsSource(std::move(m_previous)); }
    // A copy would restore the same source a second time, so copying is ruled out.
    ScopedLimits(const ScopedLimits&) = delete;
    ScopedLimits& operator=(const ScopedLimits&) = delete;

    ResourceLimitsSource m_previous;
};

std::string costs(float material, float gun = 0) {
    return "<piece><costMaterial>" + std::to_string(material) + "</costMaterial><costGun>" + std::to_string(gun) +
           "</costGun></piece>";
}

// Ship "blue" of the team with a resource manager and the given pieces.
std::string budgetShip(const std::string& pieces, int team = 0) {
    return "<go name=\"director\"><director/></go>" +
           ship("blue", 0, 0,
                "<resourceManager/><teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + pieces);
}

struct Budget {
    ShipLevel level;
    CoResourceManager* manager;
    int changes = 0;

    // The handler keeps a pointer to this object, so a Budget must stay where it was built. Events
    // raised while the level was being made are not counted.
    explicit Budget(const std::string& pieces, int team = 0) : level(budgetShip(pieces, team)) {
        level.heldDirector();
        manager = level.go("/blue")->co<CoResourceManager>();
        manager->m_changedEvent->subscribe(manager->getOwner(), [this]() { ++changes; });
    }
};

}  // namespace

// The running total is cut to a whole number after each piece: 0 + 2.5 gives 2, then 2 + 2.5 gives
// 4, where cutting only the final sum would give 5. Material and guns changing in the same count
// raise one event.
TEST(CoResourceManager, CountsTruncateAfterEveryAddition) {
    Budget b(piece("A", "/plate", 0, 0, costs(2.5f, 1)));
    b.level.frames(1);
    EXPECT_EQ(b.manager->m_materialUsed, 2);
    EXPECT_EQ(b.manager->m_gunsUsed, 1);
    EXPECT_EQ(b.changes, 1);
    b.level.frames(3);
    EXPECT_EQ(b.changes, 1) << "no change, no event";

    Budget two(piece("A", "/plate", 0, 0, costs(2.5f)) + piece("B", "/plate", 40, 0, costs(2.5f)));
    two.level.frames(1);
    EXPECT_EQ(two.manager->m_materialUsed, 4);
    EXPECT_EQ(two.manager->m_gunsUsed, 0);
}

// The totals go from 8 to 3 with the piece of cost 5 gone, one event for each count that changed.
TEST(CoResourceManager, ADeadPieceDropsAtTheNextCount) {
    Budget b(piece("A", "/plate", 0, 0, costs(3)) + piece("B", "/plate", 40, 0, costs(5)));
    b.level.frames(1);
    EXPECT_EQ(b.manager->m_materialUsed, 8);
    CoShip* ship = b.level.go("/blue")->co<CoShip>();
    ASSERT_EQ(ship->m_pieces.size(), 2u);
    b.level.go("/blue.B")->kill();
    b.level.frames(1);
    EXPECT_EQ(b.manager->m_materialUsed, 3);
    EXPECT_EQ(ship->m_pieces.size(), 1u);
    EXPECT_EQ(b.changes, 2);
}

// The enemy ship has a piece with costs, so its zeros show that it is not counted at all. In the
// battle the total stays at 8, where a new count would give 3.
TEST(CoResourceManager, AnEnemyShipAndABattleKeepTheirCounts) {
    Budget enemy(piece("A", "/plate", 0, 0, costs(3, 1)), 1);
    enemy.level.frames(2);
    EXPECT_EQ(enemy.manager->m_materialUsed, 0);
    EXPECT_EQ(enemy.manager->m_gunsUsed, 0);
    EXPECT_EQ(enemy.changes, 0);

    Budget b(piece("A", "/plate", 0, 0, costs(3)) + piece("B", "/plate", 40, 0, costs(5)));
    b.level.frames(1);
    b.level.heldDirector()->m_battleStarted = true;
    b.level.go("/blue.B")->kill();
    b.level.frames(2);
    EXPECT_EQ(b.manager->m_materialUsed, 8) << "frozen at the battle's start";
}

TEST(CoResourceManager, CanAffordNamesWhatIsMissing) {
    struct Case {
        int materialUsed;
        int gunsUsed;
        int maxMaterial;
        int maxGuns;
        const char* templ;
        const char* expected;
    };
    // Missing material is the used amount plus the cost cut to a whole number, minus the limit: 10
    // + 3 - 12 = 1, and in the last row 4 + 2 - 0 = 6. Guns differ: with 3 used and a limit of 1
    // the text still names one slot.
    const Case cases[] = {
        {10, 0, 12, 5, "/templs/costs/costly", "Requires 1 more material"},  // 3.7 counts 3
        {10, 0, 13, 5, "/templs/costs/costly", ""},
        {10, 0, 12, 5, "/templs/costs/inherits", "Requires 1 more material"},
        {10, 0, 12, 5, "/templs/costs/cheaper", ""},                          // its own 2 before its parent's 3
        {10, 3, 12, 3, "/templs/costs/cheaper", "Requires 1 more gun slot"},  // the gun slot inherited
        {0, 3, 12, 1, "/templs/costs/costly", "Requires 1 more gun slot"},    // always 1
        {10, 3, 10, 3, "/templs/costs/free", ""},
        {4, 0, 0, 0, "/templs/costs/half", "Requires 6 more material"},
    };
    Budget b("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        // Made anew for each row and undone at the end of it, so no row sees another's limits.
        ScopedLimits limits(c.maxMaterial, c.maxGuns);
        b.manager->m_materialUsed = c.materialUsed;
        b.manager->m_gunsUsed = c.gunsUsed;
        GoTempl* templ = b.level.env->findTempl(c.templ);
        ASSERT_TRUE(templ);
        EXPECT_EQ(b.manager->canAfford(templ), c.expected);
    }
}
