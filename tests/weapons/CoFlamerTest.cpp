/*
 * Checks how one shot of a flamer gun becomes a burst of five flame objects. The tests call
 * onFire() directly, with no battle or gun cooldown involved, then step the level and collect the
 * flames from the physical world. A recorder behind the barrel's animator shows the animation
 * requests, and the gun's joint shows the turning speed set for the burst and after it.
 */
#include "weapons/CoFlamer.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "render/CoAnimator.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Records the requests an animator is given.
struct FlamerAnimRecorder {
    std::vector<AnimPlayParams> requests;
    // Stores a copy, so the request can still be checked if the caller's object is gone after the
    // call.
    void playAnim(AnimPlayParams* p) { requests.push_back(*p); }
    AnimPlayParams* currentAnim() { return nullptr; }
    bool hasAnim(const std::string&) const { return true; }
};

// Ship "blue" with a flamer turret G0 at (40, 0) whose gun gives 5 a shot.
struct FlamerLevel {
    ShipLevel level;
    GameObject* gun;
    CoFlamer* flamer;
    CoRevoluteJoint* joint;
    FlamerAnimRecorder barrel;
    StrongPtr<CoAnimator> animator;
    std::set<GameObject*> seen;

    explicit FlamerLevel(const std::string& flamerXml = "<bulletTempl>/arms/flame</bulletTempl>")
        : level(ship("blue", 0, 0,
                     "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                         piece("G0", "/turret", 40, 0,
                               "<gun><fireRate>2</fireRate><dps>10</dps></gun><lobTargetSource/><flamer>" + flamerXml +
                                   "</flamer>"))),
          gun(level.go("/blue.G0")),
          flamer(gun->co<CoFlamer>()),
          joint(level.go("/blue.G0.joint")->co<CoRevoluteJoint>()),
          animator(new CoAnimator) {
        level.go("/blue.G0.barrel")->setComponent(CoAnimator::typeName(), animator.get());
        animator->setSource(&barrel);
        level.frames(1);
        // Marks explosives that exist already as seen, so later calls report only what the test
        // fires.
        newFlames();
    }

    std::vector<GameObject*> newFlames() {
        // An explosive is reported by the first call that finds it, since `seen` takes each
        // pointer once. A flame that is gone before the next call is missed, so callers must ask
        // while the flames still live.
        std::vector<GameObject*> found, fresh;
        WoPhysical::of(*level.env)->queryBox(Vec2(-5000, -5000), Vec2(5000, 5000), 1, found);
        for (GameObject* o : found)
            if (o->find<CoExplosive>() && seen.insert(o).second) fresh.push_back(o);
        return fresh;
    }
};

// A dps of 10 at a fireRate of 2 makes 5 a shot, so each of the five flames carries 1.
TEST(CoFlamer, ABurstSpitsFiveFlamesEachWithAFifthOfTheShotAndTheGunsMotionOfItsMoment) {
    FlamerLevel f;
    EXPECT_FLOAT_EQ(f.gun->co<CoLobTargetSource>()->m_shotSpeed, 1600.0f);
    f.flamer->onFire();
    ASSERT_EQ(f.barrel.requests.size(), 1u);
    EXPECT_EQ(f.barrel.requests[0].m_name, "fire");
    EXPECT_TRUE(f.barrel.requests[0].m_loop);
    EXPECT_TRUE(f.barrel.requests[0].m_loopSet);
    EXPECT_TRUE(f.barrel.requests[0].m_clearQueue);
    EXPECT_FLOAT_EQ(f.joint->m_maxTargetAngleSpeed, 1.0f);

    CoBody* gunBody = f.gun->co<CoBody>();
    std::vector<int> updates;
    for (int u = 1; u <= 60; ++u) {
        // The ship speeds up: every flame takes the velocity of its own update.
        const Vec2 shipVelocity(5.0f * float(u), -2.0f * float(u));
        // At update 12 the ship moves at (60, -24), so that flame must leave at (1660, -24); a
        // velocity kept from update 1 would give (1605, -2).
        gunBody->setLinearVelocity(shipVelocity);
        f.level.frames(1);
        const std::vector<GameObject*> flames = f.newFlames();
        if (flames.empty()) continue;
        ASSERT_EQ(flames.size(), 1u);
        updates.push_back(u);
        GameObject* flame = flames[0];
        const Vec2 v = flame->co<CoBody>()->getLinearVelocity();
        EXPECT_NEAR(v.x(), 1600.0f + shipVelocity.x(), 0.05f) << u;
        EXPECT_NEAR(v.y(), shipVelocity.y(), 0.05f) << u;
        EXPECT_FLOAT_EQ(flame->co<CoExplosive>()->m_maxDamage, 1.0f);
        EXPECT_EQ(flame->co<CoTeamOwned>()->m_teamId, 0);
        EXPECT_EQ(flame->co<CoBody>()->m_filterGroup2, gunBody->m_filterGroup2);
        // The fifth flame is left out because the burst ends with it and the joint is released.
        if (updates.size() < 5) {
            EXPECT_FLOAT_EQ(f.joint->m_maxTargetAngleSpeed, 1.0f);
        }
    }
    // Flames leave 11 updates apart. The loop runs on to 60, well past the fifth, so a sixth would
    // show up here.
    EXPECT_EQ(updates, (std::vector<int>{1, 12, 23, 34, 45}));
    // After the last flame: "idle" with every default, and a free joint.
    ASSERT_EQ(f.barrel.requests.size(), 2u);
    EXPECT_EQ(f.barrel.requests[1].m_name, "idle");
    EXPECT_FALSE(f.barrel.requests[1].m_loopSet);
    EXPECT_TRUE(f.barrel.requests[1].m_clearQueue);
    EXPECT_FLOAT_EQ(f.joint->m_maxTargetAngleSpeed, 0.0f);
}

TEST(CoFlamer, StartsItsJointAsTheRiflesServo) {
    FlamerLevel f;
    EXPECT_FLOAT_EQ(f.joint->m_targetAngle, -0.05f);
    EXPECT_TRUE(f.joint->m_enableTargetAngle);
    EXPECT_FALSE(f.joint->m_enableLimit);
    EXPECT_FLOAT_EQ(f.joint->m_targetAngleGain, 30.0f);
}

TEST(CoFlamer, AShotDuringABurstStartsAFullBurstAgain) {
    FlamerLevel f;
    f.flamer->onFire();
    f.level.frames(15);  // two flames out, three to come
    EXPECT_EQ(f.newFlames().size(), 2u);
    f.flamer->onFire();
    // The first shot's flames left at updates 1 and 12. The new shot replaces the three still due
    // instead of adding to them, so 5 more come and not 8.
    f.level.frames(60);
    EXPECT_EQ(f.newFlames().size(), 5u);
}

}  // namespace
