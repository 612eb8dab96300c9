/*
 * Puts one explosive charge into small levels and checks when it goes off and which pieces the
 * blast hurts. The tests run a counted number of updates, then read the dead charge, the pieces'
 * hit points and the log. A charge goes off by its fuse or by a contact, and a contact counts only
 * after arming, so the contact tests keep the charge far away, wait out the arm delay and then
 * move it against a plate.
 */
#include "weapons/CoExplosive.h"

#include "ship/CoTeamOwned.h"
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

// A charge of `team` at (x, y) with extra explosive properties.
std::string charge(float x, float y, const std::string& props = "", int team = 0) {
    // The default team 0 makes the charge an enemy of the red ships, which carry team 1. `props`
    // goes into the charge's own explosive element beside the template, so a test names only the
    // values it changes.
    return "<go name=\"charge\" templs=\"/arms/charge\">" + at(x, y) + "<teamOwned><teamId>" + std::to_string(team) +
           "</teamId></teamOwned><explosive>" + props + "</explosive></go>";
}

std::string teamShip(const std::string& name, int team, float x, float y, const std::string& body) {
    return ship(name, x, y, "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + body);
}

// The number of updates of dt after which a count-down from `seconds` is at
// or below 0, counted as the charge counts.
int updatesToRunOut(float seconds) {
    int n = 0;
    // Repeats the subtraction in float instead of dividing: rounding can leave a tiny rest above 0
    // and cost one more update, and the tests tell the last update before the blast from the blast
    // itself.
    for (float left = seconds; left > 0.0f; left -= kDt) ++n;
    return n;
}

struct ChargeLevel {
    ShipLevel level;
    // Strong references keep the charge readable after it has blown up; isDead(), isArmed() and
    // m_radius are all checked on the dead object.
    StrongPtr<GameObject> object;
    StrongPtr<CoExplosive> charge;

    explicit ChargeLevel(const std::string& gos)
        : level(gos), object(level.go("/charge")), charge(object->co<CoExplosive>()) {}

    void moveTo(float x, float y) { object->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(x, y))); }
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
};

TEST(CoExplosive, AShortFuseBlowsItUpWhereItIsBeforeItHasArmed) {
    ChargeLevel c(teamShip("red", 1, 0, 0, piece("P", "/plate", 0, 0)) + charge(0, 40, "<maxTime>0.05</maxTime>"));
    const int n = updatesToRunOut(0.05f);
    // Guards the premise: with a fuse as long as the arm delay the charge could be armed when it
    // blows, and the test would show nothing about unarmed charges.
    ASSERT_LT(n, updatesToRunOut(CoExplosive::kArmDelay));
    c.level.frames(n - 1);
    EXPECT_FALSE(c.object->isDead());
    EXPECT_FALSE(c.charge->isArmed());
    EXPECT_EQ(c.hp("/red.P"), 100.0f);
    c.level.frames(1);
    EXPECT_TRUE(c.object->isDead());
    EXPECT_FALSE(c.charge->isArmed());
    EXPECT_EQ(c.hp("/red.P"), 60.0f);
    EXPECT_EQ(c.level.sounds.count("boom"), 1);
}

