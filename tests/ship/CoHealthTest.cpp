/*
 * Checks how a hit on a ship piece becomes a returned factor, lost hit points, a white flash, a
 * grey tint and, at zero, a death. The tests build a small ship from level XML, call damage() on
 * one piece's CoHealth and read the outcome from the health, the piece and its art. Hit points and
 * tint are read straight after the call, while the flash needs a frame to pass. The material's
 * factors, the ice on the piece and its connection to the ship decide the result, so a test sets
 * these before it hits. Spreader pieces hand their hits to welded neighbours instead, which the
 * last tests cover.
 */
#include "ship/CoHealth.h"

#include "ShipTestLevel.h"
#include "ship/CoShipMaterial.h"

#include <gtest/gtest.h>

#include <vector>

using namespace shiptest;

namespace {

// One wooden plate (fire 0.5, crush 2, others 0.19) under a ship, welded to a core.
std::string onePlate(const std::string& shipProps = "", const std::string& plateExtra = "") {
    // The weld at 20 lies between the core at 0 and the plate at 40. Without a maxHp in plateExtra
    // the plate starts with 100 hit points, and several tests below count on that number.
    return ship("ship", 0, 0,
                piece("V", "/core", 0, 0) + piece("P", "/plate", 40, 0, plateExtra) + weld("w", 20, 0, {"V", "P"}),
                shipProps);
}

// One hit and its expected results. With 1000 hit points, hpLost is simply amount x factor: 100 of
// crush at factor 2 costs 200.
struct DamageCase {
    const char* name;
    const char* type;
    float amount;
    bool disconnected;
    float freezeLevel;
    float factor;  // returned
    float hpLost;  // of 1000
    float flash;   // the flash's white after the hit
};

// Fire gives 0.5 on the bare plate and 0.7 with a freeze level of 1, so ice adds 0.2 here. The
// flash follows the factor, not the amount: 0.19 and 0.5 flash weakly at 0.3, 0.7 and 2.0 strongly
// at 1.0, and even a hit of zero flashes. A disconnected piece ignores its material and does not
// flash.
TEST(CoHealth, TheMaterialScalesEachTypeWhileThePieceIsConnected) {
    const std::vector<DamageCase> cases = {
        {"a listed type", "fire", 100, false, 0, 0.5f, 50, 0.3f},
        {"a factor above one", "crush", 100, false, 0, 2.0f, 200, 1.0f},
        {"an unlisted type", "ballistic", 100, false, 0, 0.19f, 19, 0.3f},
        {"ice on the piece adds to other types", "fire", 100, false, 1, 0.7f, 70, 1.0f},
        {"a loose piece takes the whole amount", "fire", 100, true, 0, 1.0f, 100, 0.0f},
        {"a hit of nothing still counts", "fire", 0, false, 0, 0.5f, 0, 0.3f},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(onePlate("", "<health><maxHp>1000</maxHp></health>"));
        CoPiece* piece = level.pieceOf("/ship.P");
        CoHealth* health = level.healthOf("/ship.P");
        piece->setFreezeLevel(c.freezeLevel);
        // No thaw, so the ice stays as set through the frame that runs below.
        piece->setThawRate(0);
        if (c.disconnected) piece->disconnect();
        int damaged = 0;
        health->m_damagedEvent->subscribe(level.go("/ship.P"), [&] { ++damaged; });
        EXPECT_NEAR(health->damage(c.amount, c.type), c.factor, 1e-6f);
        EXPECT_NEAR(1000 - health->m_hp, c.hpLost, 1e-3f);
        EXPECT_EQ(damaged, 1);
        level.frames(1);  // the flash fades for one frame from 0.15 s
        const Vec4 added = artColorAdd(level.go("/ship.P"));
        // The flash fades linearly. At 1/60 s a frame, 8/9 of the white is left after one: 0.889
        // for a strong flash, 0.267 for a weak one.
        const float white = c.flash * (0.15f - kDt) / 0.15f;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(added[i], white, 1e-4f);
        EXPECT_EQ(added.w(), 0.0f);
    }
}

// Ice goes to the freeze level unscaled, so 5 of ice gives level 5 while hit points, tint and
// flash stay untouched. The fire hit then gets 0.7, the same as at level 1 in the table above:
// more ice does not raise the factor further here.
TEST(CoHealth, IceFreezesThePieceInsteadOfHurtingIt) {
    ShipLevel level(onePlate());
    CoHealth* health = level.healthOf("/ship.P");
    EXPECT_EQ(health->damage(5, "ice"), 1.0f);
    EXPECT_EQ(health->m_hp, 100.0f);
    EXPECT_EQ(artColorScale(level.go("/ship.P")), Vec4(1, 1, 1, 1));
    EXPECT_EQ(artColorAdd(level.go("/ship.P")), Vec4(0, 0, 0, 0));
    EXPECT_EQ(level.pieceOf("/ship.P")->getFreezeLevel(), 5.0f);
    // The ice makes the material weaker against the next hit.
    EXPECT_NEAR(health->damage(10, "fire"), 0.7f, 1e-6f);
}

// The rows fit 0.2 + 0.8 x hp / maxHp, rounded to the nearest tenth: 25 of 100 gives 0.4, and 1 of
// 100 gives 0.208, shown as 0.2.
TEST(CoHealth, TintsTheArtGreyInTenthsAsHitPointsFall) {
    const struct {
        float maxHp, hpLeft;
        float grey;
    } cases[] = {
        {100, 100, 1.0f},                   // a hit of nothing at full health
        {80, 40, 0.6f},                     // half
        {100, 25, 0.4f},  {100, 35, 0.5f},  // 0.48 before the steps rounds up
        {100, 1, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hpLeft << " of " << c.maxHp);
        ShipLevel level(onePlate("", "<health><maxHp>" + std::to_string(c.maxHp) + "</maxHp></health>"));
        CoHealth* health = level.healthOf("/ship.P");
        // Dividing by the plate's ballistic factor makes the loss come out as wanted: for 40 of 80
        // the hit is about 210.5, and 210.5 x 0.19 = 40.
        health->damage((c.maxHp - c.hpLeft) / 0.19f, "ballistic");
        EXPECT_NEAR(health->m_hp, c.hpLeft, 1e-3f);
        const Vec4 tint = artColorScale(level.go("/ship.P"));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(tint[i], c.grey, 1e-6f);
        EXPECT_EQ(tint.w(), 1.0f);
        // The welded core was not hit: its art keeps its colours.
        EXPECT_EQ(artColorScale(level.go("/ship.V")), Vec4(1, 1, 1, 1));
    }
}

// The plate's 100 becomes 150, and the piece starts full at the scaled value.
TEST(CoHealth, TheShipsMultiplierScalesMaxHp) {
    ShipLevel level(onePlate("<healthMultiplier>1.5</healthMultiplier>"));
    EXPECT_EQ(level.healthOf("/ship.P")->m_maxHp, 150.0f);
    EXPECT_EQ(level.healthOf("/ship.P")->m_hp, 150.0f);
}

TEST(CoHealth, WithoutMaxHpEveryHitIsIgnoredAndNothingIsNaN) {
    for (const char* maxHp : {"", "<health><maxHp>0</maxHp></health>"}) {
        SCOPED_TRACE(maxHp);
        ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0) + piece("Q", "/hull", 40, 0, maxHp)));
        CoHealth* health = level.healthOf("/ship.Q");
        EXPECT_EQ(health->m_hp, 0.0f);
        // An ignored hit returns 1, not the material's factor, and having 0 hit points does not
        // kill the piece.
        EXPECT_EQ(health->damage(10, "fire"), 1.0f);
        EXPECT_FALSE(level.go("/ship.Q")->isDead());
        EXPECT_EQ(artColorScale(level.go("/ship.Q")), Vec4(1, 1, 1, 1));
        // Hit points set by hand without a maxHp tint the darkest grey, not NaN.
        health->m_hp = 50;
        health->damage(10, "fire");
        EXPECT_NEAR(artColorScale(level.go("/ship.Q")).x(), 0.2f, 1e-6f);
    }
}

