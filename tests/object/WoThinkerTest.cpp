#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TestComponents.h"
#include "object/WoThinker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// Thinks at its priority, notes each update in the journal and runs an
// optional action from inside it.
class CoThinking : public ComponentT<CoThinking> {
public:
    static constexpr const char* className = "CoThinking";
    struct MyDef : ComponentDefT<CoThinking> {
        MyDef() {}
    };
    void update(float dt) override {
        journal().push_back(m_label);
        m_seconds += dt;
        if (m_action) m_action();
    }
    std::string m_label;
    float m_seconds = 0;
    std::function<void()> m_action;
};

class WoThinkerTest : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }

    // A started object with one thinking component registered at the priority.
    CoThinking* thinker(const std::string& label, float priority, GameObject* parent = nullptr) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = m_env->m_rootDir.get();
        if (parent) {
            o->setParent(parent);
            parent->addChild(o.get());
        }
        auto* c = new CoThinking;
        c->m_label = label;
        o->setComponent("thinking", c);
        o->start();
        c->addThinker(priority);
        m_objects.push_back(o);
        return c;
    }

    StrongPtr<Env> m_env = new Env;
    std::vector<StrongPtr<GameObject>> m_objects;
};

TEST_F(WoThinkerTest, AscendingPriorityThenRegistrationOrder) {
    thinker("a2", 2.0f);
    thinker("b-1", -1.0f);
    thinker("c0.1", 0.1f);
    thinker("d2", 2.0f);
    thinker("e200", 200.0f);
    m_env->think(0.5f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"b-1", "c0.1", "a2", "d2", "e200"}));
}

TEST_F(WoThinkerTest, InactiveObjectsAreSkippedButStayRegistered) {
    CoThinking* parentThinker = thinker("parent", 1.0f);
    GameObject* parent = parentThinker->getOwner();
    CoThinking* child = thinker("child", 2.0f, parent);
    parent->setActive(false);
    m_env->think(0.1f);
    EXPECT_TRUE(journal().empty());
    parent->setActive(true);
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"parent", "child"}));
    EXPECT_FLOAT_EQ(child->m_seconds, 0.1f);
}

// One change between two thinks, with nothing else changing, to a thinking
// component's object, its parent or the component's owner: each think runs
// the component exactly when its object is live and active by a plain walk
// up its parents at that moment.
TEST_F(WoThinkerTest, EveryChangeBetweenTwoThinksIsSeen) {
    struct Scene {
        StrongPtr<GameObject> parent;  // held only here
        GameObject* object;
        CoThinking* component;
        StrongPtr<GameObject> other;  // an object of the environment without a thinker
    };
    using Step = std::function<void(Scene&)>;
    const Step none = [](Scene&) {};
    struct Case {
        const char* name;
        Step before;  // before the first think
        Step change;  // between the two
    } cases[] = {
        {"nothing", none, none},
        {"its object made inactive", none, [](Scene& s) { s.object->setActive(false); }},
        {"its object made active again", [](Scene& s) { s.object->setActive(false); },
         [](Scene& s) { s.object->setActive(true); }},
        {"its parent made inactive", none, [](Scene& s) { s.parent->setActive(false); }},
        {"its parent made active again", [](Scene& s) { s.parent->setActive(false); },
         [](Scene& s) { s.parent->setActive(true); }},
        {"its object killed", none, [](Scene& s) { s.object->kill(); }},
        {"its object killed after another component took its name",
         [](Scene& s) { s.object->setComponent("thinking", new CoThinking); }, [](Scene& s) { s.object->kill(); }},
        {"its inactive parent destroyed", [](Scene& s) { s.parent->setActive(false); },
         [](Scene& s) { s.parent = nullptr; }},
        {"moved under an inactive object", none,
         [](Scene& s) {
             s.other->setActive(false);
             s.object->setParent(s.other.get());
         }},
        {"the component handed to an inactive object", none,
         [](Scene& s) {
             s.other->setActive(false);
             s.other->setComponent("thinking", s.component);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_env = new Env;
        Scene s;
        s.parent = new GameObject;
        s.component = thinker("it", 1.0f, s.parent.get());
        s.object = s.component->getOwner();
        s.other = new GameObject;
        s.other->m_envDir = m_env->m_rootDir.get();
        s.other->start();
        for (const Step* step : {&c.before, &c.change}) {
            (*step)(s);
            GameObject* owner = s.component->getOwner();
            const bool runs = isLiveObject(owner) && owner->isActiveByWalk();
            journal().clear();
            m_env->think(0.1f);
            EXPECT_EQ(journal().size(), runs ? 1u : 0u) << (step == &c.before ? "first think" : "second think");
        }
        for (const auto& o : m_objects) o->kill();
        s.other->kill();
        m_objects.clear();
    }
}

TEST_F(WoThinkerTest, KillingDuringAThinkStopsTheVictimsFromTheNextPositionOn) {
    CoThinking* killer = thinker("killer", 1.0f);
    CoThinking* victim = thinker("victim", 2.0f);
    CoThinking* victimChild = thinker("victimChild", 2.0f, victim->getOwner());
    CoThinking* bystander = thinker("bystander", 2.0f);
    GameObject* victimObject = victim->getOwner();
    killer->m_action = [victimObject] { victimObject->kill(); };
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"killer", "bystander"}));
    EXPECT_EQ(m_env->getThinker()->size(), 2u);
    // The environment no longer lists the dead.
    for (const auto& o : m_env->m_objects) EXPECT_FALSE(o->isDead());
    EXPECT_EQ(m_env->m_objects.size(), 2u);
    (void)victimChild;
    (void)bystander;
}

