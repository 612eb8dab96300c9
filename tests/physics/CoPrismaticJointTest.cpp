/*
 * Checks a slider joint that lets a car move along one axis, a servo that sets its motor speed
 * from a target translation, and a mode that locks only the angle between two bodies. The slider
 * helper hangs the car 80 pixels below a static base, so the joint starts at a translation of 80.
 * The tests read the Box2D joint directly or run frames and look at where the bodies went.
 */
#include "physics/CoPrismaticJoint.h"

#include "JointTestLevel.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

using namespace jointtest;

namespace {

struct Slider {
    GameObject* base;
    GameObject* car;
    CoPrismaticJoint* joint;
};

// A static base at (100, 0) and a car below it at (100, 80), joined at (100, 50).
Slider slider(Level& level, const std::function<void(CoPrismaticJoint&)>& setup) {
    Slider s;
    s.base = level.box(Vec2(100.0f, 0.0f), nullptr, 10.0f, 0.0f);
    s.car = level.box(Vec2(100.0f, 80.0f));
    s.joint = level
                  .joint<CoPrismaticJoint>(Mat3::translation(Vec2(100.0f, 50.0f)),
                                           [&](CoPrismaticJoint& j) {
                                               j.setBody0(s.base);
                                               j.setBody1(s.car);
                                               // Runs after the bodies are set, so a caller can add
                                               // to or override what the helper chose.
                                               setup(j);
                                           })
                  ->co<CoPrismaticJoint>();
    return s;
}

TEST(CoPrismaticJoint, SlidesAlongTheObjectsYAxisBetweenTheCentresOfMass) {
    Level level;
    Slider s = slider(level, [](CoPrismaticJoint&) {});
    b2PrismaticJoint* joint = s.joint->getJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(joint->GetLocalAxisA().y, 1.0f, 1e-6f);
    // The translation runs from the base's centre at y = 0 to the car's at y = 80; the joint
    // object's own y of 50 does not enter into it.
    EXPECT_NEAR(joint->GetJointTranslation() * kPixelsPerMetre, 80.0f, 1e-3f);

    // A push across the axis does not move the car sideways.
    bodyOf(s.car)->setLinearVelocity(Vec2(100.0f, 40.0f));
    level.frames(30);
    EXPECT_NEAR(placed(s.car).x(), 100.0f, 0.1f);
    EXPECT_GT(placed(s.car).y(), 90.0f);
}

TEST(CoPrismaticJoint, TheServoSetsASpeedTowardItsTarget) {
    Level level;
    struct Case {
        float target, maxSpeed, speed;  // motor speed in Box2D units at translation 80 pixels
    };
    // Targets 40 pixels on either side of 80 give equal and opposite speeds. A maximum of 0 gives
    // no speed at all, unlike the revolute servo, where 0 means no cap.
    for (const Case& c :
         {Case{80.0f, 10.0f, 0.0f}, Case{120.0f, 10.0f, 0.25f}, Case{40.0f, 10.0f, -0.25f}, Case{120.0f, 0.0f, 0.0f}}) {
        // Every case adds another pair at the same spot. No frame is run, so the pairs cannot push
        // each other and the translation stays at 80.
        Slider s = slider(level, [&](CoPrismaticJoint& j) {
            j.m_targetTranslation = c.target;
            j.m_maxTargetTranslationSpeed = c.maxSpeed;
            j.m_enableTargetTranslation = true;
        });
        // A speed the servo must overwrite, also with 0 where the car stands at its target.
        s.joint->getJoint()->SetMotorSpeed(7.0f);
        s.joint->update(kDt);
        EXPECT_NEAR(s.joint->getJoint()->GetMotorSpeed(), c.speed, 1e-5f) << c.target;
    }
}

TEST(CoPrismaticJoint, RotationOnlyLocksTheAngleAndLetsTheBodiesPart) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    GameObject* a = level.box(Vec2(0.0f, 0.0f));
    GameObject* b = level.box(Vec2(40.0f, 0.0f));
    level.joint<CoPrismaticJoint>(Mat3::translation(Vec2(20.0f, 0.0f)), [&](CoPrismaticJoint& j) {
        j.setBody0(a);
        j.setBody1(b);
        j.m_rotationOnly = true;
        j.m_enableLimit = true;  // acts along no direction
    });
    bodyOf(b)->setLinearVelocity(Vec2(40.0f, 80.0f));
    bodyOf(b)->setAngularVelocity(2.0f);
    level.frames(30);
    // Only b was given a spin, so equal angles with a turned past 0.1 show that the joint passed
    // it on. The distance, 40 at the start, is free to grow.
    EXPECT_NEAR(b2BodyOf(a)->GetAngle(), b2BodyOf(b)->GetAngle(), 1e-3f);
    EXPECT_GT(b2BodyOf(a)->GetAngle(), 0.1f);
    EXPECT_GT((placed(b) - placed(a)).length(), 50.0f);
}

}  // namespace
