#include "object/TemplTestSupport.h"

#include "app/FrameLoop.h"
#include "object/ErrorCapture.h"
#include "object/contracts/EnvWorld.h"

#include <tinyxml.h>

namespace {

std::vector<std::string> g_worldJournalForClear;

// Listed in its environment whenever an object with it starts.
class CoTracked : public ComponentT<CoTracked> {
public:
    static constexpr const char* className = "CoTracked";
    struct MyDef : ComponentDefT<CoTracked> {
        MyDef() { m_trackInEnv = true; }
    };
};

// Stands for an interface a lower area owns, implemented by higher components.
// Its member puts it past the start of a component that implements it, so an
// answer must be the component cast to it, not the component's own address.
class Signal {
public:
    int m_mark = 7;

protected:
    ~Signal() = default;
};

template <class Self, bool tracked>
class SignalComponent : public ComponentT<Self>, public Signal {
public:
    struct MyDef : ComponentDefT<Self> {
        MyDef() { this->m_trackInEnv = tracked; }
    };
};

class CoTrackedSignal : public SignalComponent<CoTrackedSignal, true> {
public:
    static constexpr const char* className = "CoTrackedSignal";
};

// Its type name comes before "trackedSignal".
class CoAlsoSignal : public SignalComponent<CoAlsoSignal, true> {
public:
    static constexpr const char* className = "CoAlsoSignal";
};

class CoLooseSignal : public SignalComponent<CoLooseSignal, false> {
public:
    static constexpr const char* className = "CoLooseSignal";
};

// Kills another object as it is freed, as a component letting go of what it holds might.
class CoKillsWhenFreed : public ComponentT<CoKillsWhenFreed> {
public:
    static constexpr const char* className = "CoKillsWhenFreed";
    struct MyDef : ComponentDefT<CoKillsWhenFreed> {};
    ~CoKillsWhenFreed() override {
        if (GameObject* victim = m_victim.get()) victim->kill();
    }
    WeakPtr<GameObject> m_victim;
};

class EnvTest : public TemplTest {
protected:
    StrongPtr<GameObject> startedWith(Component* component, const char* typeName) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = m_env->m_rootDir.get();
        if (component) o->setComponent(typeName, component);
        o->start();
        return o;
    }
    StrongPtr<Env> m_env = new Env;
};

TEST_F(EnvTest, StartedObjectsAreListedAndDeadOnesPurgedInOrder) {
    auto a = startedWith(nullptr, "");
    auto b = startedWith(nullptr, "");
    auto c = startedWith(nullptr, "");
    ASSERT_EQ(m_env->m_objects.size(), 3u);
    b->kill();
    m_env->purgeDeadObjects();
    ASSERT_EQ(m_env->m_objects.size(), 2u);
    EXPECT_EQ(m_env->m_objects[0], a);
    EXPECT_EQ(m_env->m_objects[1], c);
}

TEST_F(EnvTest, AnObjectKilledAfterAPurgeIsPurgedAtTheNext) {
    auto a = startedWith(nullptr, "");
    auto b = startedWith(nullptr, "");
    m_env->purgeDeadObjects();
    ASSERT_EQ(m_env->m_objects.size(), 2u);
    b->kill();
    m_env->purgeDeadObjects();
    ASSERT_EQ(m_env->m_objects.size(), 1u);
    EXPECT_EQ(m_env->m_objects[0], a);
    // A kill elsewhere makes the list look again, and keeps its live ones.
    StrongPtr<GameObject> elsewhere(new GameObject);
    elsewhere->kill();
    m_env->purgeDeadObjects();
    EXPECT_EQ(m_env->m_objects.size(), 1u);
}

TEST_F(EnvTest, APurgeAlsoEmptiesTheTrackedListsOfTheirDead) {
    auto a = startedWith(new CoTracked, "tracked");
    auto b = startedWith(new CoTracked, "tracked");
    auto c = startedWith(new CoTracked, "tracked");
    b->kill();
    m_env->purgeDeadObjects();
    // Read without asking for the list, which would erase its dead itself.
    const std::vector<StrongPtr<GameObject>>& tracked =
        m_env->m_objectsByDef.at(CoTracked::MyDef::instance())->m_objects;
    EXPECT_EQ(tracked, (std::vector<StrongPtr<GameObject>>{a, c}));
}