TEST_F(WoThinkerTest, AnObjectKillingItselfIsDroppedAtTheNextThink) {
    CoThinking* self = thinker("self", 2.0f);
    GameObject* owner = self->getOwner();
    self->m_action = [owner] { owner->kill(); };
    m_env->think(0.1f);
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"self"}));
    EXPECT_EQ(m_env->getThinker()->size(), 0u);
}

// Gives up its object's hold on it from inside its update: replaced on its
// object, which is killed, so that the thinker's entry is its last holder.
// Notes in the journal when its update ends and when it is freed; it reads no
// member of its own after giving itself up.
class CoGivesItselfUp : public ComponentT<CoGivesItselfUp> {
public:
    static constexpr const char* className = "CoGivesItselfUp";
    struct MyDef : ComponentDefT<CoGivesItselfUp> {
        MyDef() {}
    };
    ~CoGivesItselfUp() override { journal().push_back("freed"); }
    void update(float) override {
        journal().push_back("update");
        GameObject* owner = getOwner();
        owner->kill();
        owner->setComponent(typeName(), new CoThinking);
        journal().push_back("update ends");
    }
};

TEST_F(WoThinkerTest, AComponentLivesThroughItsUpdateWhenItsLastOtherHolderGoes) {
    StrongPtr<GameObject> o(new GameObject);
    o->m_envDir = m_env->m_rootDir.get();
    auto* c = new CoGivesItselfUp;
    o->setComponent(CoGivesItselfUp::typeName(), c);
    o->start();
    c->addThinker(1.0f);
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"update", "update ends"}));
    // Dead, it is dropped where the next walk meets it, and freed with its entry.
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"update", "update ends", "freed"}));
    EXPECT_EQ(m_env->getThinker()->size(), 0u);
}

TEST_F(WoThinkerTest, IdleComponentsArePassedByUntilWokenAndDroppedOnceDead) {
    CoThinking* sleeper = thinker("sleeper", 1.0f);
    CoThinking* awake = thinker("awake", 1.0f);
    sleeper->setThinkIdle(true);
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"awake"}));
    // Woken, it thinks again at its old place in the order.
    sleeper->setThinkIdle(false);
    journal().clear();
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"sleeper", "awake"}));

    // Killing the owner of an idle component lets the thinker drop it, as
    // does moving an idle component to another object.
    sleeper->setThinkIdle(true);
    sleeper->getOwner()->kill();
    awake->setThinkIdle(true);
    StrongPtr<GameObject> other(new GameObject);
    other->setComponent("thinking", awake);
    EXPECT_FALSE(awake->isThinkIdle());
    m_env->think(0.1f);
    EXPECT_EQ(m_env->getThinker()->size(), 1u);
    other->kill();
    m_env->think(0.1f);
    EXPECT_EQ(m_env->getThinker()->size(), 0u);
}

