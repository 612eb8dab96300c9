/*
 * Launches a mirv canister toward a bare mark and checks when it splits, what its sub-shells
 * carry, and that a hit before the split releases none. MirvLevel builds the ship and the mark;
 * its fire() sends one shot and keeps the canister, so split() and x() may be used only after it.
 * The tests then step the level by updates and compare the split with a worked time or distance.
 * The random fan is checked against a second generator that is drawn in step with the first.
 */
#include "weapons/CoMirv.h"

#include "fx/FxTestLevel.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoMirvCanister.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" with a mirv turret G0 whose gun gives 40 a shot; a bare
// "mark" to aim at; `more` beside them.
struct MirvLevel {
    // Members are initialized in the order they are declared, so level must stay before gun and
    // gun before mirv: both lookups go through the member above.
    ShipLevel level;
    GameObject* gun;
    CoMirv* mirv;
    // A strong pointer, because the tests still read the canister's timer and position after it
    // has died in the split.
    StrongPtr<GameObject> canister;

    MirvLevel(float markX, const std::string& mirvXml, const std::string& more = "")
        : level(
              ship(
                  "blue", 0, 0,
                  "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                      piece("G0", "/turret", 40, 0,
                            "<body><filterGroup>3</filterGroup><filterGroup2>4</filterGroup2></body>"
                            "<gun><fireRate>1</fireRate><dps>40</dps></gun><lobTargetSource/><mirv>"
                            "<bulletTempl>/arms/canister</bulletTempl><subBulletTempl>/arms/subShell</subBulletTempl>" +
                                mirvXml + "</mirv>")) +
              "<go name=\"mark\"><placement><transform><translate>" + std::to_string(markX) +
              ", -300</translate></transform></placement></go>" + more),
          gun(level.go("/blue.G0")),
          mirv(gun->co<CoMirv>()) {
        level.frames(1);
    }
    // Fires level along +x from (0, -300), the mark as the last target aimed at.
    void fire() {
        gun->co<CoLobTargetSource>()->m_lastTarget = level.go("/mark");
        level.go("/blue.G0.barrel")->co<CoPlacement>()->setTransform(Mat3::identity());
        level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(0, -300)));
        mirv->onFire();
        // No update runs between the shot and this query, so the canister is still at the fire
        // spot and a box 20 units wide finds it.
        std::vector<GameObject*> found;
        WoPhysical::of(*level.env)->queryBox(Vec2(-10, -310), Vec2(10, -290), 1, found);
        for (GameObject* o : found)
            if (o->find<CoMirvCanister>()) canister = o;
        ASSERT_TRUE(canister);
    }
    CoMirvCanister* split() { return canister->co<CoMirvCanister>(); }
    float x() { return positionOf(canister.get()).x(); }
    std::vector<GameObject*> subShells() {
        std::vector<GameObject*> found, shells;
        WoPhysical::of(*level.env)->queryBox(Vec2(-5000, -5000), Vec2(5000, 5000), 1, found);
        for (GameObject* o : found)
            if (o->find<CoCannonShell>()) shells.push_back(o);
        return shells;
    }
};

// Updates until a count-down from `seconds` is at or below 0.
int updatesToRunOut(float seconds) {
    int n = 0;
    // Steps by kDt instead of dividing, so rounding error builds up as it does in a timer counted
    // down update by update. Zero or negative seconds give 0.
    for (float left = seconds; left > 0.0f; left -= kDt) ++n;
    return n;
}

TEST(CoMirvCanister, SplitsWithinThirtyUnitsOfItsTargetBeforeItsEstimateRunsOut) {
    MirvLevel m(1000, "<numSubBullets>8</numSubBullets><fireVel>200</fireVel>");
    m.fire();
    EXPECT_NEAR(m.split()->m_splitTimer, 6.0f, 1e-4f);
    int updates = 0;
    while (!m.canister->isDead() && updates < 600) {
        m.level.frames(1);
        ++updates;
    }
    ASSERT_TRUE(m.canister->isDead());
    // It split on reaching 30 units of the mark, in the update before which
    // it was still farther, near 4.85 s, with time left on its estimate.
    const float at = m.x();
    EXPECT_LT(1000.0f - at, 30.0f);
    EXPECT_GE(1000.0f - (at - 200.0f * kDt), 30.0f - 1e-3f);
    // 970 units at 200 a second take 4.85 s, which leaves about 1.15 of the 6.0 s estimate.
    EXPECT_NEAR(float(updates) * kDt, 4.85f, 0.05f);
    EXPECT_GT(m.split()->m_splitTimer, 1.0f);
    EXPECT_EQ(m.subShells().size(), 8u);
}