// Each round kills the objects at those places of the list as it then stands,
// purges, and starts one more object. Every other object is tracked. The list
// of every object and the tracked list, read as they are, must hold just the
// live ones in start order.
TEST_F(EnvTest, APurgeErasesJustTheDeadAndKeepsTheOrder) {
    struct Case {
        const char* name;
        std::vector<std::vector<size_t>> rounds;
    };
    const Case cases[] = {
        {"no kill", {{}}},
        {"the last", {{5}}},
        {"the first", {{0}}},
        {"every one", {{0, 1, 2, 3, 4, 5}}},
        {"a late one, then an early one", {{4, 1}}},
        {"again and again after the list closed up", {{1}, {3}, {0}, {4}}},
        {"recent ones, then an old one", {{5, 4}, {0}, {}, {2}}},
        {"only untracked ones, then tracked ones", {{1, 3}, {}, {0, 1}}},
    };
    ComponentDef* trackedDef = CoTracked::MyDef::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_env = new Env;
        int started = 0;
        auto startOne = [&] {
            return ++started % 2 ? startedWith(new CoTracked, "tracked") : startedWith(nullptr, "");
        };
        std::vector<StrongPtr<GameObject>> live;
        for (int i = 0; i < 6; ++i) live.push_back(startOne());
        for (const std::vector<size_t>& kills : c.rounds) {
            std::vector<StrongPtr<GameObject>> killed;
            for (size_t at : kills) killed.push_back(live.at(at));
            for (const StrongPtr<GameObject>& o : killed) {
                o->kill();
                live.erase(std::find(live.begin(), live.end(), o));
            }
            m_env->purgeDeadObjects();
            EXPECT_EQ(m_env->m_objects, live);
            std::vector<StrongPtr<GameObject>> liveTracked;
            for (const StrongPtr<GameObject>& o : live)
                if (o->find<CoTracked>()) liveTracked.push_back(o);
            EXPECT_EQ(m_env->m_objectsByDef.at(trackedDef)->m_objects, liveTracked);
            live.push_back(startOne());
        }
    }
}

// A kill hook may purge the list (a builder rebuilding welds does): the dying
// object is gone from it already, and what dies after the hook goes at the next.
TEST_F(EnvTest, APurgeFromAKillHookFindsTheDyingObject) {
    auto a = startedWith(nullptr, "");
    auto b = startedWith(nullptr, "");
    auto c = startedWith(nullptr, "");
    StrongPtr<GameObject> child(new GameObject);
    child->m_envDir = m_env->m_rootDir.get();
    child->setParent(b.get());
    b->addChild(child.get());
    child->start();
    StrongPtr<GameObject> listener(new GameObject);  // outside the environment: it lives on
    std::vector<StrongPtr<GameObject>> seenInHook;
    b->m_killedEvent.subscribe(listener.get(), [&] {
        m_env->purgeDeadObjects();
        seenInHook = m_env->m_objects;
        return false;
    });
    b->kill();
    EXPECT_EQ(seenInHook, (std::vector<StrongPtr<GameObject>>{a, c, child}));
    ASSERT_TRUE(child->isDead());
    m_env->purgeDeadObjects();
    EXPECT_EQ(m_env->m_objects, (std::vector<StrongPtr<GameObject>>{a, c}));
}

