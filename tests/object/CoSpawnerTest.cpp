/*
 * Checks a component that creates child objects from a template over time. The fixture opens the
 * template tree in an environment; looking up a spawner by path creates and starts it, and
 * think(dt) then advances its clock. The tests count the children and compare their times and
 * places with the spawner's delay, period and count. Bad or self-spawning templates must be
 * reported and stop, so logs are captured before the lookup, which can already spawn.
 */
#include "object/TemplTestSupport.h"

#include "object/CoPlacement.h"
#include "object/CoSpawner.h"

namespace {

class CoSpawnerTest : public TemplTest {
protected:
    void SetUp() override {
        TemplTest::SetUp();
        // The environment keeps the template directory that openTree() returns, which lets tests
        // open further environments on it through m_templDir.
        m_env = new Env(openTree().get());
    }
    GameObject* spawner(const std::string& name) { return m_env->findGo("spawn/" + name); }
    // A dead child can still be in the list, so it is skipped here rather than counted by size().
    static size_t liveChildren(GameObject* o) {
        size_t n = 0;
        for (const auto& c : o->children()) n += c->isDead() ? 0 : 1;
        return n;
    }

    StrongPtr<Env> m_env;
};

TEST_F(CoSpawnerTest, ReadsItsPropertiesAndWithDefaultsSpawnsOneAtStart) {
    GameObject* three = spawner("three");
    ASSERT_TRUE(three);
    auto* s = three->co<CoSpawner>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_spawneeTempl.get(), m_env->findTempl("spawn/egg"));
    EXPECT_EQ(s->m_count, 3);
    EXPECT_EQ(s->m_initialDelay, 1.0f);
    EXPECT_EQ(s->m_period, 0.5f);
    EXPECT_TRUE(s->m_noBuilder);

    GameObject* once = spawner("once");
    ASSERT_EQ(liveChildren(once), 1u);
    GameObject* egg = once->children()[0].get();
    EXPECT_EQ(egg->getState(), GameObject::Started);
    EXPECT_EQ(probe(egg)->m_label, "egg");
    EXPECT_EQ(once->findChild("egg"), egg);
}

TEST_F(CoSpawnerTest, SpawnsWhenTheAccumulatedThinkTimeReachesEachDueTime) {
    GameObject* three = spawner("three");
    std::vector<float> at;
    float t = 0;
    for (int i = 0; i < 12; ++i) {
        size_t before = liveChildren(three);
        // Steps of 0.25 add up exactly in binary, so the times can be compared with ==. The due
        // times are 1.0, 1.0 + 0.5 and 1.0 + 2 * 0.5; the steps up to 3.0 show that nothing comes
        // after the third.
        m_env->think(0.25f);
        t += 0.25f;
        // One entry per new child: two made in the same step would give the same time twice.
        for (size_t n = before; n < liveChildren(three); ++n) at.push_back(t);
    }
    EXPECT_EQ(at, (std::vector<float>{1.0f, 1.5f, 2.0f}));
}

TEST_F(CoSpawnerTest, CountsOverTime) {
    struct Case {
        const char* name;
        float dt;
        int thinks;
        size_t expected;
    } cases[] = {
        {"three", 3.0f, 1, 3},                          // one long think makes every overdue object
        {"three", 0.5f, 2, 1}, {"burst", 0.25f, 1, 4},  // a period of 0 makes the rest at once
        {"burst", 0.1f, 2, 0}, {"none", 1.0f, 5, 0},   {"negative", 1.0f, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.dt) + " x" + std::to_string(c.thinks));
        // A fresh environment on the same templates starts the clock and the children at zero for
        // each case.
        StrongPtr<Env> env(new Env(m_env->m_templDir.get()));
        GameObject* s = env->findGo(std::string("spawn/") + c.name);
        ASSERT_TRUE(s);
        for (int i = 0; i < c.thinks; ++i) env->think(c.dt);
        EXPECT_EQ(liveChildren(s), c.expected);
    }
}

TEST_F(CoSpawnerTest, EachSpawneeTakesTheSpawnersTransformAtItsCreation) {
    GameObject* mover = spawner("mover");
    ASSERT_EQ(liveChildren(mover), 1u);
    GameObject* first = mover->children()[0].get();
    EXPECT_EQ(positionOf(first), Vec2(30, 40));
    // The first child keeps (30, 40) after this move, because the place is copied when it is made;
    // the next one, made a second later, starts at (-5, 7).
    mover->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-5, 7)));
    m_env->think(1.0f);
    ASSERT_EQ(liveChildren(mover), 2u);
    EXPECT_EQ(positionOf(first), Vec2(30, 40));
    EXPECT_EQ(positionOf(mover->children()[1].get()), Vec2(-5, 7));
}

TEST_F(CoSpawnerTest, MalformedSpawnersAreReportedAndStop) {
    {
        // The spawnee has a placement, the spawner none to give it.
        LogCapture log;
        GameObject* s = spawner("unplaced");
        ASSERT_TRUE(s);
        EXPECT_EQ(liveChildren(s), 1u);
        EXPECT_TRUE(log.saw("engError", "Requested missing component placement"));
    }
    {
        LogCapture log;
        GameObject* s = spawner("nothingToSpawn");
        ASSERT_TRUE(s);
        // A further step must not repeat the report: a single line is expected after it.
        m_env->think(1.0f);
        EXPECT_EQ(liveChildren(s), 0u);
        EXPECT_EQ(log.lines("error"),
                  (std::vector<std::string>{"/objects/spawn/objects.xml:30: Spawner has no spawneeTempl"}));
        EXPECT_TRUE(log.lines("engError").empty());
    }
    // A template that spawns itself at once would never finish starting.
    LogCapture log;
    GameObject* s = spawner("itself");
    ASSERT_TRUE(s);
    EXPECT_EQ(log.lines("error").size(), 1u);
    EXPECT_TRUE(log.saw("error", "spawns inside its own spawns"));
}

// Counts the whole tree below o, without o itself and, unlike liveChildren, with dead objects
// included.
size_t descendants(GameObject* o) {
    size_t n = 0;
    for (const auto& c : o->children()) n += 1 + descendants(c.get());
    return n;
}

TEST_F(CoSpawnerTest, AChainOfSpawnsInOneStepIsBoundedReportedOnceAndStops) {
    struct Case {
        const char* name;
        size_t most;  // objects the chain may make
    } cases[] = {
        {"storm", 32},   // spawns itself twice: deeper at every level
        {"wide", 4096},  // 20 x 20 x 20 objects three levels down: wider at every level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        StrongPtr<Env> env(new Env(m_env->m_templDir.get()));
        GameObject* s = env->findGo(std::string("spawn/") + c.name);
        ASSERT_TRUE(s);
        // Unbounded, wide would make 20 + 400 + 8000 = 8420 objects, more than its limit of 4096,
        // so staying below the limit shows that the chain was cut.
        const size_t made = descendants(s);
        EXPECT_GT(made, 0u);
        EXPECT_LE(made, c.most);
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_TRUE(log.saw("error", "spawns inside its own spawns"));
        // Every spawner of the chain has stopped: later steps make nothing.
        env->think(1.0f);
        EXPECT_EQ(descendants(s), made);
        EXPECT_EQ(log.lines("error").size(), 1u);
    }
}

}  // namespace
