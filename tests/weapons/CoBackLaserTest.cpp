/*
 * Fires a back-mounted laser from a fixed turret at plates, shields and blocks, and follows one
 * shot from onFire through the warm-up and the damage ticks to the moment the gun resumes.
 * LaserLevel puts a recorder behind the barrel's animator before the first frame, then lets a test
 * aim the fire spot, start the shot and run frames. The beam follows the fire spot frame by frame,
 * so aiming again in mid-shot changes or removes the target. The tests read the laser's and gun's
 * own fields, together with healths, sounds and log lines.
 */
#include "weapons/CoBackLaser.h"

#include "fx/CoTileLineBetween.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" of team 0: its core at the origin and a laser turret G0 at
// (40, 0) whose fire spot lies at (70, 0), pointing along +x.
std::string laserShip(const std::string& laserXml = "<lineTempl>/beamLine</lineTempl><maxRange>1000</maxRange>",
                      const std::string& gunXml = "<fireRate>1</fireRate><dps>10</dps>",
                      const std::string& templ = "/turret") {
    // The laser and gun XML replace the whole content of their elements, so a caller that changes
    // one setting must repeat the others, such as maxRange.
    return ship("blue", 0, 0,
                "<teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                    piece("G0", templ, 40, 0, "<gun>" + gunXml + "</gun><backLaser>" + laserXml + "</backLaser>"));
}

// A ship of the team holding one piece from `templ` at (x, y).
std::string target(const std::string& name, int team, const std::string& templ, float x, float y = 0) {
    // The piece sits at its ship's origin, so x and y are also the piece's own position, and its
    // path is the ship's name followed by .V.
    return ship(name, x, y,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("V", templ, 0, 0));
}

// A lone object from `templ` at (x, y) with no team.
std::string loose(const std::string& name, const std::string& templ, float x, float y = 0) {
    return "<go name=\"" + name + "\" templs=\"" + templ + "\"><placement><transform><translate>" + std::to_string(x) +
           ", " + std::to_string(y) + "</translate></transform></placement></go>";
}

// Records the requests an animator is given.
struct AnimRecorder {
    std::vector<std::string> names;
    std::vector<AnimPlayParams> requests;
    // The request is copied, so a test can still read it after the caller's object is gone.
    void playAnim(AnimPlayParams* p) {
        names.push_back(p->m_name);
        requests.push_back(*p);
    }
    // With no current animation reported, nothing appears to be playing already when a request
    // comes in.
    AnimPlayParams* currentAnim() { return nullptr; }
    // Saying yes to all names lets the laser ask for "fire" and "idle" without real animation
    // data.
    bool hasAnim(const std::string&) const { return true; }
};

// Members are initialised in the order they are declared, so level must stay ahead of gun, which
// is looked up in it.
struct LaserLevel {
    ShipLevel level;
    GameObject* gun;
    AnimRecorder barrel;
    StrongPtr<CoAnimator> animator;

    explicit LaserLevel(const std::string& gos) : level(gos), gun(level.go("/blue.G0")) {
        GameObject* barrelObject = gun->findChild("barrel");
        animator = new CoAnimator;
        // The recorder takes the animator's place before the first frame runs, so requests made
        // from then on are recorded.
        barrelObject->setComponent(CoAnimator::typeName(), animator.get());
        animator->setSource(&barrel);
        level.frames(1);
    }

    CoBackLaser* laser() { return gun->co<CoBackLaser>(); }
    CoGun* gunCo() { return gun->co<CoGun>(); }
    // Points the fire spot along +x from (70, y).
    void aimFrom(float y) {
        // The whole transform is replaced, rotation included, so this also undoes an earlier
        // aimAway.
        level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(70, y)));
    }
    // Points the fire spot straight up, where nothing is.
    void aimAway() {
        // Turning by minus a quarter circle takes the x axis to -y, which is up because y grows
        // down the screen.
        level.go("/blue.G0.barrel.fireSpot")
            ->co<CoPlacement>()
            ->setTransform(Mat3::translation(Vec2(70, 0)) * Mat3::rotation(-1.5707963f));
    }
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
    // Needs a lit beam: m_line is null while nothing is hit, and this does not check it.
    Vec2 beamEnd() { return laser()->m_line->co<CoTileLineBetween>()->m_p1; }
    // Runs frames until the environment clock has moved on by `seconds`.
    void run(float seconds) { level.frames(int(seconds / kDt + 0.5f)); }
};

