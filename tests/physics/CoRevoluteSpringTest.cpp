/*
 * Checks that a rotational spring takes the angle between its two bodies at the start as its rest
 * angle, and that one step of its torque then turns them by the error wrapped into half a turn
 * either way.
 */
#include "physics/CoRevoluteSpring.h"

#include "JointTestLevel.h"

#include <gtest/gtest.h>

using namespace jointtest;

namespace {

TEST(CoRevoluteSpring, HoldsTheStartAngleAndWrapsTheError) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    GameObject* a = level.box(Vec2(0.0f, 0.0f));
    GameObject* b = level.box(Vec2(100.0f, 0.0f));
    a->co<CoPlacement>()->setTransform(Mat3::multiply(Mat3::translation(Vec2(0.0f, 0.0f)), Mat3::rotation(0.1f)));
    b->co<CoPlacement>()->setTransform(Mat3::multiply(Mat3::translation(Vec2(100.0f, 0.0f)), Mat3::rotation(0.5f)));
    GameObject* s = level.joint<CoRevoluteSpring>(Mat3::identity(), [&](CoRevoluteSpring& r) {
        r.setBody0(a);
        r.setBody1(b);
        r.m_springScale = 1.0f;
    });
    // The rest angle is body1's angle less body0's when the joint is made: 0.5 - 0.1 = 0.4.
    EXPECT_NEAR(s->co<CoRevoluteSpring>()->getRestAngle(), 0.4f, 1e-5f);

    // body1 at 3.0 and body0 at -3.0: the error 5.6 wraps to about -0.683,
    // which turns body0 the negative way and body1 the positive way.
    a->co<CoPlacement>()->setTransform(Mat3::rotation(-3.0f));
    b->co<CoPlacement>()->setTransform(Mat3::multiply(Mat3::translation(Vec2(100.0f, 0.0f)), Mat3::rotation(3.0f)));
    level.frames(1);
    // The relative angle is now 3.0 + 3.0 = 6.0, less the rest angle 5.6, less one full turn
    // -0.683; with a spring scale of 1 that is the torque.
    const float torque = 5.6f - 6.283185f;
    const float inertia = b2BodyOf(a)->GetInertia();
    EXPECT_NEAR(b2BodyOf(a)->GetAngularVelocity(), torque * kDt / inertia, 1e-3f);
    EXPECT_NEAR(b2BodyOf(b)->GetAngularVelocity(), -torque * kDt / inertia, 1e-3f);
}

}  // namespace