// Freeing a dead object may kill another listed one: one the pass has kept,
// the very one moving into the freed place, or one it has yet to reach. Each
// is gone after the next purge at the latest, and the others keep their order.
TEST_F(EnvTest, AnObjectKilledAsAPurgeFreesAnotherGoesByTheNextPurge) {
    for (size_t victimAt : {0u, 2u, 3u}) {
        SCOPED_TRACE(victimAt);
        m_env = new Env;
        std::vector<StrongPtr<GameObject>> objects;
        for (int i = 0; i < 4; ++i) objects.push_back(startedWith(nullptr, ""));
        // The second holds the only reference to its killer component's object.
        auto* killer = new CoKillsWhenFreed;
        killer->m_victim = objects[victimAt].get();
        objects[1]->setComponent("killsWhenFreed", killer);
        objects[1]->kill();
        objects.erase(objects.begin() + 1);
        m_env->purgeDeadObjects();
        ASSERT_TRUE(objects[victimAt - (victimAt > 1)]->isDead()) << "the freed object's component killed it";
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(victimAt - (victimAt > 1)));
        m_env->purgeDeadObjects();
        EXPECT_EQ(m_env->m_objects, objects);
    }
}

TEST_F(EnvTest, TrackedObjectsPerClass) {
    ComponentDef* def = CoTracked::MyDef::instance();
    auto a = startedWith(new CoTracked, "tracked");
    auto b = startedWith(new CoTracked, "tracked");
    auto plain = startedWith(new CoProbe, "probe");
    EXPECT_EQ(m_env->objectsWithComponent("tracked").size(), 2u);
    EXPECT_EQ(m_env->firstObjectWithDef(def), a.get());
    EXPECT_EQ(m_env->firstObjectWithComponent("tracked"), a.get());
    EXPECT_EQ(m_env->first<CoTracked>(), a->find<CoTracked>());
    a->kill();
    EXPECT_EQ(m_env->firstObjectWithDef(def), b.get());
    EXPECT_EQ(m_env->first<CoTracked>(), b->find<CoTracked>()) << "the first live one";
    ASSERT_EQ(m_env->objectsWithDef(def).size(), 1u);
    b->kill();
    EXPECT_EQ(m_env->firstObjectWithDef(def), nullptr);
    EXPECT_EQ(m_env->first<CoTracked>(), nullptr);
    // Classes that do not track, and names that are no class, give empty lists.
    EXPECT_TRUE(m_env->objectsWithComponent("probe").empty());
    EXPECT_TRUE(m_env->objectsWithComponent("noSuchClass").empty());
    EXPECT_EQ(m_env->firstObjectWithComponent("noSuchClass"), nullptr);
}

TEST_F(EnvTest, TheFirstTrackedObjectWhoseClassImplementsAnInterface) {
    auto plain = startedWith(new CoTracked, "tracked");
    auto loose = startedWith(new CoLooseSignal, "looseSignal");
    EXPECT_EQ(m_env->firstTrackedObjectImplementing<Signal>(), nullptr)
        << "tracked without the interface, or with it but untracked";
    EXPECT_EQ(m_env->firstImplementing<Signal>(), nullptr);

    auto x = startedWith(new CoTrackedSignal, "trackedSignal");
    auto y = startedWith(new CoTrackedSignal, "trackedSignal");
    EXPECT_EQ(m_env->firstTrackedObjectImplementing<Signal>(), x.get());
    EXPECT_EQ(m_env->firstImplementing<Signal>(), static_cast<Signal*>(x->find<CoTrackedSignal>()));
    x->kill();
    EXPECT_EQ(m_env->firstTrackedObjectImplementing<Signal>(), y.get());

    auto also = startedWith(new CoAlsoSignal, "alsoSignal");
    EXPECT_EQ(m_env->firstTrackedObjectImplementing<Signal>(), also.get()) << "the class first by type name counts";
    EXPECT_EQ(m_env->firstImplementing<Signal>(), static_cast<Signal*>(also->find<CoAlsoSignal>()));
    also->kill();
    EXPECT_EQ(m_env->firstTrackedObjectImplementing<Signal>(), y.get());
    y->kill();
    EXPECT_EQ(m_env->firstTrackedObjectImplementing<Signal>(), nullptr);
    EXPECT_EQ(m_env->firstImplementing<Signal>(), nullptr);
}