TEST_F(WoThinkerTest, ThinkersAddedDuringAThink) {
    CoThinking* first = thinker("first", 2.0f);
    // The action stays in place while it runs (replacing a running
    // std::function would destroy it under itself); a flag makes it act once.
    bool added = false;
    first->m_action = [this, &added] {
        if (added) return;
        added = true;
        thinker("later", 3.0f);    // a list not passed yet: runs now
        thinker("same", 2.0f);     // the list being walked: runs now
        thinker("earlier", 1.0f);  // a list already passed: next think
    };
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first", "same", "later"}));
    journal().clear();
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"earlier", "first", "same", "later"}));
}

TEST_F(WoThinkerTest, ThreadedFlagMismatchIsReported) {
    WoThinker* t = m_env->getThinker();
    t->getList(5.0f, false);
    testing::internal::CaptureStdout();
    t->getList(5.0f, true);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[engError] Thinker list"), std::string::npos);
}

TEST_F(WoThinkerTest, AThinkFromInsideAThinkIsReportedAndDoesNothing) {
    CoThinking* first = thinker("first", 1.0f);
    thinker("sleeper", 1.0f)->setThinkIdle(true);
    thinker("second", 2.0f);
    bool nested = false;
    first->m_action = [this, &nested] {
        if (nested) return;
        nested = true;
        m_env->think(0.1f);
    };
    testing::internal::CaptureStdout();
    m_env->think(0.1f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[engError] The thinker was asked to think from inside its own think"), std::string::npos);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first", "second"})) << "each once, in order";
    journal().clear();
    m_env->think(0.1f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(m_env->getThinker()->size(), 3u);
}

