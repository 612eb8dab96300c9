#include "physics/CoBalloon.h"

#include "physics/MotionWorld.h"

#include <cmath>

using namespace motion;

namespace {

GameObject* balloon(MotionWorld& w, MotionWorld::Spec spec) {
    GameObject* o = w.make(spec);
    MotionWorld::attach<CoBalloon>(o);
    o->start();
    return o;
}

TEST(CoBalloon, LiftFallsWithHeightToAFloorAndBobsWithTheClock) {
    CoBalloon b;
    struct Case {
        float y, t, lift;
    } cases[] = {
        {0, 0, -48000},        // -50000 height term, wobble +2000
        {-1500, 0, -23000},    // half way to the reference height
        {-2880, 0, 0},         // the floor of -2000 exactly cancelled by the wobble
        {-5000, 0, 0},         // above the reference height: the floor
        {-5000, 2.5f, -4000},  // half a period on: the wobble adds to the lift
        {-5000, 5.0f, 0},      // a whole period
        {0, 2.5f, -52000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " t " << c.t);
        EXPECT_NEAR(b.liftAt(c.y, c.t), c.lift, 0.5f);
    }
}

TEST(CoBalloon, LiftNeverPointsDown) {
    CoBalloon b;
    for (float y = -10000; y <= 2000; y += 97)
        for (float t = 0; t < 10; t += 0.13f) EXPECT_LE(b.liftAt(y, t), 1e-3f) << y << " " << t;
}

TEST(CoBalloon, LiftsABodyAgainstGravityWithoutTouchingItsHorizontalSpeed) {
    MotionWorld w;
    w.env->m_time = 1.0f;  // off the wobble's zero
    MotionWorld::Spec spec;
    spec.velocity = Vec2(50, 0);
    GameObject* o = balloon(w, spec);
    const Vec2 before = velocityOf(o);
    w.frame();
    // One think at y = 0: the lift times dt (between -867 and -800), plus one step of gravity.
    const float change = velocityOf(o).y() - before.y();
    EXPECT_GE(change, -867.0f + 200.0f * kDt - 0.5f);
    EXPECT_LE(change, -800.0f + 200.0f * kDt + 0.5f);
    // Four more thinks stay below the engine's largest speed (2 metres per step),
    // beyond which it would scale the whole velocity down.
    w.frames(4);
    EXPECT_LT(positionOf(o).y(), -50.0f);
    EXPECT_NEAR(velocityOf(o).x(), 50.0f, 1e-3f);
}

TEST(CoBalloon, HeavyAndLightBalloonsRiseAlikeAndInPhase) {
    MotionWorld w;
    MotionWorld::Spec light;
    light.position = Vec2(-300, -2900);
    light.with = 0;
    MotionWorld::Spec heavy = light;
    heavy.position = Vec2(300, -2900);
    heavy.density = 50.0f;
    GameObject* a = balloon(w, light);
    GameObject* b = balloon(w, heavy);
    w.frames(90);
    EXPECT_NEAR(velocityOf(a).y(), velocityOf(b).y(), 1e-2f);
    // A balloon made late joins the same phase: the wobble comes from the clock alone.
    MotionWorld::Spec late = light;
    late.position = Vec2(0, -2900);
    GameObject* c = balloon(w, late);
    const float va = velocityOf(a).y();
    const float vc = velocityOf(c).y();
    w.frame();
    EXPECT_NEAR(velocityOf(a).y() - va, velocityOf(c).y() - vc, 1e-2f);
}

}  // namespace