// The answer is kept between asks (it is asked every step): each change that
// can alter it must be seen on the next ask.
TEST_F(EnvTest, TheFirstImplementingComponentFollowsEveryChange) {
    auto asked = [this] { return m_env->firstImplementing<Signal>(); };
    EXPECT_EQ(asked(), nullptr);
    auto x = startedWith(new CoTrackedSignal, "trackedSignal");
    EXPECT_EQ(asked(), static_cast<Signal*>(x->find<CoTrackedSignal>())) << "tracked after an empty answer";
    auto later = startedWith(new CoTrackedSignal, "trackedSignal");
    EXPECT_EQ(asked(), static_cast<Signal*>(x->find<CoTrackedSignal>())) << "a later object of the same class";
    EXPECT_EQ(asked()->m_mark, 7) << "the kept answer reads as the interface";
    auto also = startedWith(new CoAlsoSignal, "alsoSignal");
    EXPECT_EQ(asked(), static_cast<Signal*>(also->find<CoAlsoSignal>())) << "a class first by type name comes";
    auto* replacement = new CoAlsoSignal;
    also->setComponent("alsoSignal", replacement);
    EXPECT_EQ(asked(), static_cast<Signal*>(replacement)) << "the component replaced on its object";
    also->kill();
    EXPECT_EQ(asked(), static_cast<Signal*>(x->find<CoTrackedSignal>())) << "the answering object killed";
    x->kill();
    EXPECT_EQ(asked(), static_cast<Signal*>(later->find<CoTrackedSignal>()));
    later->kill();
    EXPECT_EQ(asked(), nullptr);
}

TEST_F(EnvTest, DestroyAllObjectsKillsEveryLiveObject) {
    auto a = startedWith(nullptr, "");
    auto b = startedWith(nullptr, "");
    StrongPtr<GameObject> child(new GameObject);
    child->setParent(a.get());
    a->addChild(child.get());
    auto c = startedWith(nullptr, "");
    b->kill();
    m_env->destroyAllObjects();
    EXPECT_TRUE(a->isDead());
    EXPECT_TRUE(child->isDead());
    EXPECT_TRUE(c->isDead());
    // b was already dead and is gone; the others keep their order.
    EXPECT_EQ(m_env->m_objects, (std::vector<StrongPtr<GameObject>>{a, c}));
    // They leave at the next purge; objects started after are listed as ever.
    m_env->purgeDeadObjects();
    EXPECT_TRUE(m_env->m_objects.empty());
    auto d = startedWith(nullptr, "");
    auto e = startedWith(nullptr, "");
    d->kill();
    m_env->purgeDeadObjects();
    EXPECT_EQ(m_env->m_objects, std::vector<StrongPtr<GameObject>>{e});
}

TEST_F(EnvTest, TheKillsOfDestroyAllObjectsSeeATeardown) {
    auto a = startedWith(nullptr, "");
    StrongPtr<GameObject> listener(new GameObject);  // outside the environment: it lives on
    std::vector<bool> seen;
    a->m_killedEvent.subscribe(listener.get(), [&] {
        seen.push_back(m_env->isTearingDown());
        return false;
    });
    EXPECT_FALSE(m_env->isTearingDown());
    m_env->destroyAllObjects();
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(m_env->isTearingDown());
}

TEST_F(EnvTest, DestroyAllObjectsClearsTheWorldsAfterTheKills) {
    auto a = startedWith(nullptr, "");
    g_worldJournalForClear.clear();
    Env::registerWorldKind("clearJournal", [](Env& env) {
        // Sees whether the objects are dead by the time the world is cleared.
        struct World : EnvWorld {
            explicit World(Env& e) : m_env(e) {}
            void clear() override {
                for (const auto& o : m_env.m_objects) g_worldJournalForClear.push_back(o->isDead() ? "dead" : "live");
            }
            Env& m_env;
        };
        return StrongPtr<EnvWorld>(new World(env));
    });
    m_env->getWorld("clearJournal");
    m_env->destroyAllObjects();
    EXPECT_EQ(g_worldJournalForClear, std::vector<std::string>{"dead"});
}