TEST_F(WoThinkerTest, AComponentOutsideAnEnvironmentCannotThink) {
    StrongPtr<GameObject> o(new GameObject);
    auto* c = new CoThinking;
    o->setComponent("thinking", c);
    testing::internal::CaptureStdout();
    c->addThinker(2.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot think"), std::string::npos);
}

// --- Idle components set aside and put back -----------------------------------

// The thinker's fixture with named registrations, for the tests of idle
// components: each think's journal must be the registration order of the
// awake ones, however often they slept and woke.
class WoThinkerIdleTest : public WoThinkerTest {
protected:
    struct Registration {
        const char* label;
        float priority;
    };

    // Registers each in turn; a label seen before registers its component again.
    void registerAll(const std::vector<Registration>& registrations) {
        for (const Registration& r : registrations) {
            auto found = m_byLabel.find(r.label);
            if (found == m_byLabel.end()) {
                m_byLabel[r.label] = thinker(r.label, r.priority);
            } else {
                found->second->addThinker(r.priority);
            }
            m_registrations.push_back(r);
        }
    }

    // The journal of one think with only the given components idle, as the
    // lists promise it: ascending priority, registration order within one.
    std::vector<std::string> expectedWithIdle(const std::set<std::string>& idle) const {
        std::vector<Registration> order = m_registrations;
        std::stable_sort(order.begin(), order.end(),
                         [](const Registration& a, const Registration& b) { return a.priority < b.priority; });
        std::vector<std::string> out;
        for (const Registration& r : order) {
            if (!idle.count(r.label)) out.push_back(r.label);
        }
        return out;
    }

    std::vector<std::string> thinkOnce() {
        journal().clear();
        m_env->think(0.1f);
        return journal();
    }

    CoThinking* co(const std::string& label) { return m_byLabel.at(label); }

    // A fresh environment for the next case of a table.
    void restart() {
        m_byLabel.clear();
        m_registrations.clear();
        m_objects.clear();
        m_env = new Env;
    }

    std::map<std::string, CoThinking*> m_byLabel;
    std::vector<Registration> m_registrations;
};

TEST_F(WoThinkerIdleTest, OrderSurvivesSleepAndWakeCyclesAcrossPriorities) {
    registerAll({{"a", 1.0f},
                 {"b", 2.0f},
                 {"c", 1.0f},
                 {"d", 3.0f},
                 {"e", 1.0f},
                 {"f", 2.0f},
                 {"g", 1.0f},
                 {"c", 3.0f},
                 {"h", 2.0f}});
    // Each row is the set of idle components for one think; the rows wake
    // components in other orders than they slept, and next to sleeping
    // neighbours, so that each must find its own old place.
    const std::vector<std::set<std::string>> idleByThink = {
        {},
        {"a", "c", "e"},
        {"a", "c", "e", "b", "h"},
        {"a", "b"},       // c, e, h wake (c twice, in two lists)
        {"a", "b", "g"},  //
        {"g"},            // b wakes before a in the same think
        {"a", "g", "d"},  // the last entries of their lists
        {"b", "f", "h"},  // a whole list asleep while others wake
        {"a", "b", "c", "d", "e", "f", "g", "h"},
        {"h", "f", "b"},  // wake the rest in reverse
        {},
        {"e"},
    };
    for (size_t row = 0; row < idleByThink.size(); ++row) {
        for (const auto& entry : m_byLabel) entry.second->setThinkIdle(idleByThink[row].count(entry.first) != 0);
        EXPECT_EQ(thinkOnce(), expectedWithIdle(idleByThink[row])) << "think " << row;
        size_t idleEntries = 0;
        for (const Registration& r : m_registrations) idleEntries += idleByThink[row].count(r.label);
        EXPECT_EQ(m_env->getThinker()->parkedCount(), idleEntries) << "idle entries leave the walk, think " << row;
        EXPECT_EQ(m_env->getThinker()->size(), m_registrations.size()) << "think " << row;
    }
}

TEST_F(WoThinkerIdleTest, AWakeDuringAThinkRunsWhenTheWalkHasNotPassedItsPlace) {
    struct Case {
        const char* sleeper;
        bool setAsideBefore;  // idle through an earlier think, or only since this one began
        bool runsNow;
    };
    // "waker" wakes the sleeper from its update; the other names say where
    // the sleeper is registered relative to it.
    const Case cases[] = {
        {"earlierList", true, false},     {"earlierList", false, false}, {"sameListBefore", true, false},
        {"sameListBefore", false, false}, {"sameListAfter", true, true}, {"sameListAfter", false, true},
        {"laterList", true, true},        {"laterList", false, true},
    };
    // Neighbours that fall idle as this think begins leave the walked list
    // around the waker while it runs, so the wake lands beside their places.
    const std::set<std::string> idleNeighbours = {"idleA", "idleB", "idleC", "idleD"};
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.sleeper) + (tc.setAsideBefore ? ", set aside before" : ", idle since this think"));
        restart();
        registerAll({{"earlierList", 1.0f},
                     {"first", 2.0f},
                     {"idleA", 2.0f},
                     {"idleB", 2.0f},
                     {"idleC", 2.0f},
                     {"sameListBefore", 2.0f},
                     {"waker", 2.0f},
                     {"idleD", 2.0f},
                     {"sameListAfter", 2.0f},
                     {"laterList", 3.0f}});
        CoThinking* sleeper = co(tc.sleeper);
        sleeper->setThinkIdle(true);
        if (tc.setAsideBefore) thinkOnce();
        for (const std::string& label : idleNeighbours) co(label)->setThinkIdle(true);
        bool woken = false;
        co("waker")->m_action = [sleeper, &woken] {
            if (woken) return;
            woken = true;
            sleeper->setThinkIdle(false);
        };
        std::vector<std::string> expected = expectedWithIdle(idleNeighbours);
        if (!tc.runsNow) expected.erase(std::find(expected.begin(), expected.end(), tc.sleeper));
        EXPECT_EQ(thinkOnce(), expected);
        EXPECT_EQ(thinkOnce(), expectedWithIdle(idleNeighbours)) << "the next think, in order";
    }
}

