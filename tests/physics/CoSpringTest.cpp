/*
 * Checks the force that a linear spring puts on its two bodies. One test lets a weight swing on a
 * fixed anchor and compares period and swing with the theory for a mass on a spring; the others
 * run a single step and derive the force from the velocity gained. They also cover the choice of
 * resisted sides, the restriction to one axis, and springs that lack an end or lose one.
 */
#include "physics/CoSpring.h"

#include "JointTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace jointtest;

namespace {

GameObject* spring(Level& level, GameObject* a, GameObject* b, const std::function<void(CoSpring&)>& setup) {
    return level.joint<CoSpring>(Mat3::identity(), [&](CoSpring& s) {
        s.setBody0(a);
        s.setBody1(b);
        setup(s);
    });
}

TEST(CoSpring, OscillatesWithThePeriodOfItsStiffnessAndMass) {
    Level level;
    // Density 0 makes the anchor static, so the weight's mass alone sets the period.
    GameObject* anchor = level.box(Vec2(0.0f, 0.0f), nullptr, 10.0f, 0.0f);
    GameObject* weight = level.box(Vec2(40.0f, 0.0f));
    const float mass = b2BodyOf(weight)->GetMass();  // 0.25 kg
    const float k = 10.0f;  // a force of `scale` x 0.025 per pixel is `scale` newtons per metre
    spring(level, anchor, weight, [&](CoSpring& s) {
        s.m_scale = k;
        s.m_damping = 0.0f;
        // With stretching alone resisted, nothing would slow the weight once it had passed the
        // anchor.
        s.m_resistCompress = true;
    });

    std::vector<float> downCrossings;
    float last = placed(weight).x();
    float firstSwing = 0.0f, lastSwing = 0.0f;  // the furthest out in the first and in the last 100 frames
    for (int i = 1; i <= 600; ++i) {
        level.frames(1);
        const float x = placed(weight).x();
        // Places the crossing between two frames by linear interpolation: from 2 to -1 at frame 10
        // it gives 10 - 1/3 = 9.67. Downward crossings alone are counted, so neighbours are one
        // whole period apart.
        if (last > 0.0f && x <= 0.0f) downCrossings.push_back(float(i) - x / (x - last));
        last = x;
        if (i <= 100) firstSwing = std::max(firstSwing, std::fabs(x));
        if (i > 500) lastSwing = std::max(lastSwing, std::fabs(x));
    }
    ASSERT_GE(downCrossings.size(), 5u);
    const float period = (downCrossings.back() - downCrossings.front()) / float(downCrossings.size() - 1) * kDt;
    // For 0.25 kg and a stiffness of 10 this is about 0.99 seconds, so 600 frames hold more than
    // the five crossings required.
    EXPECT_NEAR(period, 2.0f * float(M_PI) * std::sqrt(mass / k), 0.02f);
    // Undamped: the swing keeps its size, the 40 pixels it started with.
    EXPECT_NEAR(firstSwing, 40.0f, 1.0f);
    EXPECT_NEAR(lastSwing, firstSwing, 1.0f);
    EXPECT_NEAR(placed(weight).y(), 0.0f, 1e-3f);
}

TEST(CoSpring, ActsOnlyOnTheSidesItResists) {
    struct Case {
        bool stretch, compress;
        float target, distance, force;  // force on body0 along +x, Box2D units
    };
    // The force is the length beyond the target times 0.025: (40 - 0) x 0.025 = 1.0 pulls the
    // bodies together, (40 - 100) x 0.025 = -1.5 pushes them apart.
    const Case cases[] = {
        {true, false, 0.0f, 40.0f, 1.0f},     // defaults: pulled together
        {false, true, 100.0f, 40.0f, -1.5f},  // pushed apart
        {false, true, 100.0f, 120.0f, 0.0f},  // too long, but only compression is resisted
        {true, true, 40.0f, 40.0f, 0.0f},     // at rest length
    };
    for (const Case& c : cases) {
        Level level;
        level.world().setGravity(Vec2(0.0f, 0.0f));
        GameObject* a = level.box(Vec2(0.0f, 0.0f));
        GameObject* b = level.box(Vec2(c.distance, 0.0f));
        spring(level, a, b, [&](CoSpring& s) {
            s.m_resistStretch = c.stretch;
            s.m_resistCompress = c.compress;
            s.m_targetLength = c.target;
        });
        level.frames(1);
        // One step of the force: dv = F dt / m.
        const float mass = b2BodyOf(a)->GetMass();
        EXPECT_NEAR(b2BodyOf(a)->GetLinearVelocity().x, c.force * kDt / mass, 1e-4f) << c.target << " " << c.distance;
        EXPECT_NEAR(b2BodyOf(b)->GetLinearVelocity().x, -c.force * kDt / mass, 1e-4f);
    }
}

TEST(CoSpring, OnOneAxisCountsOnlyThatAxis) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    GameObject* a = level.box(Vec2(0.0f, 0.0f));
    GameObject* b = level.box(Vec2(30.0f, 40.0f));
    spring(level, a, b, [](CoSpring& s) {
        s.m_axis = 0;
        s.m_damping = 0.0f;
    });
    level.frames(1);
    const float mass = b2BodyOf(a)->GetMass();
    // The bodies are 50 pixels apart, but axis 0 counts the 30 along x: a force of 0.75 and none
    // along y.
    EXPECT_NEAR(b2BodyOf(a)->GetLinearVelocity().x, 30.0f * 0.025f * kDt / mass, 1e-4f);
    EXPECT_NEAR(b2BodyOf(a)->GetLinearVelocity().y, 0.0f, 1e-6f);
}

TEST(CoSpring, WithoutBody0OrAfterAnEndDiesItNeverActs) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    GameObject* a = level.box(Vec2(0.0f, 0.0f));
    GameObject* b = level.box(Vec2(40.0f, 0.0f));
    level.joint<CoSpring>(Mat3::identity(), [&](CoSpring& s) { s.setBody1(b); });
    level.frames(1);
    EXPECT_EQ(b2BodyOf(b)->GetLinearVelocity().x, 0.0f);

    // With its default settings this spring would pull b over the 40 pixels between them, so a
    // velocity of exactly zero shows that it stopped acting when a died.
    spring(level, a, b, [](CoSpring&) {});
    a->kill();
    level.frames(2);  // must not touch a's destroyed body
    EXPECT_EQ(b2BodyOf(b)->GetLinearVelocity().x, 0.0f);
}

}  // namespace