TEST(CoMirvCanister, SplitsOnItsTimerWhenItNeverComesNearItsTarget) {
    struct Case {
        const char* name;
        float markX;      // where the mark stands at the launch
        float markLater;  // where it is moved right after
        const char* fireVel;
        float timer;  // the estimate at the start
    };
    // The estimates are 1.2 times distance over speed: 1000 / 200 gives 6, and -1000 / 200 gives
    // -6, a timer already run down at the launch. Without speed there is no such quotient, and 4
    // is expected. In the first case the canister covers only 1200 units in its 6 s, 2800 short of
    // the moved mark.
    const Case cases[] = {
        {"target moves away", 1000, 4000, "200", 6.0f},
        {"launched away from it", -1000, -1000, "200", -6.0f},
        {"no horizontal speed", 1000, 1000, "0", 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirvLevel m(c.markX, std::string("<numSubBullets>3</numSubBullets><fireVel>") + c.fireVel + "</fireVel>");
        m.fire();
        EXPECT_NEAR(m.split()->m_splitTimer, c.timer, 1e-4f);
        // Moved only after the launch: the estimate is already set from markX, while the distance
        // is measured in flight.
        m.level.go("/mark")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(c.markLater, -300)));
        // The split comes in the update that finds the timer at or below 0, one after those that
        // ran it down; a timer that starts negative splits in the first update.
        const int n = c.timer > 0 ? updatesToRunOut(c.timer) + 1 : 1;
        m.level.frames(n - 1);
        EXPECT_FALSE(m.canister->isDead());
        m.level.frames(1);
        EXPECT_TRUE(m.canister->isDead());
        EXPECT_EQ(m.subShells().size(), 3u);
        EXPECT_EQ(m.level.sounds.count("pop"), 1);
    }
}

TEST(CoMirvCanister, ItsSubShellsShareTheShotInANarrowFanDownward) {
    MirvLevel m(10, "<numSubBullets>8</numSubBullets><fireVel>200</fireVel>");
    m.fire();
    EXPECT_FLOAT_EQ(m.canister->co<CoExplosive>()->m_maxDamage, 40.0f);
    EXPECT_FLOAT_EQ(m.split()->m_subDamage, 5.0f);
    EXPECT_EQ(m.canister->co<CoBody>()->m_filterGroup2, 4);
    // Within 30 of the mark at once: it splits in the next update.
    const Vec2 at = positionOf(m.canister.get());
    // Must be taken after the shot and before the update that splits, so that its next eight draws
    // match those of the sub-shells.
    RandomGenerator ref = fxtest::syncedGenerator();
    std::vector<float> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back((float(ref.next()) / float(GAME_RAND_MAX) - 0.5f) * CoMirvCanister::kFanSpan);
    m.level.frames(1);
    ASSERT_TRUE(m.canister->isDead());
    const std::vector<GameObject*> shells = m.subShells();
    ASSERT_EQ(shells.size(), 8u);
    std::vector<float> angles;
    for (GameObject* shell : shells) {
        const Vec2 v = shell->co<CoBody>()->getLinearVelocity();
        EXPECT_NEAR(v.length(), 3700.0f, 0.5f);
        // Turning +y by a gives (-sin a, cos a), hence the minus on x. The bound below is 7.5
        // degrees, half of a 15 degree fan.
        const float a = std::atan2(-v.x(), v.y());  // from +y
        EXPECT_LE(std::fabs(a), 0.1309f);
        angles.push_back(a);
        const Vec2 d(-std::sin(a), std::cos(a));
        // Placed 20 out; the placement follows the body at its next think.
        const Vec2 p = positionOf(shell) - (at + d * 20.0f);
        EXPECT_NEAR(p.length(), 0.0f, 0.2f);
        EXPECT_FLOAT_EQ(shell->co<CoCannonShell>()->m_maxDamage, 5.0f);
        // The canister gives them nothing of its own: the template's team.
        EXPECT_EQ(shell->co<CoTeamOwned>()->m_teamId, 7);
        EXPECT_EQ(shell->co<CoCannonShell>()->m_shooter.get(), nullptr);
        EXPECT_EQ(shell->co<CoBody>()->m_filterGroup2, 0);
    }
    // The query need not return the shells in the order of the draws, so both lists are sorted
    // before they are compared in pairs.
    std::sort(angles.begin(), angles.end());
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(angles[i], expected[i], 1e-4f) << i;
}

TEST(CoMirvCanister, AHitBeforeTheSplitDealsTheWholeShotAndReleasesNothing) {
    // The plate stands 400 units out and the mark 3000, so at 600 a second the hit comes well
    // before the canister is within 30 units of the mark.
    MirvLevel m(3000, "<numSubBullets>8</numSubBullets><fireVel>600</fireVel>",
                ship("red", 400, -300,
                     "<teamOwned><teamId>1</teamId></teamOwned>" +
                         piece("P", "/plate", 0, 0,
                               "<shipMaterial><damageScale><entry><key>normal</key><val>1</val></entry>"
                               "</damageScale></shipMaterial>")));
    m.fire();
    m.level.frames(60);
    ASSERT_TRUE(m.canister->isDead());
    EXPECT_FLOAT_EQ(m.level.healthOf("/red.P")->m_hp, 60.0f);
    EXPECT_TRUE(m.subShells().empty());
}

TEST(CoMirv, ItsObjectsAreListedByTheirEnvironment) {
    MirvLevel m(1000, "<numSubBullets>1</numSubBullets>");
    const std::vector<StrongPtr<GameObject>>& listed = m.level.env->objectsWithComponent(CoMirv::typeName());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].get(), m.gun);
    EXPECT_FLOAT_EQ(m.gun->co<CoLobTargetSource>()->m_shotSpeed, 700.0f);
}

}  // namespace
