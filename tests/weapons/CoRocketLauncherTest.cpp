/*
 * Checks the rocket launcher: how a rocket leaves the fire spot, what it takes from gun and ship,
 * how it turns with the ship's target, and that the launcher leaves its joint unaimed. RocketLevel
 * builds the ship and runs one update; its fire() places barrel and spot, launches once and
 * returns the rocket, or null if none is found there. Steering goes through the gun manager, whose
 * target the tests set directly.
 */
#include "weapons/CoRocketLauncher.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoTargetChaser.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

std::string mark(const std::string& name, float x, float y) {
    return ship(name, x, y, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0));
}

// Ship "blue" with `launchers` rocket turrets; the guns give 8 a shot.
struct RocketLevel {
    ShipLevel level;
    GameObject* gun;
    CoRocketLauncher* launcher;

    explicit RocketLevel(int launchers = 1, const std::string& more = "")
        : level(makeShip(launchers) + more), gun(level.go("/blue.G0")), launcher(gun->co<CoRocketLauncher>()) {
        level.frames(1);
    }
    // Static because the constructor calls it while level is still being built, when no other
    // member can be used. The turrets stand 40 units apart: G0 at 40, G1 at 80.
    static std::string makeShip(int launchers) {
        std::string body = "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>";
        for (int i = 0; i < launchers; ++i)
            body += piece("G" + std::to_string(i), "/turret", 40.0f * float(i + 1), 0,
                          "<gun><fireRate>0.5</fireRate><dps>4</dps></gun>"
                          "<rocketLauncher><rocketTempl>/arms/rocket</rocketTempl></rocketLauncher>");
        return ship("blue", 0, 0, body);
    }
    // Puts the barrel and its fire spot by hand, fires once, and gives the rocket.
    GameObject* fire(const Mat3& barrel, const Mat3& spot) {
        level.go("/blue.G0.barrel")->co<CoPlacement>()->setTransform(barrel);
        level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(spot);
        launcher->onFire();
        std::vector<GameObject*> found;
        const Vec2 at = spot.getPosition();
        WoPhysical::of(*level.env)->queryBox(at - Vec2(10, 10), at + Vec2(10, 10), 1, found);
        for (GameObject* o : found)
            if (o->find<CoTargetChaser>()) return o;
        return nullptr;
    }
};

TEST(CoRocketLauncher, LaunchesAlongTheFireSpotAtItsChasersSpeedWithOneShotsDamage) {
    struct Case {
        const char* name;
        float barrel, spot;
    };
    // The second case gives barrel and spot different angles to show which one counts. The rocket
    // follows the spot: at 1.0 rad its 1700 splits into about (919, 1430). A rifle shell would
    // follow the barrel.
    for (const Case& c : {Case{"level", 0, 0}, Case{"spot turned against its barrel", 0.3f, 1.0f}}) {
        SCOPED_TRACE(c.name);
        RocketLevel r;
        GameObject* rocket =
            r.fire(Mat3::rotation(c.barrel), Mat3::translation(Vec2(0, -600)) * Mat3::rotation(c.spot));
        ASSERT_NE(rocket, nullptr);
        const Vec2 v = rocket->co<CoBody>()->getLinearVelocity();
        EXPECT_NEAR(v.x(), 1700.0f * std::cos(c.spot), 0.05f);
        EXPECT_NEAR(v.y(), 1700.0f * std::sin(c.spot), 0.05f);
        EXPECT_NEAR(rocket->co<CoPlacement>()->getTransform().getAngle(), c.spot, 1e-5f);
        EXPECT_FLOAT_EQ(rocket->co<CoExplosive>()->m_maxDamage, 8.0f);
        EXPECT_EQ(rocket->co<CoTeamOwned>()->m_teamId, 0);
        // The source is the ship, not the gun, which lets the rocket keep up with the ship's
        // target after the launch.
        EXPECT_EQ(rocket->co<CoTargetChaser>()->m_source.get(), r.level.go("/blue"));
        EXPECT_EQ(rocket->co<CoBody>()->m_filterGroup2, r.gun->co<CoBody>()->m_filterGroup2);
    }
}

TEST(CoRocketLauncher, ARocketFollowsItsShipsTargetWhenTheTargetChanges) {
    RocketLevel r(1, mark("up", 1500, -1500) + mark("down", 1500, 1500));
    CoGunManager* manager = managerOf(r.level);
    manager->m_target = r.level.go("/up.P");
    GameObject* rocket = r.fire(Mat3::identity(), Mat3::translation(Vec2(0, -200)));
    ASSERT_NE(rocket, nullptr);
    r.level.frames(20);
    EXPECT_LT(rocket->co<CoBody>()->getLinearVelocity().y(), -40.0f);
    manager->m_target = r.level.go("/down.P");
    // More updates than before, because the rocket must first undo its upward turn; negative y is
    // up here.
    r.level.frames(30);
    EXPECT_GT(rocket->co<CoBody>()->getLinearVelocity().y(), 40.0f);
}

TEST(CoRocketLauncher, FreesItsJointOnlyAndNeverAims) {
    RocketLevel r(2, mark("red", 800, 0));
    EXPECT_EQ(r.level.log.lines("rocketLauncher"), (std::vector<std::string>{"create", "create"}));
    CoRevoluteJoint* joint = r.level.go("/blue.G0.joint")->co<CoRevoluteJoint>();
    EXPECT_FALSE(joint->m_enableLimit);
    EXPECT_TRUE(joint->m_enableMotor);
    EXPECT_FALSE(joint->m_enableTargetAngle);
    // Ten updates with a target in place leave the joint's target angle at 0, so aim() is not run
    // by the launcher's own updates.
    managerOf(r.level)->m_target = r.level.go("/red.P");
    r.level.frames(10);
    EXPECT_EQ(joint->m_targetAngle, 0.0f);
    // Its routine, called by hand: 45 degrees up toward the target's side.
    r.launcher->aim();
    // The joint's angle is relative to the gun, so the gun's own turn is taken off the 45 degrees.
    // With a gun turned by 0.1 the joint would get about -0.885.
    const float turned = r.gun->co<CoPlacement>()->getTransform().getAngle();
    EXPECT_NEAR(joint->m_targetAngle, -0.7853982f - turned, 1e-5f);
}

}  // namespace
