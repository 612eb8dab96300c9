#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TestComponents.h"
#include "object/WoThinker.h"

#include <gtest/gtest.h>

#include <functional>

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

TEST_F(WoThinkerTest, AComponentOutsideAnEnvironmentCannotThink) {
    StrongPtr<GameObject> o(new GameObject);
    auto* c = new CoThinking;
    o->setComponent("thinking", c);
    testing::internal::CaptureStdout();
    c->addThinker(2.0f);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot think"), std::string::npos);
}

}  // namespace
