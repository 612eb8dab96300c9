/*
 * Builds small levels of ships from XML, sets off blasts with applyBlastDamage and reads the
 * healths, sounds and freeze levels back. A plate's material factor decides how much of the damage
 * it takes, and the team given to the blast decides whose attached pieces it spares. BlastLevel
 * runs one frame on construction, so a blast can be set off as soon as it exists.
 */
#include "weapons/BlastDamage.h"

#include "ship/CoShipMaterial.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;
using namespace weapontest;

namespace {

// A plate whose material scales the damage types "test" and "fire" by the factor.
std::string scaledPlate(const std::string& name, float x, float factor, const std::string& extra = "", float y = 0) {
    // std::to_string writes six decimals, so 0.3f goes into the XML as 0.300000.
    const std::string val = "<val>" + std::to_string(factor) + "</val>";
    return piece(name, "/plate", x, y,
                 "<shipMaterial><damageScale><entry><key>test</key>" + val + "</entry><entry><key>fire</key>" + val +
                     "</entry></damageScale></shipMaterial>" + extra);
}

std::string teamShip(const std::string& name, int team, float x, const std::string& body) {
    return ship(name, x, 0, "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + body);
}

struct BlastLevel {
    ShipLevel level;
    explicit BlastLevel(const std::string& gos) : level(gos) { level.frames(1); }  // the bodies enter the world
    // The path must name an object with a health, as the result is dereferenced unchecked.
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
    void blast(int team, const Vec2& at, float radius, float damage, const char* type) {
        applyBlastDamage(level.env.get(), team, at, radius, damage, type);
    }
};

TEST(ApplyBlastDamage, EveryHealthInRangeTakesTheFullDamageAndWeakHitsSoundWeak) {
    struct Case {
        float a, b;
        // One damageWeak sound is expected for the whole blast, not one per plate.
        bool weak;
    };
    // Exactly half still counts as a full hit: 0.5 and 0.5 stay silent, while 0.3 and 0.6 sound
    // weak although one plate takes more than half.
    for (const Case& c : {Case{0.3f, 0.6f, true}, Case{0.5f, 0.5f, false}, Case{1, 1, false}}) {
        SCOPED_TRACE(c.a);
        // The plates reach 20 units to either side of their centres, so both touch the blast's
        // centre at x 0.
        BlastLevel s(teamShip("red", 1, 0, scaledPlate("A", -20, c.a) + scaledPlate("B", 20, c.b)));
        s.blast(0, Vec2(0, 0), 10, 10, "test");
        // With a factor of 0.3 the plate drops to 97 and its neighbour with 0.6 to 94: the damage
        // is neither shared out nor reduced by distance.
        EXPECT_FLOAT_EQ(s.hp("/red.A"), 100.0f - 10.0f * c.a);
        EXPECT_FLOAT_EQ(s.hp("/red.B"), 100.0f - 10.0f * c.b);
        EXPECT_EQ(s.level.sounds.count("damageWeak"), c.weak ? 1 : 0);
    }
    // Nothing with a health in reach: no damage, no sound.
    BlastLevel s(teamShip("red", 1, 0, scaledPlate("A", 0, 0.1f)) +
                 "<go name=\"ground\" templs=\"/ground\">"
                 "<placement><transform><translate>0, 300</translate></transform></placement></go>");
    // The plate's factor of 0.1 would sound weak if it were hit, but the blast ends at y 250, far
    // below it.
    s.blast(0, Vec2(0, 300), 50, 10, "test");
    EXPECT_EQ(s.hp("/red.A"), 100.0f);
    EXPECT_TRUE(s.level.sounds.effects().empty());
}

TEST(ApplyBlastDamage, TheBlastersOwnAttachedPiecesAreSparedButNotThoseShotOff) {
    BlastLevel s(teamShip("blue", 0, 0, scaledPlate("A", 0, 1)));
    s.blast(0, Vec2(0, 0), 10, 10, "test");
    EXPECT_EQ(s.hp("/blue.A"), 100.0f);
    // Team -1 differs from the ship's team 0, so the same blast now counts as foreign and takes
    // 100 to 90.
    s.blast(-1, Vec2(0, 0), 10, 10, "test");
    EXPECT_EQ(s.hp("/blue.A"), 90.0f) << "another team's blast";
    // Once disconnected the piece loses its own team's protection, and the next blast of team 0
    // takes it from 90 to 80.
    s.level.pieceOf("/blue.A")->disconnect();
    s.blast(0, Vec2(0, 0), 10, 10, "test");
    EXPECT_EQ(s.hp("/blue.A"), 80.0f);
}

TEST(ApplyBlastDamage, ASpreaderPassesTheHitOnceToEachWeldedNeighbourButFreezesItself) {
    // S spreads; N1 and N2 are welded to it (N2 twice), X below it spreads
    // too and is spared, F stands far off. Only S lies in the blast.
    const std::string spreader = "<health><damageSpreader>true</damageSpreader></health>";
    BlastLevel s(teamShip("red", 1, 0,
                          scaledPlate("S", 0, 1, spreader) + scaledPlate("N1", -40, 1) + scaledPlate("N2", 40, 1) +
                              scaledPlate("X", 0, 1, spreader, 40) + scaledPlate("F", 400, 1) +
                              weld("w1", -20, 0, {"S", "N1"}) + weld("w2", 20, 0, {"S", "N2"}) +
                              weld("w3", 0, 20, {"S", "N2", "X"})));
    // The blast covers x -5 to 5, while N1 and N2 begin at x -20 and 20, so damage on them must
    // have come through the welds.
    s.blast(0, Vec2(0, -10), 5, 10, "fire");
    EXPECT_EQ(s.hp("/red.S"), 100.0f);
    EXPECT_EQ(s.hp("/red.N1"), 90.0f);
    EXPECT_EQ(s.hp("/red.N2"), 90.0f) << "once, though two welds lead to it";
    EXPECT_EQ(s.hp("/red.X"), 100.0f);
    EXPECT_EQ(s.hp("/red.F"), 100.0f);

    // The ice damage of 2 becomes a freeze level of 2 on the spreader itself, and its neighbour
    // gets none.
    s.blast(0, Vec2(0, -10), 5, 2, "ice");
    EXPECT_EQ(s.level.pieceOf("/red.S")->getFreezeLevel(), 2.0f);
    EXPECT_EQ(s.level.pieceOf("/red.N1")->getFreezeLevel(), 0.0f);
}

TEST(ApplyBlastDamage, AHealthReachedThroughSeveralObjectsTakesOneHit) {
    // The turret's joint and barrel are not shaped; a shaped child stands in.
    BlastLevel s(teamShip("red", 1, 0,
                          scaledPlate("A", 0, 1,
                                      "<go name=\"armour\"><placement/><shapeSource><shape><circle><radius>5</radius>"
                                      "</circle></shape><density>1</density></shapeSource><body/></go>")));
    // Radius 30 covers both the plate and the armour on it, and both lead to A's health: 10 is
    // taken once, not 20.
    s.blast(0, Vec2(0, 0), 30, 10, "test");
    EXPECT_EQ(s.hp("/red.A"), 90.0f);
}

}  // namespace
