/*
 * Checks a distance joint between two boxes in three states: hard with a frequency of zero,
 * springy with a positive one, and gone because Box2D destroyed it with a body. The pin helper
 * puts the joint object at one world point where both anchors start, so the gap between the
 * anchors shows how far the joint gives way.
 */
#include "physics/CoDistanceJoint.h"

#include "JointTestLevel.h"
#include "physics/CoWeldJoint.h"

#include <gtest/gtest.h>

using namespace jointtest;

namespace {

GameObject* pin(Level& level, GameObject* a, GameObject* b, const Vec2& at, float frequency = 0.0f,
                float damping = 0.0f) {
    return level.joint<CoDistanceJoint>(Mat3::translation(at), [&](CoDistanceJoint& j) {
        j.setBody0(a);
        j.setBody1(b);
        j.m_frequency = frequency;
        j.m_damping = damping;
    });
}

// Distance between the joint's two anchors, pixels.
float gap(CoDistanceJoint* j) {
    // Needs a live joint: getJoint() is null once Box2D has destroyed it.
    return (toPixels(j->getJoint()->GetAnchorA()) - toPixels(j->getJoint()->GetAnchorB())).length();
}

TEST(CoDistanceJoint, AHardJointKeepsTheMarkedPointsTogether) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f));
    GameObject* b = level.box(Vec2(20.0f, 0.0f));
    auto* j = pin(level, a, b, Vec2(10.0f, 0.0f))->co<CoDistanceJoint>();
    bodyOf(b)->setLinearVelocity(Vec2(200.0f, 50.0f));
    level.frames(60);
    EXPECT_LT(gap(j), 0.5f);
    EXPECT_GT(placed(a).x(), 10.0f);  // b dragged a along
}

TEST(CoDistanceJoint, ASpringJointPullsThePointsBackTogether) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f), nullptr, 10.0f, 0.0f);
    GameObject* b = level.box(Vec2(20.0f, 0.0f));
    auto* j = pin(level, a, b, Vec2(10.0f, 0.0f), 4.0f, 0.5f)->co<CoDistanceJoint>();
    EXPECT_GT(j->getJoint()->GetStiffness(), 0.0f);
    // The other box has no density and stays put, so moving b from x = 20 to 60 opens the gap from
    // 0 to 40 pixels. One frame must leave more than 30 of it.
    b->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(60.0f, 0.0f)));
    level.frames(1);
    EXPECT_GT(gap(j), 30.0f);  // a spring, not a rod: it stretched
    level.frames(120);
    EXPECT_LT(gap(j), 1.0f);
}

TEST(CoDistanceJoint, ForgetsAJointBox2DDestroyedWithABody) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f), mergeable);
    GameObject* b = level.box(Vec2(20.0f, 0.0f));
    GameObject* c = level.box(Vec2(-20.0f, 0.0f), mergeable);
    GameObject* joint = pin(level, a, b, Vec2(10.0f, 0.0f));
    auto* j = joint->co<CoDistanceJoint>();
    ASSERT_NE(j->getJoint(), nullptr);

    // Merging a onto c's body destroys a's old body and the joint on it.
    level.joint<CoWeldJoint>(Mat3::identity(), [&](CoWeldJoint& w) {
        w.setBody0(a);
        w.setBody1(c);
    });
    // Checked before any frame runs: the pointer must be cleared during the merge, or a later call
    // would reach a freed joint.
    EXPECT_EQ(j->getJoint(), nullptr);
    level.frames(1);
    joint->kill();  // nothing left to destroy
    EXPECT_EQ(b2BodyOf(b)->GetJointList(), nullptr);

    // Killing a body that dies alone takes its joint too.
    GameObject* d = level.box(Vec2(100.0f, 0.0f));
    GameObject* second = pin(level, b, d, Vec2(110.0f, 0.0f));
    d->kill();
    EXPECT_EQ(second->co<CoDistanceJoint>()->getJoint(), nullptr);
    second->kill();
    level.frames(1);
}

}  // namespace