TEST(CoBackLaser, LightsTheFirstEnemyWithAHealthOrAShieldOnTheRay) {
    struct Case {
        const char* name;
        std::string gos;
        const char* target;
        float endX;  // where the beam line ends
    };
    // Plates, blocks and shells reach 20 units from their centres, so a plate at 400 stops the
    // beam at 380 and a shield at 250 stops it at 230. In the last case the nearer enemy comes
    // second in the level, so order of creation cannot pass for distance.
    const Case cases[] = {
        {"own team passed through", target("ally", 0, "/plate", 200) + target("red", 1, "/plate", 400), "/red.V", 380},
        {"nothing to burn passed through", loose("rock", "/block", 200) + target("red", 1, "/plate", 400), "/red.V",
         380},
        {"a shield stops it", loose("shield", "/shieldShell", 250) + target("red", 1, "/plate", 400), "/shield", 230},
        {"the nearest of two enemies", target("red", 1, "/plate", 500) + target("green", 2, "/plate", 300), "/green.V",
         280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaserLevel l(laserShip() + c.gos);
        l.aimFrom(0);
        l.laser()->onFire();
        l.level.frames(1);
        // The checks below go through m_line, so the test must stop here if no beam was lit.
        ASSERT_NE(l.laser()->m_line.get(), nullptr);
        EXPECT_EQ(l.laser()->m_target.get(), l.level.go(c.target));
        EXPECT_NEAR(l.beamEnd().x(), c.endX, 0.5f);
        EXPECT_NEAR(l.beamEnd().y(), 0.0f, 1e-3f);
        EXPECT_NEAR(l.laser()->m_line->co<CoTileLineBetween>()->m_p0.x(), 70.0f, 1e-3f);
        EXPECT_EQ(l.level.sounds.count("laserFireStart"), 1);
        EXPECT_EQ(l.level.sounds.count("laserFireLoop"), 1);
        // Calling back() on an empty vector is undefined, hence an assertion that ends the test.
        ASSERT_FALSE(l.barrel.requests.empty());
        EXPECT_EQ(l.barrel.requests.back().m_name, "fire");
        EXPECT_TRUE(l.barrel.requests.back().m_loop);
        EXPECT_TRUE(l.barrel.requests.back().m_loopSet);
        // The gun is held while the beam is on, and its cooldown has to wait for the end of the
        // shot.
        EXPECT_TRUE(l.gunCo()->m_held);
    }
}

TEST(CoBackLaser, APartWithoutHealthPassesTheBeamToItsParent) {
    // The block has no health of its own. It sits 40 units in front of the core, centred at x 360,
    // so its near face is at 340.
    const std::string red =
        ship("red", 400, 0,
             "<teamOwned><teamId>1</teamId></teamOwned>" +
                 piece("V", "/core", 0, 0,
                       "<go name=\"armour\" templs=\"/block\"><placement><childOffset><translate>-40, 0</translate>"
                       "</childOffset></placement></go>"));
    LaserLevel l(laserShip() + red);
    l.aimFrom(0);
    l.laser()->onFire();
    l.level.frames(1);
    EXPECT_EQ(l.laser()->m_target.get(), l.level.go("/red.V"));
    // The beam ends on the armour it struck, although the target that burns is the core behind it.
    EXPECT_NEAR(l.beamEnd().x(), 340.0f, 0.5f);
}

TEST(CoBackLaser, AWholeShotDealsTheGunsDamageOverTheBeamInHalfSecondTicks) {
    // fireRate 1, dps 10 and the default beam: 10 x (1 + 4) / 3.5 x 0.5 per
    // tick, seven ticks in 3.5 s of burning; the wood plate takes half of fire.
    LaserLevel l(laserShip() + target("red", 1, "/plate", 400));
    EXPECT_NEAR(l.laser()->m_damagePerTick, 7.142857f, 1e-4f);
    l.aimFrom(0);
    l.laser()->onFire();
    l.run(0.5f);
    EXPECT_FLOAT_EQ(l.hp("/red.V"), 100.0f) << "nothing during the warm-up";
    // Now 0.6 s into the shot, the first tick has fallen: half of 7.142857 is 3.571, leaving about
    // 96.43.
    l.run(0.1f);
    EXPECT_NEAR(l.hp("/red.V"), 100.0f - 7.142857f * 0.5f, 1e-3f);
    l.run(0.3f);
    EXPECT_NEAR(l.hp("/red.V"), 100.0f - 7.142857f * 0.5f, 1e-3f) << "no second tick within 0.5 s";
    // This brings the shot to 4.4 s, past the half-second warm-up and 3.5 s of burning. Seven
    // ticks of 3.571 take 25, leaving 75.
    l.run(3.5f);
    EXPECT_NEAR(l.hp("/red.V"), 75.0f, 1e-3f);
    EXPECT_FALSE(l.laser()->m_firing);
    EXPECT_EQ(l.laser()->m_line.get(), nullptr);
    EXPECT_FALSE(l.gunCo()->m_held) << "the beam time is spent: the gun resumes";
    // A fireRate of 1 means one second between shots, and that wait starts after the beam, not at
    // its beginning.
    EXPECT_NEAR(l.gunCo()->m_cooldown, 1.0f, 0.05f);
    EXPECT_EQ(l.barrel.names.back(), "idle");
}

TEST(CoBackLaser, AShieldTakesNothingButSpendsTheTick) {
    LaserLevel l(laserShip() + loose("shield", "/shieldShell", 250) + target("red", 1, "/plate", 400));
    l.aimFrom(0);
    l.laser()->onFire();
    // This runs just past the half-second warm-up, so the first tick is due and falls on the
    // shield.
    l.run(0.6f);
    const float tickAfter = l.laser()->m_nextDamageTime;
    // The next tick must lie within half a second of the clock on either side, which shows that
    // the shield used up a tick in the usual rhythm.
    EXPECT_GT(tickAfter, l.level.env->m_time - 0.5f);
    EXPECT_LT(tickAfter, l.level.env->m_time + 0.5f);
    EXPECT_FLOAT_EQ(l.hp("/red.V"), 100.0f);
    EXPECT_EQ(l.level.sounds.count("damageWeak"), 0);
    EXPECT_FALSE(l.level.log.saw("missing component")) << "a shield is never asked for a health";
}

TEST(CoBackLaser, WithNothingToHitTheBeamGoesOffButTheShotWaits) {
    LaserLevel l(laserShip() + target("red", 1, "/plate", 400));
    l.aimFrom(0);
    l.laser()->onFire();
    l.run(1.0f);
    // The beam time used so far is kept to compare with the value after the long wait.
    const float onTime = l.laser()->m_onTime;
    l.aimAway();
    l.level.frames(1);
    EXPECT_EQ(l.laser()->m_line.get(), nullptr);
    EXPECT_EQ(l.laser()->m_fireEffect.get(), nullptr);
    EXPECT_EQ(l.barrel.names.back(), "idle");
    EXPECT_TRUE(l.laser()->m_firing);
    EXPECT_TRUE(l.gunCo()->m_held);
    // Five seconds is longer than the four a beam lasts, so the shot would have ended here if its
    // time had kept running.
    l.run(5.0f);
    EXPECT_FLOAT_EQ(l.laser()->m_onTime, onTime) << "beam time waits for a target";
    EXPECT_TRUE(l.gunCo()->m_held);
    l.aimFrom(0);
    l.level.frames(1);
    EXPECT_NE(l.laser()->m_line.get(), nullptr);
    // The start sound belongs to lighting the beam, so one shot that is interrupted once plays it
    // twice.
    EXPECT_EQ(l.level.sounds.count("laserFireStart"), 2);
}

TEST(CoBackLaser, ANewTargetRestartsTheWarmUp) {
    // Both targets stand at x 400 but 200 units apart in y, so moving the fire spot from y 0 to
    // 200 swaps one for the other without turning the beam.
    LaserLevel l(laserShip() + target("red", 1, "/plate", 400) + target("green", 1, "/plate", 400, 200));
    l.aimFrom(0);
    l.laser()->onFire();
    l.run(0.4f);
    GameObject* firstEffect = l.laser()->m_fireEffect.get();
    ASSERT_NE(firstEffect, nullptr);
    l.aimFrom(200);
    l.run(0.4f);
    EXPECT_EQ(l.laser()->m_target.get(), l.level.go("/green.V"));
    EXPECT_NE(l.laser()->m_fireEffect.get(), firstEffect) << "the hit-point effect is made anew";
    EXPECT_TRUE(firstEffect->isDead());
    EXPECT_FLOAT_EQ(l.hp("/red.V"), 100.0f);
    EXPECT_FLOAT_EQ(l.hp("/green.V"), 100.0f) << "0.8 s of beam but only 0.4 s on this target";
    // That makes 0.6 s on the second target, past its own half-second warm-up, so its first tick
    // has fallen.
    l.run(0.2f);
    EXPECT_LT(l.hp("/green.V"), 100.0f);
    // The effect burns at the hit point, its x axis pointing up the screen.
    const Mat3& at = l.laser()->m_fireEffect->co<CoPlacement>()->getTransform();
    EXPECT_NEAR(at.getPosition().x(), 380.0f, 0.5f);
    EXPECT_NEAR(at.getPosition().y(), 200.0f, 1e-3f);
    // Subtracting the position leaves the bare direction of the axis, which should be (0, -1).
    const Vec2 xAxis = at.transformPoint(Vec2(1, 0)) - at.getPosition();
    EXPECT_NEAR(xAxis.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(xAxis.y(), -1.0f, 1e-5f);
}

TEST(CoBackLaser, ADamageFactorBelowHalfSoundsWeak) {
    struct Case {
        const char* templ;
        int weak;
    };
    // The ordinary plate takes exactly half of fire and must stay silent, so the limit itself does
    // not count as weak.
    for (const Case& c : {Case{"/plate", 0}, Case{"/fireproofPlate", 1}}) {
        SCOPED_TRACE(c.templ);
        LaserLevel l(laserShip() + target("red", 1, c.templ, 400));
        l.aimFrom(0);
        l.laser()->onFire();
        // Long enough for the first tick but not for a second, so at most one weak sound can be
        // counted.
        l.run(0.6f);
        // A weak hit still does damage; the sound does not mean that nothing was taken.
        EXPECT_LT(l.hp("/red.V"), 100.0f);
        EXPECT_EQ(l.level.sounds.count("damageWeak"), c.weak);
    }
}

TEST(CoBackLaser, APieceShotLooseMidBeamStopsForGood) {
    LaserLevel l(laserShip() + target("red", 1, "/plate", 400));
    l.aimFrom(0);
    l.laser()->onFire();
    l.run(1.0f);
    ASSERT_NE(l.laser()->m_line.get(), nullptr);
    l.level.pieceOf("/blue.G0")->m_connected = false;
    l.level.frames(1);
    EXPECT_EQ(l.laser()->m_line.get(), nullptr);
    // Unlike a beam that merely lost its target, the shot itself is over and does not wait.
    EXPECT_FALSE(l.laser()->m_firing);
    // Running past the length of a full beam shows that neither the beam nor the gun comes back
    // later.
    l.run(5.0f);
    EXPECT_TRUE(l.gunCo()->m_held) << "a loose gun is never resumed";
    EXPECT_EQ(l.laser()->m_line.get(), nullptr);
}

TEST(CoBackLaser, WithoutAUsableLineTemplateItSaysSoOnceAndDoesNotFire) {
    struct Case {
        const char* name;
        std::string laserXml;
        const char* says;
    };
    const Case cases[] = {
        {"no template", "<maxRange>1000</maxRange>", "no lineTempl"},
        {"no tile line", "<lineTempl>/bareLine</lineTempl><maxRange>1000</maxRange>", "without a tileLineBetween"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaserLevel l(laserShip(c.laserXml) + target("red", 1, "/plate", 400));
        l.aimFrom(0);
        l.laser()->onFire();
        // The second call is there to prove that the error is logged once and not with each shot.
        l.laser()->onFire();
        l.run(1.0f);
        EXPECT_FALSE(l.laser()->m_firing);
        // A shot that fails to start must leave the gun free, or it would wait for a beam that is
        // not there.
        EXPECT_FALSE(l.gunCo()->m_held);
        EXPECT_FLOAT_EQ(l.hp("/red.V"), 100.0f);
        int said = 0;
        // Matching on part of the message lets other errors through uncounted, and the wording
        // around it can change.
        for (const std::string& line : l.level.log.lines("error"))
            if (line.find(c.says) != std::string::npos) ++said;
        EXPECT_EQ(said, 1);
    }
}

TEST(CoBackLaser, APartWithoutItsPlacementIsSaidOnceAndTheRestGoesOn) {
    struct Case {
        const char* name;
        const char* turret;
        bool placedEffect;  // the hit effect's template has its placement
        const char* says;
        bool beam;     // the beam is shown and burns
        size_t asked;  // the lookup's reports: the effect is made and asked once
    };
    // Without a fire spot to start from there is no beam at all, but without the hit effect the
    // beam is still drawn and still burns.
    const Case cases[] = {
        {"a fire spot", "/unplacedSpotTurret", true, "\"fireSpot\"", false, 0},
        {"the hit effect", "/turret", false, "/templs/vfx/dumbFire without a placement", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaserLevel l(laserShip("<lineTempl>/beamLine</lineTempl><maxRange>1000</maxRange>",
                               "<fireRate>1</fireRate><dps>10</dps>", c.turret) +
                     target("red", 1, "/plate", 400));
        // The effect is made from its template when the beam lights, so the template has to be
        // changed before the shot. The level is new for each case, so the change does not carry
        // over.
        if (!c.placedEffect) l.level.env->findTempl("/templs/vfx/dumbFire")->removeComponentTempl("placement");
        // There is no aimFrom here: it would need the placement that the first case lacks, and the
        // turret already points along +x.
        l.laser()->onFire();
        l.run(1.0f);
        EXPECT_EQ(l.laser()->m_line.get() != nullptr, c.beam);
        EXPECT_EQ(l.laser()->m_fireEffect.get(), nullptr);
        EXPECT_EQ(l.hp("/red.V") < 100.0f, c.beam);
        int said = 0;
        for (const std::string& line : l.level.log.lines("error"))
            if (line.find(c.says) != std::string::npos) ++said;
        // The laser runs for a second of frames, so a report repeated per frame would show up
        // here.
        EXPECT_EQ(said, 1);
        EXPECT_EQ(l.level.log.lines("engError").size(), c.asked);
    }
}

}  // namespace