// A child object held past its environment (by a cursor stack, a focus group,
// a fast-forward holder) still names its template, whose outer template,
// directory and document went with the environment's tree, and no longer
// reaches the freed environment.
TEST_F(EnvTest, AnObjectOutlivingItsEnvironmentKeepsItsTemplateWhole) {
    m_scratch.write("objects.xml", "<gos><go name=\"ship\"><go name=\"gun\"/></go></gos>");
    mountObjects(m_scratch.path());
    StrongPtr<GameObject> gun;
    {
        StrongPtr<Env> env(new Env(openTree().get()));
        GameObject* ship = env->findGo("ship");
        ASSERT_TRUE(ship);
        gun = ship->findChild("gun");
        ASSERT_TRUE(gun);
        EXPECT_EQ(gun->getEnv(), env.get());
        env->destroyAllObjects();
    }
    ASSERT_TRUE(gun->getTempl());
    EXPECT_EQ(gun->getTempl()->getPath(), "/ship.gun");
    EXPECT_EQ(gun->getTempl()->m_outer->getPath(), "/ship");
    EXPECT_STREQ(gun->getTempl()->m_element->Attribute("name"), "gun");
    EXPECT_EQ(gun->getEnv(), nullptr);
    EXPECT_EQ(gun->m_envDir.get(), nullptr);
}

TEST_F(EnvTest, TheClockGrowsByTheStepAndResets) {
    m_env->m_time = 12.0f;
    m_env->resetTime();
    EXPECT_EQ(m_env->m_time, 0.0f);
    simulate(*m_env, 0.25f);
    simulate(*m_env, 0.25f);
    EXPECT_FLOAT_EQ(m_env->m_time, 0.5f);
}

TEST_F(EnvTest, CategoryMaskDecidesWhichComponentsAreMade) {
    StrongPtr<TemplDir> tree = openTree();
    StrongPtr<Env> env(new Env(tree.get()));
    env->m_categoryMask = 0;
    GameObject* base = env->findGo("base");
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->hasComponent("probe"));
    StrongPtr<Env> normal(new Env(tree.get()));
    EXPECT_TRUE(normal->findGo("base")->hasComponent("probe"));
}

}  // namespace

namespace {

// A world that writes what happens to it into a journal shared by the test.
class JournalWorld : public EnvWorld {
public:
    JournalWorld(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void step(float) override { m_journal.push_back("step " + m_name); }
    void tearDown() override { m_journal.push_back("tearDown " + m_name); }
    std::vector<std::string>& m_journal;
    std::string m_name;
};

std::vector<std::string> g_worldJournal;

StrongPtr<EnvWorld> makeJournalWorld(Env&) {
    return StrongPtr<EnvWorld>(new JournalWorld(g_worldJournal, "w" + std::to_string(g_worldJournal.size())));
}

}  // namespace

TEST(EnvWorlds, MadeOnceOnFirstUseSteppedAndTornDownInTheOrderMade) {
    g_worldJournal.clear();
    Env::registerWorldKind("journalA", makeJournalWorld);
    Env::registerWorldKind("journalB", makeJournalWorld);
    {
        StrongPtr<Env> env(new Env);
        EnvWorld* b = env->getWorld("journalB");
        g_worldJournal.push_back("made");
        EnvWorld* a = env->getWorld("journalA");
        EXPECT_EQ(env->getWorld("journalB"), b);
        EXPECT_NE(a, b);
        env->stepWorlds(0.1f);
        EXPECT_EQ(g_worldJournal, (std::vector<std::string>{"made", "step w0", "step w1"}));
        g_worldJournal.clear();
    }
    EXPECT_EQ(g_worldJournal, (std::vector<std::string>{"tearDown w0", "tearDown w1"}));
}

TEST(EnvWorlds, AnUnregisteredKindIsReportedAndGivesNull) {
    StrongPtr<Env> env(new Env);
    ErrorCapture errors;
    EXPECT_EQ(env->getWorld("noSuchKind"), nullptr);
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_NE(errors.errors()[0].find("noSuchKind"), std::string::npos);
}
