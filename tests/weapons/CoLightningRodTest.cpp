/*
 * Tests a rod that pins itself to what it hits, waits a random time and then brings lightning down
 * the vertical line through it, and the gun that launches such rods. Levels are built from XML
 * text; the rod tests place a rod by hand and call onHit directly, so no flight is needed. onHit
 * sets m_strikeTimer, so a test that wants its own delay has to write the timer after the hit,
 * then run frames until the strike. Results are read from piece health, counted sounds and the
 * live objects made from the effect templates. Smaller y is higher up.
 */
#include "weapons/CoLightningRod.h"

#include "fx/CoTileLineBetween.h"
#include "fx/FxTestLevel.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoLightningGun.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// About 1/32767: a draw of 0 becomes 0 and one of 32767 becomes 1.
const float kRandScale = 3.0518509e-05f;

// A ship of the team holding one piece from `templ` at (x, y); `inside` goes
// into the piece.
std::string rodTarget(const std::string& name, int team, const std::string& templ, float x, float y = 0,
                      const std::string& inside = "") {
    // V sits at the ship's own origin, so (x, y) is also the position of the piece, which tests
    // reach as "/<name>.V". The team is held by the ship and not by the piece.
    return ship(
        name, x, y,
        "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("V", templ, 0, 0, inside));
}

// An object from `templ` at (x, y): at the top level, or inside a piece.
std::string loose(const std::string& name, const std::string& templ, float x, float y, bool child = false) {
    // A childOffset counts from the parent: (0, -100) inside a piece at (400, -100) ends up at
    // (400, -200).
    return "<go name=\"" + name + "\" templs=\"" + templ + "\"><placement><" + (child ? "childOffset" : "transform") +
           "><translate>" + std::to_string(x) + ", " + std::to_string(y) + "</translate></" +
           (child ? "childOffset" : "transform") + "></placement></go>";
}

struct RodLevel {
    ShipLevel level;
    explicit RodLevel(const std::string& gos) : level(gos) { level.frames(1); }

    // A rod of the team at the point, made and started as a lightning gun
    // launches one, standing still; `damage` is written unless NaN.
    GameObject* rod(const Vec2& at, int team = 0, float damage = 8.0f, const std::string& templ = "/rod") {
        GoTempl* t = level.env->findTempl(templ);
        StrongPtr<GameObject> made = t->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
        // The turn of 0.3 serves as a marker: tests look for the same angle on the pinned rod and
        // on its fragment.
        made->co<CoPlacement>()->setTransform(Mat3::translation(at) * Mat3::rotation(0.3f));
        made->co<CoTeamOwned>()->m_teamId = team;
        if (!std::isnan(damage)) made->co<CoLightningRod>()->m_damage = damage;
        // Started last, so that the transform, team and damage are already in place when the
        // components start.
        made->start();
        return made.get();
    }
    // The live objects made from the template.
    std::vector<GameObject*> madeFrom(const std::string& templ) {
        // Plain pointers that own nothing; an object that is dead but still listed in m_objects is
        // left out.
        std::vector<GameObject*> found;
        for (const StrongPtr<GameObject>& o : level.env->m_objects)
            if (!o->isDead() && templPathOf(o.get()) == templ) found.push_back(o.get());
        return found;
    }
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
};

TEST(CoLightningRod, PinsItselfAndDrawsItsDelayUniformlyAroundStrikeDelay) {
    for (float delay : {1.0f, 2.5f}) {
        SCOPED_TRACE(delay);
        RodLevel r(rodTarget("red", 1, "/plate", 400));
        GameObject* rod = r.rod(Vec2(300, -20));
        // Written after the rod was started and still expected to rule the timer, so the delay has
        // to be read at the hit.
        rod->co<CoLightningRod>()->m_strikeDelay = delay;
        EXPECT_FALSE(rod->co<CoCannonShell>()->m_explode);
        // Must be taken right before onHit: it foretells the next draw, and another draw in
        // between would make the expected timer wrong.
        RandomGenerator gen = fxtest::syncedGenerator();
        const int draw = gen.next();
        rod->co<CoLightningRod>()->onHit(r.level.go("/red.V"), Vec2(400, -20));
        CoLightningRod* lightning = rod->co<CoLightningRod>();
        EXPECT_TRUE(lightning->m_struck);
        // A draw of 0 gives half the delay and 32767 one and a half times it, so a delay of 2.5
        // yields 1.25 to 3.75.
        EXPECT_FLOAT_EQ(lightning->m_strikeTimer, (float(draw) * kRandScale + 0.5f) * delay);
        EXPECT_GE(lightning->m_strikeTimer, 0.5f * delay);
        EXPECT_LE(lightning->m_strikeTimer, 1.5f * delay + 1e-4f);
        // On the hit point, its rotation kept; the pin at the closest point of the piece.
        const Mat3& at = rod->co<CoPlacement>()->getTransform();
        EXPECT_NEAR(at.getPosition().x(), 400.0f, 1e-3f);
        EXPECT_NEAR(at.getPosition().y(), -20.0f, 1e-3f);
        EXPECT_NEAR(at.getAngle(), 0.3f, 1e-5f);
        ASSERT_NE(lightning->m_joint.get(), nullptr);
        CoRevoluteJoint* pin = lightning->m_joint->co<CoRevoluteJoint>();
        // The rod is the first body and the piece it hit the second.
        EXPECT_EQ(pin->m_body0.get(), rod);
        EXPECT_EQ(pin->m_body1.get(), r.level.go("/red.V"));
        EXPECT_TRUE(pin->m_enableLimit);
        // A second hit is ignored.
        rod->co<CoLightningRod>()->onHit(r.level.go("/red.V"), Vec2(380, 0));
        // Had the second hit moved the rod, x would be 380.
        EXPECT_NEAR(rod->co<CoPlacement>()->getTransform().getPosition().x(), 400.0f, 1e-3f);
    }
}

TEST(CoLightningRod, StrikesTheFirstObjectComingDownTheLineThroughIt) {
    struct Case {
        const char* name;
        std::string gos;
        const char* struck;  // the health that takes the strike, or null
        // The top of the object struck: a plate at y 0 is met at -20, one at -200 at -220.
        float endY;          // where the lightning line ends
        // How often "damageWeak" sounds; it also selects the expected loss, 2 instead of 4.
        int weak;
    };
    // In the armour case the green piece is at y -100 and its child block at -200. The line coming
    // down meets the block first, at -220, yet the health lost is that of the piece holding it.
    const Case cases[] = {
        {"the piece it is pinned to", "", "/red.V", -20, 0},
        {"its own team above it", rodTarget("ally", 0, "/plate", 400, -200), "/ally.V", -220, 0},
        {"an enemy above it", rodTarget("green", 2, "/plate", 400, -200), "/green.V", -220, 0},
        {"a part without health passes to its parent",
         rodTarget("green", 2, "/plate", 400, -100, loose("armour", "/block", 0, -100, true)), "/green.V", -220, 0},
        {"nothing to burn", loose("rock", "/block", 400, -200), nullptr, -220, 0},
        {"a shield absorbs it", loose("shield", "/shieldShell", 400, -200), nullptr, -220, 0},
        {"weak against it", rodTarget("green", 2, "/fireproofPlate", 400, -200), "/green.V", -220, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RodLevel r(rodTarget("red", 1, "/plate", 400) + c.gos);
        std::vector<std::pair<std::string, float>> before;
        // Just the ships of the case exist. Health is noted before the hit, so that pieces the
        // lightning should miss, such as red below an ally, are checked for no loss too.
        for (const char* path : {"/red.V", "/ally.V", "/green.V"})
            if (r.level.go(path)) before.emplace_back(path, r.hp(path));
        GameObject* rodObject = r.rod(Vec2(300, -20));
        CoLightningRod* rod = rodObject->co<CoLightningRod>();
        rod->onHit(r.level.go("/red.V"), Vec2(400, -20));
        // Replaces the random delay drawn by onHit, so that the next frame strikes.
        rod->m_strikeTimer = 0;
        r.level.frames(1);
        EXPECT_TRUE(rodObject->isDead());
        // A null `struck` becomes the empty string, which equals none of the paths, so no piece
        // may lose health. Otherwise the rod's 8 damage costs the struck piece 4, or 2 when weak.
        for (const auto& [path, hp] : before) {
            // The wood plate takes half of fire, the fireproof one a quarter.
            const float taken = path == std::string(c.struck ? c.struck : "") ? (c.weak ? 2.0f : 4.0f) : 0.0f;
            EXPECT_NEAR(r.hp(path), hp - taken, 1e-3f) << path;
        }
        EXPECT_EQ(r.level.sounds.count("damageWeak"), c.weak);
        EXPECT_EQ(r.level.sounds.count("lightningThunder"), 1);
        const std::vector<GameObject*> lines = r.madeFrom("/lightningLine");
        ASSERT_EQ(lines.size(), 1u);
        CoTileLineBetween* line = lines[0]->co<CoTileLineBetween>();
        EXPECT_NEAR(line->m_p0.x(), 400.0f, 1e-3f);
        // The line starts kStrikeHeight above the rod and ends on the first object met, which need
        // not be the one the rod is pinned to.
        EXPECT_NEAR(line->m_p0.y(), -20.0f - CoLightningRod::kStrikeHeight, 1e-2f);
        EXPECT_NEAR(line->m_p1.x(), 400.0f, 1e-3f);
        EXPECT_NEAR(line->m_p1.y(), c.endY, 0.5f);
        EXPECT_FLOAT_EQ(line->m_color0.w(), 0.0f);
        EXPECT_FLOAT_EQ(line->m_color1.w(), 1.0f);
        const std::vector<GameObject*> sparks = r.madeFrom("/spark");
        ASSERT_EQ(sparks.size(), 1u);
        // The spark belongs where the line ends, not at the rod: at -220 when something stands
        // above, although the rod is at -20.
        EXPECT_NEAR(sparks[0]->co<CoPlacement>()->getTransform().getPosition().y(), c.endY, 0.5f);
        const std::vector<GameObject*> fragments = r.madeFrom("/rodFragment");
        ASSERT_EQ(fragments.size(), 1u);
        EXPECT_NEAR(fragments[0]->co<CoPlacement>()->getTransform().getAngle(), 0.3f, 1e-5f);
    }
}

TEST(CoLightningRod, WaitsItsDelayBeforeTheStrike) {
    RodLevel r(rodTarget("red", 1, "/plate", 400));
    GameObject* rodObject = r.rod(Vec2(300, -20));
    CoLightningRod* rod = rodObject->co<CoLightningRod>();
    rod->onHit(r.level.go("/red.V"), Vec2(400, -20));
    // With frames of 1/60 s, 25 of them make 0.42 s, short of the delay, and 35 make 0.58 s, past
    // it.
    rod->m_strikeTimer = 0.5f;
    r.level.frames(25);
    EXPECT_FALSE(rodObject->isDead());
    EXPECT_FLOAT_EQ(r.hp("/red.V"), 100.0f);
    r.level.frames(10);
    EXPECT_TRUE(rodObject->isDead());
    EXPECT_LT(r.hp("/red.V"), 100.0f);
}

TEST(CoLightningRod, BreaksUpWithoutAStrikeOnItsOwnTeamOrWhenItsAnchorDies) {
    for (bool ownTeam : {true, false}) {
        SCOPED_TRACE(ownTeam);
        RodLevel r(rodTarget("red", 1, "/plate", 400));
        // Team 1 is the plate's own team; team 0 makes the plate an enemy.
        GameObject* rodObject = r.rod(Vec2(300, -20), ownTeam ? 1 : 0);
        rodObject->co<CoLightningRod>()->onHit(r.level.go("/red.V"), Vec2(400, -20));
        // On its own team the rod has to be dead as soon as onHit returns, with no frame run. On
        // an enemy it lives until the frame after its anchor is destroyed.
        if (!ownTeam) {
            EXPECT_FALSE(rodObject->isDead());
            r.level.destroy("/red.V");
            r.level.frames(1);
        }
        EXPECT_TRUE(rodObject->isDead());
        EXPECT_EQ(r.madeFrom("/rodFragment").size(), 1u);
        EXPECT_TRUE(r.madeFrom("/lightningLine").empty());
        EXPECT_EQ(r.level.sounds.count("lightningThunder"), 0);
        if (ownTeam) {
            EXPECT_FLOAT_EQ(r.hp("/red.V"), 100.0f);
        }
    }
}

TEST(CoLightningRod, WithoutStrikeDelayOrDamageItSaysSoAndUsesZero) {
    struct Case {
        const char* name;
        const char* templ;
        // NaN makes rod() leave m_damage as the template made it.
        float damage;
        const char* says;
    };
    const Case cases[] = {
        {"no damage", "/rod", NAN, "has no damage"},
        {"no strike delay", "/rodWithoutDelay", 8.0f, "has no strikeDelay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RodLevel r(rodTarget("red", 1, "/plate", 400));
        GameObject* rodObject = r.rod(Vec2(300, -20), 0, c.damage, c.templ);
        CoLightningRod* rod = rodObject->co<CoLightningRod>();
        rod->onHit(r.level.go("/red.V"), Vec2(400, -20));
        EXPECT_TRUE(r.level.log.saw("error", c.says));
        if (std::isnan(c.damage)) {
            EXPECT_FLOAT_EQ(rod->m_damage, 0.0f);
            // This template has a strike delay, so the timer was drawn at random and is cleared to
            // strike in the next frame. Without a delay it is zero already, as any draw times 0 is
            // 0.
            rod->m_strikeTimer = 0;
        } else {
            EXPECT_FLOAT_EQ(rod->m_strikeTimer, 0.0f);
        }
        r.level.frames(1);
        EXPECT_TRUE(rodObject->isDead());
        // Zero damage still lets the rod strike and die, but costs no health; 8 damage against the
        // wood plate costs 4.
        EXPECT_FLOAT_EQ(r.hp("/red.V"), std::isnan(c.damage) ? 100.0f : 96.0f);
    }
}

// Ship "blue" of team 0 with a lightning gun G0 at (40, 0).
std::string lightningShip(const std::string& offset = "") {
    // A dps of 10 at a fire rate of 2 makes 5 damage for one shot.
    return ship("blue", 0, 0,
                "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                    "<go name=\"G0\" templs=\"/turret\"><placement><childOffset><translate>40, 0</translate>" + offset +
                    "</childOffset></placement><gun><fireRate>2</fireRate><dps>10</dps></gun>"
                    "<cannonTargetSource/><lightningGun><bulletTempl>/rod</bulletTempl></lightningGun></go>");
}

TEST(CoLightningGun, AimsByItsMirroring) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        RodLevel r(lightningShip(mirrored ? "<xmirror/>" : ""));
        CoRevoluteJoint* joint = r.level.go("/blue.G0.joint")->co<CoRevoluteJoint>();
        // Mirroring flips the sign of the angle, so the tilt stays the same relative to the gun.
        EXPECT_FLOAT_EQ(joint->m_targetAngle, mirrored ? 0.05f : -0.05f);
        EXPECT_TRUE(joint->m_enableTargetAngle);
        EXPECT_FALSE(joint->m_enableLimit);
        EXPECT_FLOAT_EQ(joint->m_targetAngleGain, 30.0f);
    }
}

TEST(CoLightningGun, ARodFliesPinsAndStrikesForOneShotOfDamage) {
    RodLevel r(lightningShip() + rodTarget("red", 1, "/plate", 400));
    GameObject* gun = r.level.go("/blue.G0");
    // An arbitrary group set on the gun, to show that the rod takes it over.
    gun->co<CoBody>()->m_filterGroup2 = 7;
    // A pure translation leaves the fire spot without a turn, so the whole launch speed is
    // expected along x.
    r.level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(70, 0)));
    gun->co<CoLightningGun>()->onFire();
    const std::vector<GameObject*> rods = r.madeFrom("/rod");
    ASSERT_EQ(rods.size(), 1u);
    GameObject* rod = rods[0];
    EXPECT_FLOAT_EQ(rod->co<CoLightningRod>()->m_damage, 5.0f);
    EXPECT_EQ(rod->co<CoTeamOwned>()->m_teamId, 0);
    EXPECT_EQ(rod->co<CoBody>()->m_filterGroup2, 7);
    EXPECT_NEAR(rod->co<CoBody>()->getLinearVelocity().x(), 700.0f, 1e-2f);
    // From x 70 to the plate at 400 is at most 330, under half a second at 700 per second, so 60
    // frames are ample for the hit. The next 120 leave time for the drawn delay.
    r.level.frames(60);
    EXPECT_TRUE(rod->co<CoLightningRod>()->m_struck);
    r.level.frames(120);
    EXPECT_TRUE(rod->isDead());
    // Half of the shot's 5 damage gets through the wood plate: 100 - 2.5.
    EXPECT_NEAR(r.hp("/red.V"), 97.5f, 1e-3f);
}

}  // namespace
