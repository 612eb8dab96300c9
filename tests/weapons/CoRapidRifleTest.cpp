/*
 * Checks the rapid rifle's burst: one onFire() starts it, and the following updates sweep the
 * joint's target angle across the aim while shells leave at fixed intervals. RapidLevel runs no
 * update of its own, so a test can read the joint as it was first set up. Before firing, the tests
 * run one update and call newShells() once; later calls then give just the shells of the burst.
 */
#include "weapons/CoRapidRifle.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "weapons/CoCannonShell.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" with a rapid-rifle turret G0 at (40, 0) whose gun gives 5 a shot.
std::string rapidShip(const std::string& rifleXml) {
    return ship("blue", 0, 0,
                "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                    piece("G0", "/turret", 40, 0,
                          "<gun><fireRate>2</fireRate><dps>10</dps></gun><rapidRifle>" + rifleXml + "</rapidRifle>"));
}

struct RapidLevel {
    ShipLevel level;
    GameObject* gun;
    CoRapidRifle* rifle;
    CoRevoluteJoint* joint;
    std::set<GameObject*> seen;

    explicit RapidLevel(const std::string& rifleXml)
        : level(rapidShip(rifleXml)),
          gun(level.go("/blue.G0")),
          rifle(gun->co<CoRapidRifle>()),
          joint(level.go("/blue.G0.joint")->co<CoRevoluteJoint>()) {}

    // Shells that were not there at the last call.
    std::vector<GameObject*> newShells() {
        std::vector<GameObject*> found, fresh;
        WoPhysical::of(*level.env)->queryBox(Vec2(-5000, -5000), Vec2(5000, 5000), 1, found);
        // The component test comes first, so only shells enter the set; insert() reports true only
        // for a pointer not yet in it.
        for (GameObject* o : found)
            if (o->find<CoCannonShell>() && seen.insert(o).second) fresh.push_back(o);
        return fresh;
    }
};

TEST(CoRapidRifle, ABurstSweepsAcrossTheAimAndFiresOnItsRoundedUpSpacing) {
    struct Case {
        int shotsInBurst;
        std::vector<int> shotUpdates;
        std::vector<float> offsets;  // the joint's target angle then, from the aim
    };
    // The target angle rises by about 0.1075 in 8 updates, or 0.0134 an update, from -0.201 to
    // 0.201, so the sweep takes about 30 updates. Shots come at 1, 9, 17 and 25; a fifth at 33
    // would fall after the end, which is why 5 in shotsInBurst gives four shots. With 1 there is a
    // single shot, but the sweep still runs its full width.
    const Case cases[] = {
        {5, {1, 9, 17, 25}, {-0.188f, -0.080f, 0.027f, 0.134f}},
        {1, {1}, {-0.188f}},
    };
    const float aim = 0.3f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shotsInBurst);
        RapidLevel r("<bulletTempl>/shell</bulletTempl><fireVel>700</fireVel><shotsInBurst>" +
                     std::to_string(c.shotsInBurst) + "</shotsInBurst>");
        r.level.frames(1);
        r.newShells();
        // Set before onFire(), because the sweep is centered on the angle the joint aims at when
        // the burst starts.
        r.joint->setTargetAngle(aim);
        r.rifle->onFire();
        std::vector<int> updates;
        std::vector<float> offsets;
        for (int u = 1; u <= 40; ++u) {
            // Updates are run one at a time so that a shell can be tied to its update and to the
            // joint's angle at that moment.
            r.level.frames(1);
            const std::vector<GameObject*> shells = r.newShells();
            if (shells.empty()) continue;
            EXPECT_EQ(shells.size(), 1u);
            updates.push_back(u);
            offsets.push_back(r.joint->m_targetAngle - aim);
            // Template damage, no shooter: the gun's 5 a shot is not written.
            EXPECT_EQ(shells[0]->co<CoCannonShell>()->m_maxDamage, 10.0f);
            EXPECT_EQ(shells[0]->co<CoCannonShell>()->m_shooter.get(), nullptr);
        }
        EXPECT_EQ(updates, c.shotUpdates);
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-3f) << i;
        // The sweep is over: the joint stays at aim + 0.201 and the burst is done.
        EXPECT_FALSE(r.rifle->isBursting());
        EXPECT_NEAR(r.joint->m_targetAngle - aim, 0.201f, 1e-3f);
    }
}

TEST(CoRapidRifle, EachShotLeavesAlongTheBarrelOfItsMoment) {
    RapidLevel r("<bulletTempl>/shell</bulletTempl><fireVel>700</fireVel>");
    r.level.frames(1);
    r.newShells();
    r.rifle->onFire();
    for (float angle : {0.0f, 0.5f}) {
        SCOPED_TRACE(angle);
        // The barrel turned by hand between the shots of the burst.
        r.level.go("/blue.G0.barrel")->co<CoPlacement>()->setTransform(Mat3::rotation(angle));
        r.level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(0, 600)));
        std::vector<GameObject*> shells;
        // The second pass fires nothing itself: it waits for the next shot of the same burst,
        // which must come within 8 updates. At 0.5 rad that shell flies at about (614, 336).
        for (int u = 0; u < 8 && shells.empty(); ++u) {
            r.level.frames(1);
            shells = r.newShells();
        }
        ASSERT_EQ(shells.size(), 1u);
        const Vec2 v = shells[0]->co<CoBody>()->getLinearVelocity();
        EXPECT_NEAR(v.x(), 700.0f * std::cos(angle), 0.5f);
        EXPECT_NEAR(v.y(), 700.0f * std::sin(angle), 0.5f);
        EXPECT_EQ(shells[0]->co<CoBody>()->m_filterGroup2, r.gun->co<CoBody>()->m_filterGroup);
    }
}

TEST(CoRapidRifle, PointsItsJointButLeavesItsDriveToTheTemplate) {
    RapidLevel r("<bulletTempl>/shell</bulletTempl><fireVel>700</fireVel>");
    // Read before any update: the joint already points 45 degrees up, while its servo is off and
    // its gain is not the 30 that CoRifle sets.
    EXPECT_NEAR(r.joint->m_targetAngle, -0.7853982f, 1e-6f);
    EXPECT_FALSE(r.joint->m_enableTargetAngle);
    EXPECT_NE(r.joint->m_targetAngleGain, 30.0f);
    EXPECT_TRUE(r.level.log.lines("error").empty());
}

TEST(CoRapidRifle, WithoutFireVelItSaysSoAndLaunchesAt700) {
    RapidLevel r("<bulletTempl>/shell</bulletTempl>");
    // The message is expected as soon as the level is built, before any update or shot.
    EXPECT_TRUE(r.level.log.saw("error", "rapidRifle on /blue.G0 has no fireVel: it launches at 700"));
    r.level.frames(1);
    r.newShells();
    r.rifle->onFire();
    r.level.frames(1);
    const std::vector<GameObject*> shells = r.newShells();
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_NEAR(shells[0]->co<CoBody>()->getLinearVelocity().length(), 700.0f, 0.5f);
}

}  // namespace
