/*
 * Checks the cannon and the time bomber, two weapons that lob a projectile from the same kind of
 * turret. LobLevel mounts one of them on a ship, and its fire() raises the gun's fire event
 * directly, then searches the world around the muzzle for the new projectile. The tests cover what
 * the shot takes over from gun and ship, how the turret's joint is set up, and what happens
 * without a bullet template.
 */
#include "weapons/CoCannon.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoLobChaser.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoTimeBomber.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" with a lobbing turret G0 whose gun gives 5 a shot and whose
// body's two filter groups differ; `weaponXml` is the weapon's element.
struct LobLevel {
    ShipLevel level;
    GameObject* gun;

    explicit LobLevel(const std::string& weaponXml)
        : level(ship("blue", 0, 0,
                     "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                         piece("G0", "/turret", 40, 0,
                               "<body><filterGroup>3</filterGroup><filterGroup2>4</filterGroup2></body>"
                               "<gun><fireRate>2</fireRate><dps>10</dps></gun><lobTargetSource/>" +
                                   weaponXml))),
          gun(level.go("/blue.G0")) {
        // Gives the weapon and the bodies one frame to start before a shot is asked for.
        level.frames(1);
    }

    // One shot of the gun from a level barrel whose spot is at (0, -600),
    // the gun moving at `velocity`; the projectile made.
    GameObject* fire(const Vec2& velocity) {
        level.go("/blue.G0.barrel")->co<CoPlacement>()->setTransform(Mat3::identity());
        // The muzzle is moved far from the ship so that the search below does not pick up the
        // turret's own parts.
        level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(0, -600)));
        gun->co<CoBody>()->setLinearVelocity(velocity);
        // Raising the event skips the gun's cooldown, so a test can fire twice in a row.
        gun->co<CoGun>()->m_fireEvent->fire();
        std::vector<GameObject*> found;
        // The box reaches 10 units around the muzzle, so the shot must be looked for before any
        // frame moves it.
        WoPhysical::of(*level.env)->queryBox(Vec2(-10, -610), Vec2(10, -590), 1, found);
        // A projectile is known by its explosive component; without one in the box the result is
        // null, which means no shot was made.
        for (GameObject* o : found)
            if (o->find<CoExplosive>()) return o;
        return nullptr;
    }
    GameObject* muzzleEffect() { return level.env->m_rootDir->findGo("/shellImpact", false, nullptr, nullptr); }
};

TEST(LobbedWeapons, LaunchWithTheGunsMotionAndOneShotsDamage) {
    struct Case {
        const char* name;
        std::string weaponXml;
        float fireVel;
        int filterGroup2;  // of the projectile
        bool chases;       // its lob chaser was given the ship
        bool effect;       // a muzzle effect was made
    };
    const std::string effect = "<fireEffectTempl>/shellImpact</fireEffectTempl>";
    // Where fireVel is left out the expected speed is 700, so the 0 of the first case proves that
    // a given zero is kept. The homing shell gets its ship from the cannon but not from the time
    // bomber, and the cannon's shot takes the gun's second filter group, 4.
    const Case cases[] = {
        {"cannon at fireVel 0, no lob chaser",
         "<cannon><bulletTempl>/arms/lobShell</bulletTempl><fireVel>0</fireVel></cannon>", 0, 4, false, false},
        {"cannon, homing", "<cannon><bulletTempl>/arms/homingShell</bulletTempl>" + effect + "</cannon>", 700, 4, true,
         true},
        {"time bomber, homing shell",
         "<timeBomber><bulletTempl>/arms/homingShell</bulletTempl>" + effect + "</timeBomber>", 700, 9, false, false},
    };
    const Vec2 gunVelocity(30, -20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LobLevel l(c.weaponXml);
        // The target source has to aim with the same speed the shot will leave with.
        EXPECT_FLOAT_EQ(l.gun->co<CoLobTargetSource>()->m_shotSpeed, c.fireVel);
        GameObject* shot = l.fire(gunVelocity);
        ASSERT_NE(shot, nullptr);
        const Vec2 v = shot->co<CoBody>()->getLinearVelocity();
        // The gun's velocity is read back rather than assumed, so the sums below can be compared
        // exactly.
        const Vec2 gunNow = l.gun->co<CoBody>()->getLinearVelocity();
        // With fireVel 700 and the gun moving at 30, the shot leaves at about 730; with fireVel 0
        // it just keeps the gun's 30.
        EXPECT_EQ(v.x(), c.fireVel + gunNow.x());
        EXPECT_EQ(v.y(), gunNow.y());
        EXPECT_NEAR(gunNow.x(), gunVelocity.x(), 1e-3f);
        // One shot carries 10 dps / 2 shots a second = 5 damage.
        EXPECT_FLOAT_EQ(shot->co<CoExplosive>()->m_maxDamage, 5.0f);
        EXPECT_EQ(shot->co<CoTeamOwned>()->m_teamId, 0);
        EXPECT_EQ(shot->co<CoBody>()->m_filterGroup2, c.filterGroup2);
        // The plain shell has no chaser, so this check applies to the homing one.
        if (CoLobChaser* chaser = shot->find<CoLobChaser>()) {
            EXPECT_EQ(chaser->m_ship.get(), c.chases ? l.level.go("/blue") : nullptr);
        }
        EXPECT_EQ(l.muzzleEffect() != nullptr, c.effect);
        EXPECT_TRUE(l.level.log.lines("error").empty());
        EXPECT_TRUE(l.level.log.lines("engError").empty());
    }
}

TEST(LobbedWeapons, StartTheirJointsAsTheRiflesServo) {
    for (const char* weapon : {"cannon", "timeBomber"}) {
        SCOPED_TRACE(weapon);
        LobLevel l(std::string("<") + weapon + "><bulletTempl>/arms/lobShell</bulletTempl></" + weapon + ">");
        CoRevoluteJoint* joint = l.level.go("/blue.G0.joint")->co<CoRevoluteJoint>();
        // The servo must be aimed, switched on and given its gain, or the joint would not hold the
        // barrel.
        EXPECT_FLOAT_EQ(joint->m_targetAngle, -0.05f);
        EXPECT_TRUE(joint->m_enableTargetAngle);
        EXPECT_FLOAT_EQ(joint->m_targetAngleGain, 30.0f);
        EXPECT_FLOAT_EQ(l.gun->co<CoLobTargetSource>()->m_shotSpeed, 700.0f);
    }
}

TEST(LobbedWeapons, WithoutABulletTemplateTheySkipTheirShotsAndSaySoOnce) {
    for (const char* weapon : {"cannon", "timeBomber"}) {
        SCOPED_TRACE(weapon);
        LobLevel l(std::string("<") + weapon + "/>");
        EXPECT_EQ(l.fire(Vec2(0, 0)), nullptr);
        // A second shot shows that the missing template is reported once and not per shot.
        l.fire(Vec2(0, 0));
        ASSERT_EQ(l.level.log.lines("error").size(), 1u);
        EXPECT_TRUE(l.level.log.saw("error", std::string(weapon) + " on /blue.G0 has no bulletTempl"));
    }
}

}  // namespace
