#include "weapons/CoMine.h"

#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>

using namespace shiptest;
using namespace weapontest;

namespace {

std::string at(float x, float y) {
    return "<placement><transform><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></transform></placement>";
}

// Ships of both sides 150 from the mine's column, a plate each of 2000 hit
// points; a free disc to touch the mine with, parked far away.
std::string mineLevel(float mineY) {
    const std::string plate =
        "<health><maxHp>2000</maxHp></health>"
        "<shipMaterial><damageScale><entry><key>normal</key><val>1</val></entry></damageScale></shipMaterial>";
    return kDirector + "<go name=\"mine\" templs=\"/arms/mine\">" + at(0, mineY) + "</go>" +
           ship("blue", 150, 0, "<teamOwned><teamId>0</teamId></teamOwned>" + piece("P", "/plate", 0, 0, plate)) +
           ship("red", -150, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0, plate)) +
           "<go name=\"bump\">" + at(0, 1000) +
           "<shapeSource><shape><circle><radius>5</radius></circle></shape><density>1</density></shapeSource>"
           "<body><collideBelong><entry>shipPhysical</entry></collideBelong>"
           "<collideWith><entry>shipPhysical</entry></collideWith></body></go>";
}

struct MineLevel {
    ShipLevel level;
    GameObject* mine;
    CoMine* co;

    explicit MineLevel(float mineY) : level(mineLevel(mineY)), mine(level.go("/mine")), co(mine->co<CoMine>()) {}

    float y() { return positionOf(mine).y(); }
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
    void park() { level.go("/bump")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(0, 1000))); }
    // Keeps the disc against the mine's top for n updates.
    void touch(int n) {
        for (int i = 0; i < n; ++i) {
            level.go("/bump")->co<CoPlacement>()->setTransform(Mat3::translation(positionOf(mine) + Vec2(0, -13)));
            level.frames(1);
        }
    }
    // The number of updates a wait of `seconds` takes: the timer counts down
    // in updates that find it above 0 and the next one acts.
    static int waitUpdates(float seconds) {
        int n = 1;
        for (float left = seconds; left > 0.0f; left -= kDt) ++n;
        return n;
    }
};

TEST(CoMine, RisesOneUnitPerUpdateOnceTheBattleHasStartedThenSurfacesAndArms) {
    MineLevel m(30);
    m.level.frames(20);
    EXPECT_EQ(m.y(), 30.0f);
    EXPECT_EQ(m.co->state(), CoMine::kRising);

    startBattle(m.level);
    // One unit an update, however long the update.
    m.co->update(0.5f);
    EXPECT_EQ(m.y(), 29.0f);
    m.level.frames(29);
    EXPECT_EQ(m.y(), 0.0f);
    EXPECT_EQ(m.co->state(), CoMine::kRising);
    m.level.frames(1);
    EXPECT_EQ(m.co->state(), CoMine::kSurfaced);
    const int wait = MineLevel::waitUpdates(CoMine::kSurfacedWait);
    m.level.frames(wait - 1);
    EXPECT_EQ(m.co->state(), CoMine::kSurfaced);
    m.level.frames(1);
    EXPECT_EQ(m.co->state(), CoMine::kArmed);
    EXPECT_EQ(m.y(), 0.0f);
}

TEST(CoMine, AContactBlastsBothSidesSinksAndIsIgnoredUntilTheMineArmsAgain) {
    MineLevel m(0);
    startBattle(m.level);
    // Touched before it has armed: nothing happens.
    m.touch(30);
    m.park();
    EXPECT_EQ(m.hp("/blue.P"), 2000.0f);
    // Surfaced in the first update, armed a wait later.
    m.level.frames(1 + MineLevel::waitUpdates(CoMine::kSurfacedWait) - 30);
    ASSERT_EQ(m.co->state(), CoMine::kArmed);

    for (int i = 0; i < 5 && m.co->state() == CoMine::kArmed; ++i) m.touch(1);
    ASSERT_EQ(m.co->state(), CoMine::kSunk);
    EXPECT_EQ(m.hp("/blue.P"), 1500.0f);
    EXPECT_EQ(m.hp("/red.P"), 1500.0f);
    EXPECT_EQ(m.y(), 100.0f);

    // Sunk, rising and surfaced: the disc stays on it the whole time.
    int updates = 0;
    while (m.co->state() != CoMine::kArmed && updates < 1000) {
        m.touch(1);
        ++updates;
        if (m.co->state() != CoMine::kArmed) {
            EXPECT_EQ(m.hp("/blue.P"), 1500.0f) << updates;
        }
    }
    // 2 s sunk, 100 units up, one update to surface, 1.5 s up top; the
    // contact came in the body's think before the mine's, whose first sunk
    // count was already in that update.
    EXPECT_EQ(updates, MineLevel::waitUpdates(CoMine::kSunkWait) - 1 + 100 + 1 + MineLevel::waitUpdates(1.5f));
    m.touch(3);
    EXPECT_EQ(m.hp("/blue.P"), 1000.0f);
    EXPECT_EQ(m.hp("/red.P"), 1000.0f);
}

}  // namespace
