#include "physics/CoRevoluteJoint.h"

#include "JointTestLevel.h"
#include "physics/CoWeldJoint.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jointtest;

namespace {

struct Hinge {
    GameObject* base;
    GameObject* arm;
    GameObject* joint;
    CoRevoluteJoint* co() { return joint->co<CoRevoluteJoint>(); }
};

// A static base at the origin and an arm to its right, hinged between them.
Hinge hinge(Level& level, const std::function<void(CoRevoluteJoint&)>& setup,
            const Mat3& at = Mat3::translation(Vec2(20.0f, 0.0f)),
            const std::function<void(CoBody&)>& armSetup = nullptr) {
    Hinge h;
    h.base = level.box(Vec2(0.0f, 0.0f), nullptr, 10.0f, 0.0f);
    h.arm = level.box(Vec2(40.0f, 0.0f), armSetup);
    h.joint = level.joint<CoRevoluteJoint>(at, [&](CoRevoluteJoint& j) {
        j.setBody0(h.base);
        j.setBody1(h.arm);
        setup(j);
    });
    return h;
}

TEST(CoRevoluteJoint, AHingeWithLimitsStaysWithinThemUnderLoad) {
    Level level;
    Hinge h = hinge(
        level,
        [](CoRevoluteJoint& j) {
            j.m_lowerLimit = -0.25f;
            j.m_upperLimit = 0.25f;
            j.m_enableLimit = true;
        },
        Mat3::translation(Vec2(20.0f, 0.0f)), [](CoBody& b) { b.m_gravityEffected = true; });
    float highest = -10.0f;
    for (int i = 0; i < 120; ++i) {
        level.frames(1);
        highest = std::max(highest, h.co()->getJointAngle());
        EXPECT_GE(h.co()->getJointAngle(), -0.25f - 0.02f);
    }
    EXPECT_LE(highest, 0.25f + 0.02f);
    // Gravity pulls the arm down, which is clockwise: it rests on the upper limit.
    EXPECT_NEAR(h.co()->getJointAngle(), 0.25f, 0.02f);
    EXPECT_NEAR((placed(h.arm) - Vec2(20.0f, 0.0f)).length(), 20.0f, 0.2f);
}

TEST(CoRevoluteJoint, TheServoTurnsTheJointToItsTargetAngle) {
    Level level;
    Hinge h = hinge(level, [](CoRevoluteJoint& j) {
        j.setEnableMotor(true);
        j.setMaxMotorTorque(1000.0f);
        j.m_targetAngle = 1.0f;
        j.m_targetAngleGain = 5.0f;
        j.m_maxTargetAngleSpeed = 2.0f;
        j.m_enableTargetAngle = true;
    });
    level.frames(180);
    EXPECT_NEAR(h.co()->getJointAngle(), 1.0f, 0.01f);
    EXPECT_NEAR(h.co()->getMotorSpeed(), 0.0f, 0.05f);
}

TEST(CoRevoluteJoint, TheServoClampsItsSpeedAndTakesTheShortWay) {
    Level level;
    struct Case {
        float angle, target, gain, limit, speed;
    };
    const float shortWay = 6.0f - 2.0f * float(M_PI);  // from -3 to 3 through the half turn: -0.283
    for (const Case& c : {Case{0.0f, 0.5f, 10.0f, 2.0f, 2.0f}, Case{0.0f, -0.5f, 10.0f, 2.0f, -2.0f},
                          Case{0.0f, 0.5f, 10.0f, 0.0f, 5.0f}, Case{0.0f, -0.5f, 10.0f, 0.0f, -5.0f},
                          Case{0.0f, 3.0f, 1.0f, 0.0f, 3.0f}, Case{-3.0f, 3.0f, 1.0f, 0.0f, shortWay},
                          Case{3.0f, -3.0f, 1.0f, 0.0f, -shortWay}}) {
        Hinge h = hinge(level, [&](CoRevoluteJoint& j) {
            j.m_targetAngle = c.target;
            j.m_targetAngleGain = c.gain;
            j.m_maxTargetAngleSpeed = c.limit;
            j.m_enableTargetAngle = true;
        });
        // Turn the arm about the hinge at (20, 0) to the joint angle of the case.
        const b2Vec2 hinge = toMetres(Vec2(20.0f, 0.0f));
        const float arm = 20.0f * kMetresPerPixel;
        b2BodyOf(h.arm)->SetTransform(hinge + arm * b2Vec2(std::cos(c.angle), std::sin(c.angle)), c.angle);
        ASSERT_NEAR(h.co()->getJointAngle(), c.angle, 1e-4f);
        h.co()->update(kDt);
        EXPECT_NEAR(h.co()->getMotorSpeed(), c.speed, 1e-4f) << c.angle << " to " << c.target << " " << c.limit;
    }
}

TEST(CoRevoluteJoint, AMirroredJointMirrorsLimitsAndMotorSpeed) {
    Level level;
    Mat3 mirrored = Mat3::multiply(Mat3::translation(Vec2(20.0f, 0.0f)), Mat3::scale(Vec2(-1.0f, 1.0f)));
    Hinge h = hinge(
        level,
        [](CoRevoluteJoint& j) {
            j.m_lowerLimit = -0.2f;
            j.m_upperLimit = 0.8f;
            j.m_enableLimit = true;
        },
        mirrored);
    b2RevoluteJoint* joint = h.co()->getJoint();
    ASSERT_NE(joint, nullptr);
    EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -0.8f);
    EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 0.2f);
    h.co()->setMotorSpeed(1.0f);
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), -1.0f);
    EXPECT_FLOAT_EQ(h.co()->getMotorSpeed(), -1.0f);
    // The servo works in Box2D's angle: its speed reaches Box2D unmirrored,
    // and is kept in the object's frame.
    h.co()->m_targetAngle = joint->GetJointAngle() + 0.25f;
    h.co()->m_targetAngleGain = 2.0f;
    h.co()->m_enableTargetAngle = true;
    h.co()->update(kDt);
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(h.co()->m_motorSpeed, -0.5f);
}