TEST(CoExplosive, AContactCountsOnlyOnceTheChargeHasArmed) {
    struct Case {
        const char* name;
        int touchAfter;  // updates run before the charge is put against the plate
        bool blows;
    };
    const int armed = updatesToRunOut(CoExplosive::kArmDelay);
    const Case cases[] = {
        {"touch at 0.05 s", 3, false},
        {"touch after arming", armed + 2, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ChargeLevel c(teamShip("red", 1, 0, 0, piece("P", "/plate", 0, 0)) + charge(0, 200));
        c.level.frames(t.touchAfter);
        EXPECT_EQ(c.charge->isArmed(), t.blows);
        c.moveTo(0, 24);
        c.level.frames(3);
        // Takes a surviving charge away before the 30 updates in which it arms. Left at the plate,
        // it would still be touching when armed, and the early contact could not be told from a
        // late one.
        if (!c.object->isDead()) c.moveTo(0, 200);
        c.level.frames(30);
        EXPECT_TRUE(c.charge->isArmed());
        EXPECT_EQ(c.object->isDead(), t.blows);
        EXPECT_EQ(c.hp("/red.P"), t.blows ? 60.0f : 100.0f);
    }
}

// The charge has team 0, as blue has. Without friendly fire the attached A keeps its 100, while B,
// broken off the same ship, loses 20 in both cases.
TEST(CoExplosive, FriendlyFireHitsItsOwnShipWithoutItOnlyPiecesShotOff) {
    for (bool friendly : {false, true}) {
        SCOPED_TRACE(friendly);
        // Blue's attached A and shot-off B, red's C: all within 30 of the charge.
        ChargeLevel c(teamShip("blue", 0, 0, 0, piece("A", "/plate", 0, 0) + piece("B", "/plate", 80, 0)) +
                      teamShip("red", 1, 40, 80, piece("C", "/plate", 0, 0)) +
                      charge(40, 40,
                             std::string("<maxTime>0.01</maxTime><friendlyFire>") + (friendly ? "true" : "false") +
                                 "</friendlyFire>"));
        c.level.pieceOf("/blue.B")->disconnect();
        // The 0.01 s fuse is shorter than one step, so a single update runs it out; B has to be
        // loose before that.
        c.level.frames(1);
        ASSERT_TRUE(c.object->isDead());
        EXPECT_EQ(c.hp("/blue.A"), friendly ? 60.0f : 100.0f);
        EXPECT_EQ(c.hp("/blue.B"), 80.0f);  // loose: no material scaling
        EXPECT_EQ(c.hp("/red.C"), 60.0f);
    }
}

// The charge goes off at y 24, which is 76 from Q's centre at y 100. As 76 is beyond both radii, a
// hit at 64 means that the blast measures to Q's near side. Ice scales 40 by 1.6 to 64; the normal
// type ignores P's freeze and stays at 40.
TEST(CoExplosive, AnIceChargeWidensItsBlastByTheFreezeOfThePieceItTouches) {
    struct Case {
        const char* type;
        float radius;
        bool logged;
    };
    for (const Case& t : {Case{"ice", 64.0f, true}, Case{"normal", 40.0f, false}}) {
        SCOPED_TRACE(t.type);
        // P is touched; Q lies 56 from the charge: inside 64, outside 40.
        ChargeLevel c(teamShip("red", 1, 0, 0,
                               piece("P", "/plate", 0, 0, "<piece><thawRate>0</thawRate></piece>") +
                                   piece("Q", "/plate", 0, 100)) +
                      charge(0, 300, std::string("<radius>40</radius><damageType>") + t.type + "</damageType>"));
        // P's thaw rate of 0 holds this level through the whole arm delay, so the factor at the
        // contact is the expected 1.6.
        c.level.pieceOf("/red.P")->setFreezeLevel(2.25f);
        c.level.frames(updatesToRunOut(CoExplosive::kArmDelay) + 1);
        c.moveTo(0, 24);
        c.level.frames(3);
        ASSERT_TRUE(c.object->isDead());
        EXPECT_NEAR(c.charge->m_radius, t.radius, 1e-4f);
        EXPECT_EQ(c.level.log.saw("explosive", "ice rad x1.60"), t.logged);
        EXPECT_EQ(c.level.log.lines("explosive").size(), t.logged ? 1u : 0u);
        const bool qHit = c.level.pieceOf("/red.Q")->getFreezeLevel() > 0.0f || c.hp("/red.Q") < 100.0f;
        EXPECT_EQ(qHit, t.logged);
    }
}

TEST(CoExplosive, AMissingRadiusOrDamageIsSaidOnceAndCountsAsZero) {
    // Built without the /arms/charge template, which would supply the very value that has to be
    // absent; shape, body and team must therefore be given here.
    const std::string body =
        "<shapeSource><shape><circle><radius>5</radius></circle></shape><density>1</density></shapeSource>"
        "<body><collideBelong><entry>shipPhysical</entry></collideBelong></body><teamOwned/>";
    struct Case {
        const char* missing;
        std::string props;
    };
    const Case cases[] = {
        {"radius", "<maxDamage>20</maxDamage>"},
        {"maxDamage", "<radius>30</radius>"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.missing);
        ChargeLevel c(teamShip("red", 1, 0, 0, piece("P", "/plate", 0, 0)) + "<go name=\"charge\">" + at(0, 22) + body +
                      "<explosive><maxTime>0.2</maxTime>" + t.props + "</explosive></go>");
        c.level.frames(30);
        ASSERT_TRUE(c.object->isDead());
        // Counted after the blast, so a second report at the explosion would fail here too.
        EXPECT_EQ(c.level.log.lines("error").size(), 1u);
        EXPECT_TRUE(c.level.log.saw("error", std::string("explosive on /charge has no ") + t.missing));
        EXPECT_EQ(c.hp("/red.P"), 100.0f);
    }
}

TEST(CoExplosive, APieceChargeArmsWhenItsPieceBreaksOffAndWithoutAPieceSaysSo) {
    // A charge on a piece, armed early by the piece's loss.
    {
        ShipLevel level(teamShip("red", 1, 0, 0,
                                 piece("P", "/plate", 0, 0,
                                       "<explosive><radius>30</radius><maxDamage>5</maxDamage>"
                                       "<disconnectArm>true</disconnectArm></explosive>")));
        CoExplosive* charge = level.go("/red.P")->co<CoExplosive>();
        level.frames(1);
        EXPECT_FALSE(charge->isArmed());
        level.pieceOf("/red.P")->disconnect();
        // No update runs between the disconnection and this check: losing the piece arms the
        // charge directly, not through the count-down.
        EXPECT_TRUE(charge->isArmed());
        EXPECT_TRUE(level.log.lines("error").empty());
    }
    // Without a piece the flag is reported and the charge waits for its delay.
    ChargeLevel c(charge(0, 0, "<disconnectArm>true</disconnectArm>"));
    EXPECT_TRUE(c.level.log.saw("error", "explosive on /charge arms on disconnection but has no piece"));
    // The useless flag leaves the delay as it is: unarmed one update before the count-down ends,
    // armed with the next.
    c.level.frames(updatesToRunOut(CoExplosive::kArmDelay) - 1);
    EXPECT_FALSE(c.charge->isArmed());
    c.level.frames(1);
    EXPECT_TRUE(c.charge->isArmed());
}

}  // namespace
