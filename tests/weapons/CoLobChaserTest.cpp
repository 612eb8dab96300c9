/*
 * Tests a lobbed shot that steers sideways so as to meet its target when gravity has brought it to
 * the target's height. The chaser takes its target from the gun manager of the ship it names,
 * keeps it while it lives, and changes the horizontal velocity by a limited step per update. Most
 * tests call the chaser's update by hand without stepping the physics, so positions and vertical
 * speed stay put and the expected velocities can be worked out on paper. The last test covers the
 * component that marks objects as targets and how the environment lists its carriers.
 */
#include "weapons/CoLobChaser.h"

#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "weapons/CoLobTargetable.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace shiptest;
using namespace weapontest;

namespace {

std::string translate(const Vec2& at) {
    // std::to_string writes six decimals, so finer parts of a coordinate are lost.
    return "<translate>" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + "</translate>";
}

// A small shot at `at` with a chaser of the given property elements.
std::string shot(const Vec2& at, const std::string& chaser) {
    // The shot is always named "shot", as ChaseLevel looks it up by that path; a level can hold
    // one.
    return "<go name=\"shot\"><placement><transform>" + translate(at) +
           "</transform></placement><shapeSource><shape><circle><radius>3</radius></circle></shape>"
           "<density>1</density></shapeSource><body><sensor>true</sensor></body><lobChaser>" +
           chaser + "</lobChaser></go>";
}

// A target plate at `at`, with an "aimSpot" child at `spot` from it when given.
std::string chaseTarget(const std::string& name, const Vec2& at, const Vec2* spot = nullptr) {
    std::string child;
    if (spot)
        child = "<go name=\"aimSpot\"><placement><childOffset>" + translate(*spot) + "</childOffset></placement></go>";
    return "<go name=\"" + name + "\" templs=\"/plate\"><placement><transform>" + translate(at) +
           "</transform></placement>" + child + "</go>";
}

// Ship "blue" with a gun manager, the targets and the shot, in a world whose
// gravity pulls `gravity` pixels per second squared downward.
struct ChaseLevel {
    ShipLevel level;
    CoLobChaser* chaser;
    CoBody* body;