TEST(CoRevoluteJoint, IsRebuiltAtItsAnchorAndAngleAfterAWeldMovesItsBody) {
    Level level;
    Hinge h = hinge(
        level,
        [](CoRevoluteJoint& j) {
            j.setEnableMotor(true);
            j.setMaxMotorTorque(1000.0f);
            j.setMotorSpeed(1.0f);
        },
        Mat3::translation(Vec2(20.0f, 0.0f)), mergeable);
    level.frames(30);
    const float angle = h.co()->getJointAngle();
    const Vec2 anchor = toPixels(h.co()->getJoint()->GetAnchorA());
    ASSERT_GT(angle, 0.2f);

    // Welding the arm to another piece moves it onto that piece's body.
    GameObject* other = level.box(placed(h.arm) + Vec2(0.0f, 20.0f), mergeable);
    level.joint<CoWeldJoint>(Mat3::identity(), [&](CoWeldJoint& w) {
        w.setBody0(h.arm);
        w.setBody1(other);
    });
    EXPECT_EQ(h.co()->getJoint(), nullptr);
    EXPECT_FLOAT_EQ(h.co()->getJointAngle(), angle);
    level.world().m_enabled = false;  // rebuild only
    level.world().step(kDt);
    ASSERT_NE(h.co()->getJoint(), nullptr);
    EXPECT_EQ(h.co()->getJoint()->GetBodyB(), b2BodyOf(other));
    EXPECT_NEAR(h.co()->getJointAngle(), angle, 1e-4f);
    EXPECT_NEAR(toPixels(h.co()->getJoint()->GetAnchorA()).x(), anchor.x(), 1e-3f);
    EXPECT_NEAR(toPixels(h.co()->getJoint()->GetAnchorA()).y(), anchor.y(), 1e-3f);
}

TEST(CoRevoluteJoint, DiesWithEitherBodyAndFreesThemWhenKilled) {
    Level level;
    Hinge h = hinge(level, [](CoRevoluteJoint&) {});
    h.arm->kill();
    EXPECT_TRUE(h.joint->isDead());
    EXPECT_FLOAT_EQ(h.co()->getMotorSpeed(), 0.0f);
    h.co()->setMotorSpeed(3.0f);
    EXPECT_FLOAT_EQ(h.co()->m_motorSpeed, 0.0f);

    Hinge second = hinge(level, [](CoRevoluteJoint&) {});
    b2Body* arm = b2BodyOf(second.arm);
    second.joint->kill();
    EXPECT_EQ(arm->GetJointList(), nullptr);
    level.frames(1);
}

}  // namespace
