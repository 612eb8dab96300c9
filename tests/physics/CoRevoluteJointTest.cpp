/*
 * Checks a hinge that turns an arm about a static base, with limits, a motor, and a servo that
 * turns the angle left to its target into a motor speed. The hinge helper puts the two bodies 20
 * pixels either side of the pivot and lets the caller adjust the joint and the arm. Some tests run
 * whole frames, others call update() once to read a single speed. The rest cover a mirrored joint
 * object, a servo that rests while its bodies sleep, the rebuild after a weld, and what remains of
 * a joint when a body or the joint itself is killed.
 */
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
    // Looks the component up on each call, which also works after the joint object is killed; the
    // last test relies on that.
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
    // Lies below any angle the limits allow, so the first frame replaces it.
    float highest = -10.0f;
    for (int i = 0; i < 120; ++i) {
        level.frames(1);
        highest = std::max(highest, h.co()->getJointAngle());
        // The solver may overshoot a limit slightly under load, hence the slack of 0.02.
        EXPECT_GE(h.co()->getJointAngle(), -0.25f - 0.02f);
    }
    EXPECT_LE(highest, 0.25f + 0.02f);
    // Gravity pulls the arm down, which is clockwise: it rests on the upper limit.
    EXPECT_NEAR(h.co()->getJointAngle(), 0.25f, 0.02f);
    // The arm's centre must stay 20 pixels from the pivot, which shows that the hinge itself did
    // not give way while the limit carried the load.
    EXPECT_NEAR((placed(h.arm) - Vec2(20.0f, 0.0f)).length(), 20.0f, 0.2f);
}

TEST(CoRevoluteJoint, TheServoTurnsTheJointToItsTargetAngle) {
    Level level;
    Hinge h = hinge(level, [](CoRevoluteJoint& j) {
        // The servo only sets a speed, so the motor must be on and have torque for the arm to
        // follow it.
        j.setEnableMotor(true);
        j.setMaxMotorTorque(1000.0f);
        j.m_targetAngle = 1.0f;
        j.m_targetAngleGain = 5.0f;
        // At the start 1.0 left times a gain of 5 asks for 5, which is cut to 2. Below 0.4 left
        // the product falls under the cap, and the arm slows down as it nears the target.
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
    // The speed is the angle left times the gain, held within the limit: 0.5 * 10 = 5 becomes 2
    // under a limit of 2, and stays 5 under a limit of 0, which means no cap. From -3 to 3 the
    // plain difference of 6 is more than half a turn, so a full turn is taken off and the servo
    // goes backwards.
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
        // Position and angle change together: the centre moves along a circle of 20 pixels around
        // the pivot, so the two anchors still meet. The base stands at angle 0, which makes the
        // arm's angle the joint angle.
        b2BodyOf(h.arm)->SetTransform(hinge + arm * b2Vec2(std::cos(c.angle), std::sin(c.angle)), c.angle);
        ASSERT_NEAR(h.co()->getJointAngle(), c.angle, 1e-4f);
        // One update without a world step, so the speed is worked out from exactly the angle set
        // above.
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
    // Mirroring negates the limits and also swaps them, so that the lower one stays below the
    // upper: -0.2 and 0.8 become -0.8 and 0.2.
    EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -0.8f);
    EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 0.2f);
    h.co()->setMotorSpeed(1.0f);
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), -1.0f);
    // The getter answers with Box2D's speed and not with the value just passed to the setter, so
    // the sign differs on a mirrored joint.
    EXPECT_FLOAT_EQ(h.co()->getMotorSpeed(), -1.0f);
    // The servo works in Box2D's angle: its speed reaches Box2D unmirrored,
    // and is kept in the object's frame.
    h.co()->setTargetAngle(joint->GetJointAngle() + 0.25f);
    h.co()->setTargetAngleGain(2.0f);
    h.co()->setEnableTargetAngle(true);
    h.co()->update(kDt);
    // An angle of 0.25 left times a gain of 2 gives 0.5 for Box2D, and the field keeps it negated.
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(h.co()->m_motorSpeed, -0.5f);
}