TEST_F(WoThinkerIdleTest, AComponentRegisteredTwiceSleepsAndWakesInBothPlaces) {
    registerAll({{"twice", 1.0f}, {"mid", 1.0f}, {"twice", 1.0f}, {"waker", 2.0f}, {"twice", 3.0f}, {"last", 3.0f}});
    co("twice")->setThinkIdle(true);
    EXPECT_EQ(thinkOnce(), expectedWithIdle({"twice"}));
    EXPECT_EQ(m_env->getThinker()->parkedCount(), 3u) << "each registration is set aside";
    co("twice")->setThinkIdle(false);
    EXPECT_EQ(thinkOnce(), expectedWithIdle({}));
    EXPECT_EQ(m_env->getThinker()->parkedCount(), 0u);

    // Woken in the middle of a think: the entries behind the walk wait, the
    // one ahead of it runs now.
    co("twice")->setThinkIdle(true);
    thinkOnce();
    co("waker")->m_action = [this] { co("twice")->setThinkIdle(false); };
    EXPECT_EQ(thinkOnce(), (std::vector<std::string>{"mid", "waker", "twice", "last"}));
    EXPECT_EQ(thinkOnce(), expectedWithIdle({}));
}

TEST_F(WoThinkerIdleTest, AddedDuringAThinkBesideEntriesSetAside) {
    registerAll({{"sleeperA", 2.0f}, {"adder", 2.0f}, {"sleeperB", 2.0f}, {"after", 2.0f}});
    co("sleeperA")->setThinkIdle(true);
    co("sleeperB")->setThinkIdle(true);
    bool added = false;
    co("adder")->m_action = [this, &added] {
        if (added) return;
        added = true;
        registerAll({{"new", 2.0f}});
        co("sleeperA")->setThinkIdle(false);  // behind the walk: waits for the next think
    };
    EXPECT_EQ(thinkOnce(), (std::vector<std::string>{"adder", "after", "new"}));
    co("sleeperB")->setThinkIdle(false);
    EXPECT_EQ(thinkOnce(), (std::vector<std::string>{"sleeperA", "adder", "sleeperB", "after", "new"}));
}

TEST_F(WoThinkerIdleTest, ADeadComponentSetAsideIsDropped) {
    struct Case {
        const char* killer;  // who kills the sleeper's object: none (before the think), or a thinker
        size_t entriesAfterFirstThink;
    };
    // Killing wakes the component; the walk then drops it where it meets it,
    // in this think when the killer runs before the sleeper's place.
    const Case cases[] = {{"", 3u}, {"killerBefore", 3u}, {"killerAfter", 4u}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string("killer: ") + tc.killer);
        restart();
        registerAll({{"killerBefore", 1.0f}, {"sleeper", 2.0f}, {"bystander", 2.0f}, {"killerAfter", 3.0f}});
        co("sleeper")->setThinkIdle(true);
        thinkOnce();
        ASSERT_EQ(m_env->getThinker()->parkedCount(), 1u);
        GameObject* victim = co("sleeper")->getOwner();
        if (*tc.killer) {
            co(tc.killer)->m_action = [victim] { victim->kill(); };
        } else {
            victim->kill();
        }
        const std::vector<std::string> awake = {"killerBefore", "bystander", "killerAfter"};
        EXPECT_EQ(thinkOnce(), awake);
        EXPECT_EQ(m_env->getThinker()->size(), tc.entriesAfterFirstThink);
        EXPECT_EQ(m_env->getThinker()->parkedCount(), 0u);
        EXPECT_EQ(thinkOnce(), awake);
        EXPECT_EQ(m_env->getThinker()->size(), 3u);
    }
}

TEST_F(WoThinkerIdleTest, AComponentSetAsideOutlivesItsThinker) {
    registerAll({{"sleeper", 1.0f}});
    StrongPtr<CoThinking> sleeper(co("sleeper"));
    sleeper->setThinkIdle(true);
    thinkOnce();
    ASSERT_EQ(m_env->getThinker()->parkedCount(), 1u);
    m_objects.clear();
    m_byLabel.clear();
    m_env = nullptr;
    sleeper->setThinkIdle(false);  // no thinker to go back to
    EXPECT_FALSE(sleeper->isThinkIdle());
}

}  // namespace