TEST(CoHealth, TheHitThatReachesZeroKillsOnceAfterTheDeathEvent) {
    ShipLevel level(onePlate());
    GameObject* p = level.go("/ship.P");
    CoHealth* health = p->co<CoHealth>();
    int deaths = 0;
    bool aliveAtDeath = false;
    health->m_deathEvent->subscribe(level.go("/ship"), [&] {
        ++deaths;
        // Reading isDead() inside the callback is what proves the order: the event fires first,
        // then the object is killed.
        aliveAtDeath = !p->isDead();
    });
    EXPECT_EQ(health->damage(50, "crush"), 2.0f);  // exactly 100
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(aliveAtDeath);
    EXPECT_TRUE(p->isDead());
    // A dead piece ignores further hits: it returns 1 instead of the crush factor 2 and fires no
    // second death event.
    EXPECT_EQ(health->damage(50, "crush"), 1.0f);
    EXPECT_EQ(deaths, 1);
}

// A spreader S welded to two plates whose materials give 0.2 and 0.6 for fire.
std::string spreaderShip(bool secondIsSpreader) {
    // The weld w3 joins S, N1 and N2, so S reaches both neighbours twice and has to filter out the
    // duplicates.
    const std::string n1 =
        "<shipMaterial><damageScale><entry><key>fire</key><val>0.2</val></entry></damageScale>"
        "</shipMaterial>";
    const std::string n2 = secondIsSpreader ? std::string("<health><damageSpreader>true</damageSpreader></health>")
                                            : "<shipMaterial><damageScale><entry><key>fire</key><val>0.6</val></entry>"
                                              "</damageScale></shipMaterial>";
    return ship("ship", 0, 0,
                piece("S", "/core", 0, 0, "<health><damageSpreader>true</damageSpreader></health>") +
                    piece("N1", "/plate", -40, 0, n1) + piece("N2", "/plate", 40, 0, n2) +
                    weld("w1", -20, 0, {"S", "N1"}) + weld("w2", 20, 0, {"S", "N2"}) +
                    weld("w3", 0, 0, {"S", "N1", "N2"}));
}

