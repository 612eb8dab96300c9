#include "weapons/CoTargetChaser.h"

#include "object/ErrorCapture.h"
#include "physics/MotionWorld.h"
#include "weapons/CoGunManager.h"

#include <tinyxml.h>

#include <cmath>

using namespace motion;

namespace {

// A ship with a gun manager, a target flying through the world and a chaser,
// none of them colliding with anything and none under gravity.
struct ChaseWorld : MotionWorld {
    GameObject* ship = nullptr;
    CoGunManager* guns = nullptr;

    ChaseWorld() {
        world()->SetGravity(b2Vec2(0, 0));
        Spec spec;
        spec.position = Vec2(-500, 0);
        spec.with = 0;
        ship = make(spec);
        guns = attach<CoGunManager>(ship);
        ship->start();
    }
    GameObject* target(const Vec2& at, const Vec2& velocity) {
        Spec spec;
        spec.position = at;
        spec.velocity = velocity;
        spec.with = 0;
        return add(spec);
    }
    GameObject* chaser(const Vec2& at, const Vec2& velocity, float chaseDelay = 0.0f) {
        Spec spec;
        spec.position = at;
        spec.velocity = velocity;
        spec.with = 0;
        GameObject* o = make(spec);
        attach<CoTargetChaser>(o)->m_chaseDelay = chaseDelay;
        o->start();
        o->co<CoTargetChaser>()->m_source = ship;
        return o;
    }
    static float distance(GameObject* a, GameObject* b) { return (positionOf(a) - positionOf(b)).length(); }
};

TEST(CoTargetChaser, AtRestNextToARestingTargetItAcceleratesStraightAtItUpToMaxSpeed) {
    ChaseWorld w;
    GameObject* target = w.target(Vec2(50000, 0), Vec2(0, 0));
    w.guns->m_target = target;
    GameObject* o = w.chaser(Vec2(0, 0), Vec2(0, 0));
    for (int i = 1; i <= 30; ++i) {
        w.frame();
        EXPECT_NEAR(velocityOf(o).x(), 400.0f * kDt * float(i), 0.05f) << i;
        EXPECT_NEAR(velocityOf(o).y(), 0.0f, 1e-3f);
    }
    w.frames(300);  // 1700 / 400 seconds to reach maxSpeed, and no faster after
    EXPECT_NEAR(velocityOf(o).x(), 1700.0f, 1.0f);
}

TEST(CoTargetChaser, TurnsTowardsAMovingTargetAndPassesCloseBy) {
    struct Case {
        Vec2 target, targetVel, chaserVel;
    } cases[] = {
        {Vec2(1500, 0), Vec2(0, 300), Vec2(0, -600)},  // launched up, away from a target falling past
        {Vec2(6000, 0), Vec2(0, 300), Vec2(600, 0)},   // launched at where the target was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x());
        ChaseWorld w;
        GameObject* target = w.target(c.target, c.targetVel);
        w.guns->m_target = target;
        GameObject* o = w.chaser(Vec2(0, 0), c.chaserVel);
        w.frames(60);
        EXPECT_GT(velocityOf(o).x(), 100.0f);  // turned towards the target within a second
        EXPECT_GT(velocityOf(o).y(), c.chaserVel.y());
        float nearest = ChaseWorld::distance(o, target);
        for (int i = 0; i < 300; ++i) {
            w.frame();
            nearest = std::min(nearest, ChaseWorld::distance(o, target));
        }
        // Turning at 400 pixels per second squared it cannot hit dead on, but it
        // comes within a few body lengths of a target that started far away.
        EXPECT_LT(nearest, 110.0f);
    }
}

TEST(CoTargetChaser, AimsAtTheTargetsAimSpot) {
    ChaseWorld w;
    GameObject* target = w.target(Vec2(5000, 0), Vec2(0, 0));
    MotionWorld::Spec spot;
    spot.position = Vec2(5000, 5000);
    spot.body = false;
    GameObject* aimSpot = w.make(spot);
    aimSpot->setParent(target);
    target->addChild(aimSpot);
    target->nameChild("aimSpot", aimSpot);
    aimSpot->start();
    w.guns->m_target = target;
    GameObject* o = w.chaser(Vec2(0, 0), Vec2(0, 0));
    w.frame();
    EXPECT_EQ(o->co<CoTargetChaser>()->m_aim.get(), aimSpot);
    EXPECT_NEAR(velocityOf(o).x(), velocityOf(o).y(), 1e-3f);  // along the diagonal
    EXPECT_GT(velocityOf(o).x(), 0.0f);
}

TEST(CoTargetChaser, FliesUnsteeredForTheDelayThenSteers) {
    ChaseWorld w;
    w.guns->m_target = w.target(Vec2(0, 5000), Vec2(0, 0));
    GameObject* o = w.chaser(Vec2(0, 0), Vec2(300, 0), 1.0f);
    int unsteered = 0;
    while (unsteered < 100 && velocityOf(o) == Vec2(300, 0)) {
        w.frame();
        ++unsteered;
    }
    // The delay runs down by dt per think; the first think that finds it used up steers.
    EXPECT_GE(unsteered, 61);
    EXPECT_LE(unsteered, 62);
}

TEST(CoTargetChaser, CoastsWhenTheSourceHasNoTarget) {
    ChaseWorld w;
    GameObject* target = w.target(Vec2(0, 3000), Vec2(0, 0));
    w.guns->m_target = target;
    GameObject* o = w.chaser(Vec2(0, 0), Vec2(300, 0));
    w.frames(10);
    const Vec2 v = velocityOf(o);
    EXPECT_GT(v.y(), 0.0f);
    w.guns->m_target = nullptr;
    w.frames(30);
    EXPECT_NEAR(velocityOf(o).x(), v.x(), 1e-2f);
    EXPECT_NEAR(velocityOf(o).y(), v.y(), 1e-2f);
}

TEST(CoTargetChaser, SteeringChangeEdgeCases) {
    CoTargetChaser c;
    // A step as long as the whole search leaves the velocity alone.
    EXPECT_EQ(c.steeringChange(Vec2(0, 0), Vec2(10, 0), Vec2(1000, 0), Vec2(0, 0), 2 * 1700.0f / 400.0f), Vec2(0, 0));
    // A target crossing faster than maxSpeed: the desired course has no part along the line of sight, so from
    // rest the change is square to it. Far away, the line of sight barely turns during the search.
    const Vec2 change = c.steeringChange(Vec2(0, 0), Vec2(0, 0), Vec2(1e7f, 0), Vec2(0, 3000), kDt);
    EXPECT_NEAR(change.x(), 0.0f, 0.05f);  // maxSpeed along the line of sight would give 6.7
    EXPECT_NEAR(change.y(), 400.0f * kDt, 1e-3f);
    // A think of no time ends its search and changes nothing.
    const Vec2 none = c.steeringChange(Vec2(0, 0), Vec2(0, 0), Vec2(500, 0), Vec2(0, 0), 0.0f);
    EXPECT_EQ(none, Vec2(0, 0));
}

TEST(CoTargetChaser, MalformedChasersAreReportedOnceAndCoast) {
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"no source", "has no source object"},
        {"source without guns", "without a gunManager"},
        {"target without body", "target without a body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChaseWorld w;
        GameObject* o = w.chaser(Vec2(0, 0), Vec2(300, 0));
        MotionWorld::Spec spec;
        spec.body = false;
        GameObject* other = w.add(spec);
        if (c.error == cases[0].error) o->co<CoTargetChaser>()->m_source = nullptr;
        if (c.error == cases[1].error) o->co<CoTargetChaser>()->m_source = other;
        if (c.error == cases[2].error) w.guns->m_target = other;
        ErrorCapture errors;
        w.frames(10);
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_NE(errors.errors()[0].find(c.error), std::string::npos) << errors.errors()[0];
        EXPECT_EQ(velocityOf(o), Vec2(300, 0));
    }
}

TEST(CoTargetChaser, ReadsItsPropertiesAndRefusesNegativeSpeeds) {
    TiXmlDocument doc;
    doc.Parse(
        "<targetChaser><chaseDelay>0.25</chaseDelay><maxSpeed>-900</maxSpeed><maxAccel>0</maxAccel></targetChaser>");
    LogCapture errors("error");
    StrongPtr<Component> made = CoTemplCoTargetChaser(doc.RootElement()).instantiate(nullptr);
    auto* chaser = static_cast<CoTargetChaser*>(made.get());
    EXPECT_EQ(chaser->m_chaseDelay, 0.25f);
    EXPECT_EQ(chaser->m_maxSpeed, 1700.0f);
    EXPECT_EQ(chaser->m_maxAccel, 400.0f);
    EXPECT_TRUE(errors.saw("maxSpeed -900 is negative"));
    EXPECT_TRUE(errors.saw("maxAccel 0 is not above 0"));
}

}  // namespace
