/*
 * Checks how long an object with a timed kill lives when the environment thinks in fixed steps.
 * The helpers share one environment: one builds and starts a doomed object, the other thinks until
 * it is dead and adds up the time. The tests compare that sum, or the time the component holds
 * after its start, with the bounds that time and variance give. Both values must be set before the
 * start, because afterwards m_time already holds the drawn lifetime.
 */
#include "object/TemplTestSupport.h"

#include "object/CoTimedKill.h"

#include <algorithm>

namespace {

class CoTimedKillTest : public TemplTest {
protected:
    // A started object with a timed kill of that time and variance.
    StrongPtr<GameObject> doomed(float time, float variance) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = m_env->m_rootDir.get();
        auto* k = new CoTimedKill;
        k->m_time = time;
        k->m_variance = variance;
        o->setComponent(CoTimedKill::typeName(), k);
        o->start();
        return o;
    }
    // Thinks of dt until the object dies; the think time at its death.
    float lifetime(GameObject* o, float dt) {
        float t = 0;
        // The cap ends the loop for an object that does not die, so a broken kill shows as a wrong
        // sum and not as a hang.
        for (int i = 0; i < 100000 && !o->isDead(); ++i) {
            m_env->think(dt);
            t += dt;
        }
        return t;
    }
    StrongPtr<Env> m_env = new Env;
};

TEST_F(CoTimedKillTest, DiesAtTheFirstThinkWhoseTimeIsUsedUp) {
    struct Case {
        float time;
        float variance;
        float dt;
        float expected;
    } cases[] =
        {
            {2, 0, 0.5f, 2.0f},
            {2, 0, 0.75f, 2.25f},
            {0, 0, 0.5f, 0.5f},  // the default lifetime ends at the first think
            {-3, 0, 0.5f, 0.5f},
            {0.1f, 5, 0.5f, -1},  // a spread wider than the time: dies at the first think or soon after
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " +- " + std::to_string(c.variance));
        StrongPtr<GameObject> o = doomed(c.time, c.variance);
        float t = lifetime(o.get(), c.dt);
        if (c.expected >= 0) {
            EXPECT_FLOAT_EQ(t, c.expected);
        } else {
            // The longest draw is 0.1 + 5 = 5.1, and death falls on a think, so it can come up to
            // one step later.
            EXPECT_LE(t, 5.1f + c.dt);
        }
    }
}

TEST_F(CoTimedKillTest, TheSpreadStaysWithinTheVarianceAndUsesItsWidth) {
    std::vector<float> lifetimes;
    for (int i = 0; i < 200; ++i) {
        StrongPtr<GameObject> o = doomed(1.0f, 0.5f);
        float left = o->co<CoTimedKill>()->m_time;
        EXPECT_GE(left, 0.5f);
        EXPECT_LE(left, 1.5f);
        lifetimes.push_back(left);
        o->kill();
    }
    auto [lo, hi] = std::minmax_element(lifetimes.begin(), lifetimes.end());
    // If the 200 draws are spread evenly, the chance that none falls in the lowest tenth is
    // 0.9^200, less than one in a billion.
    EXPECT_LT(*lo, 0.6f);
    EXPECT_GT(*hi, 1.4f);
}

TEST_F(CoTimedKillTest, InactiveObjectsDoNotAge) {
    StrongPtr<GameObject> o = doomed(1.0f, 0);
    o->setActive(false);
    for (int i = 0; i < 10; ++i) m_env->think(0.5f);
    EXPECT_FALSE(o->isDead());
    o->setActive(true);
    // The ten inactive thinks add up to 5, yet the full 1.0 is left and takes two thinks of 0.5.
    EXPECT_FLOAT_EQ(lifetime(o.get(), 0.5f), 1.0f);
}

TEST_F(CoTimedKillTest, ReadFromATemplate) {
    StrongPtr<Env> env(new Env(openTree().get()));
    GameObject* spark = env->findGo("spark");
    ASSERT_TRUE(spark);
    float left = spark->co<CoTimedKill>()->m_time;
    EXPECT_GE(left, 0.5f);
    EXPECT_LE(left, 1.5f);
    EXPECT_EQ(spark->co<CoTimedKill>()->m_variance, 0.5f);
}

}  // namespace