TEST(CoHealth, ASpreadersTargetsAreItsLiveNonSpreadingNeighboursOnceInWeldOrder) {
    struct Case {
        const char* name;
        bool secondIsSpreader;
        // destroy() takes the path without the leading slash that the target paths carry.
        const char* destroyed;  // a neighbour destroyed first, or null
        std::vector<const char*> targets;
    };
    const Case cases[] = {
        {"two plates, N1 welded twice", false, nullptr, {"/ship.N1", "/ship.N2"}},
        {"a spreader beside", true, nullptr, {"/ship.N1"}},
        {"a plate destroyed", false, "ship.N1", {"/ship.N2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(spreaderShip(c.secondIsSpreader));
        if (c.destroyed) level.destroy(c.destroyed);
        std::vector<GameObject*> expected;
        for (const char* path : c.targets) expected.push_back(level.go(path));
        std::vector<GameObject*> targets;
        for (const StrongPtr<GameObject>& o : level.healthOf("/ship.S")->spreadTargets()) targets.push_back(o.get());
        // Comparing whole vectors checks the order too, and a neighbour listed twice would fail.
        EXPECT_EQ(targets, expected);
    }
}

TEST(CoHealth, ASpreaderPassesTheWholeHitToItsNeighboursAndAveragesTheirFactors) {
    ShipLevel level(spreaderShip(false));
    CoHealth* s = level.healthOf("/ship.S");
    // The average of 0.2 and 0.6. The hit is not split: both plates take the full 10, so N1 loses
    // 2 and N2 loses 6, while S loses nothing.
    EXPECT_NEAR(s->damage(10, "fire"), 0.4f, 1e-6f);
    EXPECT_EQ(s->m_hp, 100.0f);
    EXPECT_NEAR(level.healthOf("/ship.N1")->m_hp, 98.0f, 1e-4f);  // once, though welded to S twice
    EXPECT_NEAR(level.healthOf("/ship.N2")->m_hp, 94.0f, 1e-4f);
    // Crush of loose pieces and ice stay on the spreader.
    EXPECT_NEAR(s->damage(10, "discoCrush"), 0.19f, 1e-6f);
    // The spreader's own factor applies here: 10 x 0.19 = 1.9 lost.
    EXPECT_NEAR(s->m_hp, 98.1f, 1e-4f);
    s->damage(3, "ice");
    EXPECT_EQ(level.pieceOf("/ship.S")->getFreezeLevel(), 3.0f);
}

TEST(CoHealth, ASpreaderWithOnlySpreadersAroundHurtsNobody) {
    ShipLevel level(spreaderShip(true));
    CoHealth* s = level.healthOf("/ship.S");
    // N1 still takes it; with N1 gone only the other spreader is left.
    level.destroy("ship.N1");
    // With no target left the hit is dropped: the spreader does not take it itself, and the
    // returned 1 stands in for an average over nothing.
    EXPECT_EQ(s->damage(10, "fire"), 1.0f);
    EXPECT_EQ(s->m_hp, 100.0f);
    EXPECT_EQ(level.healthOf("/ship.N2")->m_hp, 100.0f);
}

}  // namespace