// A servo whose bodies both sleep rests, and whatever could change the speed
// it gives wakes it: after the change, the think gives the speed a fresh
// update would. With an arm that cannot move (static, like the base) a servo
// off its target rests at once; one that can waits for Box2D to put it to
// sleep. The motor is off, so that a woken arm turns freely.
TEST(CoRevoluteJoint, ARestingServoWakesForWhatCouldChangeItsSpeed) {
    struct Case {
        const char* name;
        bool staticArm;
        std::function<void(Level&, Hinge&)> change;
    };
    const Mat3 mirrored = Mat3::multiply(Mat3::translation(Vec2(20.0f, 0.0f)), Mat3::scale(Vec2(-1.0f, 1.0f)));
    const Case cases[] = {
        {"its target is set", true, [](Level&, Hinge& h) { h.co()->setTargetAngle(0.8f); }},
        {"its gain is set", true, [](Level&, Hinge& h) { h.co()->setTargetAngleGain(3.0f); }},
        {"its speed limit is set", true, [](Level&, Hinge& h) { h.co()->setMaxTargetAngleSpeed(0.5f); }},
        {"the motor speed is set", true, [](Level&, Hinge& h) { h.co()->setMotorSpeed(3.0f); }},
        {"its object is mirrored", true, [&](Level&, Hinge& h) { h.joint->co<CoPlacement>()->setTransform(mirrored); }},
        {"the arm is put elsewhere", true,
         [](Level&, Hinge& h) {
             h.arm->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(40.0f, 0.0f)) * Mat3::rotation(0.5f));
         }},
        {"the arm wakes and turns", false,
         [](Level& level, Hinge& h) {
             b2BodyOf(h.arm)->SetAwake(true);
             EXPECT_FALSE(h.co()->isResting()) << "Box2D's wake of a body reaches it";
             b2BodyOf(h.arm)->SetAngularVelocity(2.0f);
             // Steps the world without a think, so the arm leaves its target of 0 and the next
             // think finds an angle to correct.
             level.world().step(kDt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        Hinge h = hinge(
            level,
            [&](CoRevoluteJoint& j) {
                // A static arm can never reach 0.3, so its servo rests with a speed other than 0.
                // The movable arm starts at its target of 0, so the servo asks for no motion and
                // both bodies can fall asleep.
                j.m_targetAngle = c.staticArm ? 0.3f : 0.0f;
                j.m_targetAngleGain = 5.0f;
                j.m_enableTargetAngle = true;
            },
            Mat3::translation(Vec2(20.0f, 0.0f)), [&](CoBody&) {});
        if (c.staticArm) b2BodyOf(h.arm)->SetType(b2_staticBody);
        level.frames(c.staticArm ? 1 : 60);
        ASSERT_TRUE(h.co()->isResting());
        h.co()->setTargetAngle(h.co()->m_targetAngle);
        EXPECT_TRUE(h.co()->isResting()) << "the same target is no change";
        c.change(level, h);
        // Read between the change and the think. When the motor speed is set to 3, this can
        // already hold the new value, and the last check then shows that the servo replaced it.
        const float changed = h.co()->m_motorSpeed;
        level.env->think(kDt);
        const float thought = h.co()->m_motorSpeed;
        // Gives the value to compare with. Nothing moves between the think and this call, so the
        // same inputs must give exactly the same speed.
        h.co()->update(kDt);
        EXPECT_EQ(thought, h.co()->m_motorSpeed) << "the think ran the servo";
        EXPECT_NE(thought, changed) << "the servo had a speed to change";
    }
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
    // The angle must be well away from 0, or a rebuild that started again from 0 would go
    // unnoticed.
    ASSERT_GT(angle, 0.2f);

    // Welding the arm to another piece moves it onto that piece's body.
    GameObject* other = level.box(placed(h.arm) + Vec2(0.0f, 20.0f), mergeable);
    level.joint<CoWeldJoint>(Mat3::identity(), [&](CoWeldJoint& w) {
        w.setBody0(h.arm);
        w.setBody1(other);
    });
    // The weld removes the joint at once, but the rebuild waits for the next world step. Until
    // then getJointAngle() answers with the last angle.
    EXPECT_EQ(h.co()->getJoint(), nullptr);
    EXPECT_FLOAT_EQ(h.co()->getJointAngle(), angle);
    level.world().m_enabled = false;  // rebuild only
    // With the simulation off, this step makes the new joint without letting the motor turn it, so
    // the angle and anchor can be compared closely.
    level.world().step(kDt);
    ASSERT_NE(h.co()->getJoint(), nullptr);
    // The arm now lives on the other piece's body, so the rebuilt joint has to be attached there.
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
    // Without a Box2D joint the getter gives 0 and the setter does nothing, leaving the field at
    // 0.
    EXPECT_FLOAT_EQ(h.co()->getMotorSpeed(), 0.0f);
    h.co()->setMotorSpeed(3.0f);
    EXPECT_FLOAT_EQ(h.co()->m_motorSpeed, 0.0f);

    Hinge second = hinge(level, [](CoRevoluteJoint&) {});
    // Fetched before the kill. Killing the joint object leaves the arm alive, so this raw pointer
    // stays valid and its joint list can be checked.
    b2Body* arm = b2BodyOf(second.arm);
    second.joint->kill();
    EXPECT_EQ(arm->GetJointList(), nullptr);
    level.frames(1);
}

}  // namespace