    ChaseLevel(const std::string& gos, float gravity) : level(kDirector + armedShip(0) + gos, true) {
        WoPhysical::of(*level.env)->setGravity(Vec2(0, gravity));
        chaser = level.go("/shot")->co<CoLobChaser>();
        body = level.go("/shot")->co<CoBody>();
    }
    // Sets the target of the ship's gun manager, not of the chaser, which picks it up in a later
    // update and just when it has no live target of its own.
    void aimAt(const std::string& path) { managerOf(level)->m_target = level.go(path); }
    void updates(int n, float dt) {
        // Runs the chaser alone. Bodies do not move between the calls, so the time to the meeting
        // is the same in each update of a case.
        for (int i = 0; i < n; ++i) chaser->update(dt);
    }
};

TEST(CoLobChaser, SteersTheHorizontalVelocityTowardTheMeetingAtTheAimPoint) {
    struct Case {
        const char* name;
        float gravity;
        Vec2 shotAt, shotVelocity;
        Vec2 targetAt, targetVelocity;
        bool aimSpot;  // the target's aim spot lies 100 to the right of it
        // Both in seconds: the wait before steering begins, and the length of one update.
        float delay, dt;
        int updates;
        Vec2 velocity;  // the shot's velocity after the updates
    };
    // The limit is 400 per second squared, so one update of 1/60 s changes the velocity by at most
    // 6.67.
    const float k = 400.0f / 60.0f;  // the most one update at 1/60 s may change
    // The fall of 400 under gravity 200 takes 2 s, as 0.5 * 200 * 2 * 2 = 400. To reach u = 50,
    // seven full steps give 46.67 and the eighth adds the remaining 3.33. A delay of 0.05 is used
    // up by three updates of 0.02, and the fourth steers by 400 * 0.02 = 8. The target moving at
    // 20 is met at x 140, so u = 70 is reached in the eleventh update and the twelfth must leave
    // it alone.
    const Case cases[] = {
        // 400 above a target 100 to the right, at rest: they meet in 2 s, so u = 50.
        {"meeting in 2 s, one update", 200, Vec2(0, -400), Vec2(0, 0), Vec2(100, 0), Vec2(0, 0), false, 0, 1 / 60.f, 1,
         Vec2(k, 0)},
        {"meeting in 2 s, until u is below the limit", 200, Vec2(0, -400), Vec2(0, 0), Vec2(100, 0), Vec2(0, 0), false,
         0, 1 / 60.f, 8, Vec2(50, 0)},
        {"the delay counts down for three updates", 200, Vec2(0, -400), Vec2(0, 0), Vec2(100, 0), Vec2(0, 0), false,
         0.05f, 0.02f, 3, Vec2(0, 0)},
        {"and the fourth steers", 200, Vec2(0, -400), Vec2(0, 0), Vec2(100, 0), Vec2(0, 0), false, 0.05f, 0.02f, 4,
         Vec2(8, 0)},
        {"above the aim point, moving with it", 200, Vec2(100, -400), Vec2(30, -50), Vec2(100, 0), Vec2(30, 0), false,
         0, 1 / 60.f, 1, Vec2(30, -50)},
        {"level with it, falling away: meeting time 0", 200, Vec2(0, 0), Vec2(0, 100), Vec2(100, 0), Vec2(0, 0), false,
         0, 1 / 60.f, 1, Vec2(0, 100)},
        {"no vertical gravity", 0, Vec2(0, -400), Vec2(0, 0), Vec2(100, 0), Vec2(0, 0), false, 0, 1 / 60.f, 1,
         Vec2(0, 0)},
        {"the aim spot, not the target", 200, Vec2(100, -400), Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), true, 0, 1 / 60.f, 1,
         Vec2(0, 0)},
        {"the aim spot ahead of the shot", 200, Vec2(0, -400), Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), true, 0, 1 / 60.f, 1,
         Vec2(k, 0)},
        // The target moves away at 20: u = (100 + 20 t) / t = 70 at t = 2.
        {"a moving target is led", 200, Vec2(0, -400), Vec2(0, 0), Vec2(100, 0), Vec2(20, 0), false, 0, 1 / 60.f, 12,
         Vec2(70, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 spot(100, 0);
        ChaseLevel t(chaseTarget("t", c.targetAt, c.aimSpot ? &spot : nullptr) +
                         shot(c.shotAt, "<chaseDelay>" + std::to_string(c.delay) + "</chaseDelay><ship>/blue</ship>"),
                     c.gravity);
        t.aimAt("/t");
        t.level.go("/t")->co<CoBody>()->setLinearVelocity(c.targetVelocity);
        t.body->setLinearVelocity(c.shotVelocity);
        // Both velocities are set before this, since the steering depends on the motion of the
        // target relative to the shot.
        t.updates(c.updates, c.dt);
        const Vec2 v = t.body->getLinearVelocity();
        EXPECT_NEAR(v.x(), c.velocity.x(), 1e-3f);
        // Compared with the starting value: the chaser may change x alone.
        EXPECT_FLOAT_EQ(v.y(), c.velocity.y()) << "the vertical is gravity's";
    }
}

TEST(CoLobChaser, OfTwoMeetingsAheadTakesTheOneItMissesByLessTheSoonerOnATie) {
    // From the origin, rising at 400 under gravity 200 toward a height 300
    // above: the heights meet at t = 1 and t = 3.
    const Vec2 up(0, -400), q(100, -300);
    struct Case {
        const char* name;
        Vec2 velocity, aim, aimVelocity;
        float gravity;
        // The full change of horizontal velocity that is wanted, not cut to what one update may
        // do; 100 is far above that step.
        float u;
    };
    // The miss is the sideways distance left at a meeting if the shot flies on unchanged, and u is
    // that miss divided by the time. At -50 the aim point is at 50 after 1 s and at -50 after 3 s:
    // a tie, so 50 / 1. At -40 it is at 60 and then at -20, so the later wins with -20 / 3. A
    // height of -1000 is out of reach: the shot tops out at -400 after 2 s, which gives 100 / 2.
    // Where no usable time exists, the change is 0.
    const Case cases[] = {
        {"at rest both miss by 100: the sooner", up, q, Vec2(0, 0), 200, 100.0f},
        {"moving at -50 both miss by 50: the sooner", up, q, Vec2(-50, 0), 200, 50.0f},
        {"moving at -40 the later misses by less", up, q, Vec2(-40, 0), 200, -20.0f / 3},
        {"moving at -100 it meets the shot flying on", up, q, Vec2(-100, 0), 200, 0.0f},
        {"heights that never meet: the closest approach", up, Vec2(100, -1000), Vec2(0, 0), 200, 50.0f},
        // Falling at 100 from just above the aim point: the meeting is a few
        // 1e-8 s ahead, the other one behind.
        {"a meeting below the least time", Vec2(0, 100), Vec2(100, 5e-6f), Vec2(0, 0), 200, 0.0f},
        {"no gravity", up, q, Vec2(0, 0), 0, 0.0f},
        {"invalid gravity", up, q, Vec2(0, 0), std::nanf(""), 0.0f},
        {"infinite gravity", up, q, Vec2(0, 0), INFINITY, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CoLobChaser::wantedChange(Vec2(0, 0), c.velocity, c.aim, c.aimVelocity, c.gravity), c.u, 1e-3f);
    }
}

TEST(CoLobChaser, KeepsALiveTargetAndTakesTheShipsNewOneWhenItDies) {
    ChaseLevel t(chaseTarget("a", Vec2(100, 0)) + chaseTarget("b", Vec2(-100, 0)) +
                     shot(Vec2(0, -400), "<chaseDelay>0</chaseDelay><ship>/blue</ship>"),
                 200);
    // Updates without a target must be harmless and must not keep the chaser from taking one
    // later.
    t.updates(3, 1 / 60.f);
    EXPECT_EQ(t.chaser->m_target, nullptr) << "nothing named yet";
    EXPECT_EQ(t.body->getLinearVelocity().x(), 0.0f);
    t.aimAt("/a");
    t.updates(1, 1 / 60.f);
    EXPECT_EQ(t.chaser->m_target.get(), t.level.go("/a"));
    // The ship's new choice is ignored while the old target lives, so this update adds a second
    // step toward a.
    t.aimAt("/b");
    t.updates(1, 1 / 60.f);
    EXPECT_EQ(t.chaser->m_target.get(), t.level.go("/a"));
    EXPECT_GT(t.body->getLinearVelocity().x(), 0.0f) << "still toward a";
    // No frame is run after the kill; the very next update has to notice the death and switch.
    t.level.go("/a")->kill();
    t.updates(1, 1 / 60.f);
    EXPECT_EQ(t.chaser->m_target.get(), t.level.go("/b"));
    // Two steps of 6.67 to the right and one back to the left leave 6.67.
    EXPECT_NEAR(t.body->getLinearVelocity().x(), 400.0f / 60 * 2 - 400.0f / 60, 1e-3f) << "now toward b";
}

TEST(CoLobChaser, WithoutAShipItIsAPlainProjectile) {
    // The same shot with and without a ship: only the one with a ship thinks.
    size_t thinkers[2] = {0, 0};
    for (int withShip = 0; withShip < 2; ++withShip) {
        // The shot without a ship names a target directly, and even that must not make it steer.
        ChaseLevel t(chaseTarget("a", Vec2(100, 0)) +
                         shot(Vec2(0, -400), withShip ? "<chaseDelay>0</chaseDelay><ship>/blue</ship>"
                                                      : "<chaseDelay>0</chaseDelay><target>/a</target>"),
                     200);
        t.aimAt("/a");
        // Whatever else thinks in the level counts the same in both runs, so the difference shows
        // the chaser alone.
        thinkers[withShip] = t.level.env->getThinker()->size();
        // Goes through the environment and not through updates(), because a direct call would
        // steer whether or not the chaser is registered.
        t.level.env->think(1 / 60.f);
        EXPECT_EQ(t.body->getLinearVelocity().x() > 0.0f, withShip == 1) << "steered";
    }
    EXPECT_EQ(thinkers[1], thinkers[0] + 1);
}

TEST(CoLobChaser, AShipWithoutAGunManagerIsReportedOnce) {
    // The ship path leads to the plate itself, an object without a gun manager.
    ChaseLevel t(chaseTarget("a", Vec2(100, 0)) + shot(Vec2(0, -400), "<chaseDelay>0</chaseDelay><ship>/a</ship>"),
                 200);
    t.updates(5, 1 / 60.f);
    // Five updates but one line: the error must not be repeated with each update, and the shot
    // keeps its velocity.
    EXPECT_EQ(t.level.log.lines("engError").size(), 1u);
    EXPECT_TRUE(t.level.log.saw("engError", "gunManager"));
    EXPECT_EQ(t.body->getLinearVelocity().x(), 0.0f);
}

TEST(CoLobTargetable, TheEnvironmentListsItsLiveCarriersInStartOrder) {
    // Disabled on purpose: such a carrier is still listed, so whoever uses the list has to check
    // m_disabled.
    const std::string marked = "<lobTargetable><priority>-200</priority><disabled>true</disabled></lobTargetable>";
    ShipLevel level(piece("c", "/plate", 100, 0, "<lobTargetable/>") + piece("b", "/plate", 50, 0) +
                    piece("a", "/plate", 0, 0, marked));
    // Asks the environment afresh on each call, so that the list after the kill can be compared
    // with the one before.
    auto listed = [&]() {
        std::vector<GameObject*> out;
        for (const auto& o : level.env->objectsWithComponent(CoLobTargetable::typeName())) out.push_back(o.get());
        return out;
    };
    // c comes first because it stands first in the level, although a has the lower name; b does
    // not carry the component.
    EXPECT_EQ(listed(), (std::vector<GameObject*>{level.go("/c"), level.go("/a")}));
    const CoLobTargetable* plain = level.go("/c")->co<CoLobTargetable>();
    // An empty element leaves the defaults: priority 100, not disabled.
    EXPECT_EQ(plain->m_priority, 100.0f);
    EXPECT_FALSE(plain->m_disabled);
    const CoLobTargetable* flagged = level.go("/a")->co<CoLobTargetable>();
    EXPECT_EQ(flagged->m_priority, -200.0f);
    EXPECT_TRUE(flagged->m_disabled);
    level.go("/c")->kill();
    // The killed carrier is gone from the list at once, without a frame in between.
    EXPECT_EQ(listed(), (std::vector<GameObject*>{level.go("/a")}));
}

}  // namespace
