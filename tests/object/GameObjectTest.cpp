#include "ErrorCapture.h"
#include "TestComponents.h"

#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/KeptChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Child named and parented the way templates build trees.
GameObject* addNamedChild(GameObject& parent, const std::string& name, StrongPtr<GameObject> child) {
    child->setParent(&parent);
    parent.addChild(child.get());
    if (!name.empty()) parent.nameChild(name, child.get());
    return child.get();
}

// Stands for an interface a lower area owns and a component class of a higher
// one adds as a second base.
class Marker {
protected:
    ~Marker() = default;
};

class CoMarked : public ComponentT<CoMarked>, public Marker {
public:
    static constexpr const char* className = "CoMarked";
    struct MyDef : ComponentDefT<CoMarked> {
        MyDef() {}
    };
};

// A class of the same definition and type name as CoPlain that alone adds
// the interface: the answer goes by each component's own class.
class CoPlain : public ComponentT<CoPlain> {
public:
    static constexpr const char* className = "CoPlain";
    struct MyDef : ComponentDefT<CoPlain> {
        MyDef() {}
    };
};

class CoPlainMarked : public CoPlain, public Marker {};

struct JournalReset : testing::Test {
    void SetUp() override { journal().clear(); }
};
using GameObjectStart = JournalReset;
using GameObjectKill = JournalReset;
}  // namespace

TEST(GameObject, MissingComponentIsReportedAndYieldsNone) {
    auto o = newObject();
    add<CoA>(*o);
    {
        ErrorCapture errors;
        EXPECT_EQ(o->co("probe"), nullptr);
        EXPECT_EQ(o->co<CoProbe>(), nullptr);
        EXPECT_EQ(errors.errors(),
                  (std::vector<std::string>{"Requested missing component probe", "Requested missing component probe"}));
    }
    EXPECT_EQ(o->components().size(), 1u);  // the look-up adds nothing
    EXPECT_FALSE(o->hasComponent("probe"));
    ASSERT_TRUE(o->co<CoA>());
    EXPECT_EQ(o->co<CoA>()->getOwner(), o.get());
}

TEST(GameObject, FindGivesTheComponentOrNullWithoutReporting) {
    auto o = newObject();
    CoA* a = add<CoA>(*o);
    ErrorCapture errors;
    EXPECT_EQ(o->find<CoA>(), a);
    EXPECT_EQ(o->find<CoProbe>(), nullptr);
    EXPECT_TRUE(errors.errors().empty());
    EXPECT_EQ(o->components().size(), 1u);  // the look-up adds nothing
}

// Typed look-ups keep their last answers: each added, replaced or removed
// component is seen at once, also by a look-up that had answered before, and
// more classes than the object keeps answers for still each find their own.
TEST(GameObject, TypedLookupsSeeEveryComponentChange) {
    auto o = newObject();
    EXPECT_EQ(o->find<CoA>(), nullptr);
    CoA* a = add<CoA>(*o);
    EXPECT_EQ(o->find<CoA>(), a) << "added after a look-up found none";
    CoA* replacement = add<CoA>(*o);
    ASSERT_NE(replacement, a);
    EXPECT_EQ(o->find<CoA>(), replacement) << "replaced";
    EXPECT_EQ(o->co<CoA>(), replacement);
    o->setComponent(CoA::typeName(), nullptr);
    EXPECT_EQ(o->find<CoA>(), nullptr) << "removed";

    CoB* b = add<CoB>(*o);
    CoProbe* probe = add<CoProbe>(*o);
    CoHost* host = add<CoHost>(*o);
    CoGuest* guest = add<CoGuest>(*o);
    CoMarked* marked = add<CoMarked>(*o);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(o->find<CoB>(), b);
        EXPECT_EQ(o->find<CoProbe>(), probe);
        EXPECT_EQ(o->find<CoHost>(), host);
        EXPECT_EQ(o->find<CoGuest>(), guest);
        EXPECT_EQ(o->find<CoMarked>(), marked);
        EXPECT_EQ(o->find<CoA>(), nullptr);
    }
}

// Components stored in any order come back sorted by type name (the order
// their hooks run), each under its own name; a name stored again keeps its
// one place, and the component it held is let go.
TEST(GameObject, ComponentsStaySortedByTypeNameOneEachName) {
    const std::vector<std::string> names{"m", "ba", "b", "z", "B", "a", "bb", "CoPiece", "CoPlacement", "Co"};
    auto o = newObject();
    std::map<std::string, WeakPtr<Component>> stored;
    for (const std::string& name : names) {
        StrongPtr<Component> c = CoProbe::MyDef::instance()->createComponent();
        o->setComponent(name, c.get());
        stored[name] = c.get();
    }
    std::vector<std::string> order;
    for (const auto& entry : o->components()) order.push_back(entry.first.text());
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(order, sorted);
    for (const std::string& name : names) EXPECT_EQ(o->findComponent(name), stored[name].get()) << name;
    for (const char* absent : {"", "A", "bab", "c", "CoPieces", "zz"}) {
        EXPECT_EQ(o->findComponent(absent), nullptr) << absent;
        EXPECT_FALSE(o->hasComponent(absent)) << absent;
    }

    StrongPtr<Component> replacement = CoProbe::MyDef::instance()->createComponent();
    o->setComponent("ba", replacement.get());
    EXPECT_FALSE(stored["ba"]) << "the replaced component was held by the object alone";
    order.clear();
    for (const auto& entry : o->components()) order.push_back(entry.first.text());
    EXPECT_EQ(order, sorted);
    EXPECT_EQ(o->findComponent("ba"), replacement.get());
    EXPECT_EQ(replacement->getOwner(), o.get());
}

// A component list names each component by the shared copy of its name: a
// name stored from any string holding the text is found by every way of
// asking, and a text never stored is found by none, without a copy being made
// for it by the asking.
TEST(GameObject, AComponentIsFoundByItsNameFromAnyStringHoldingIt) {
    auto o = newObject();
    const std::string stored = std::string("pro") + "be";  // the text of CoProbe's name, held elsewhere
    StrongPtr<Component> c = CoProbe::MyDef::instance()->createComponent();
    o->setComponent(stored, c.get());
    ASSERT_EQ(o->components().size(), 1u);
    EXPECT_EQ(o->components()[0].first, CoProbe::typeKey());
    EXPECT_EQ(&o->components()[0].first.text(), &CoProbe::typeName());
    EXPECT_EQ(o->find<CoProbe>(), c.get());
    EXPECT_EQ(o->findComponent(std::string("probe")), c.get());
    EXPECT_EQ(o->findComponent(ComponentName::of(std::string("probe"))), c.get());
    EXPECT_TRUE(o->hasComponent(std::string("probe")));
    EXPECT_EQ(o->find<CoA>(), nullptr);

    const std::string neverStored = "neverStored" + std::to_string(reinterpret_cast<uintptr_t>(o.get()));
    EXPECT_EQ(o->findComponent(neverStored), nullptr);
    EXPECT_FALSE(o->hasComponent(neverStored));
    std::vector<GameObject*> found;
    o->collectDescendantsWithComponent(neverStored, found);
    EXPECT_EQ(o->findChildWithComponent(neverStored), nullptr);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(ComponentName::find(neverStored), nullptr) << "asking made a copy";

    const ComponentName made = ComponentName::of(neverStored);
    EXPECT_EQ(made.text(), neverStored);
    EXPECT_EQ(ComponentName::of(std::string(neverStored)), made);
    ASSERT_NE(ComponentName::find(neverStored), nullptr);
    EXPECT_EQ(*ComponentName::find(neverStored), made);
    EXPECT_NE(made, CoProbe::typeKey());
    EXPECT_EQ(o->findComponent(made), nullptr);
}

// Named children of a parent with many of them, entered in no order, pruned
// and renamed: each name finds the child last entered under it, and a name
// whose child was pruned finds none, however the list moved since a look-up.
TEST(GameObject, NamedChildrenAreFoundByTheirLatestName) {
    auto root = newObject();
    std::map<std::string, StrongPtr<GameObject>> byName;  // held here too, to ask the pruned whether they died
    for (int i = 0; i < 300; ++i) {
        const std::string name = "p" + std::to_string((i * 37) % 300);
        byName[name] = addNamedChild(*root, name, newObject());
    }
    EXPECT_EQ(root->findChild("p99"), byName["p99"].get());  // asked before the list changes, and after
    for (int i = 0; i < 300; i += 3) byName["p" + std::to_string(i)]->kill();
    std::vector<GameObject*> none;
    root->collectDescendantsWithComponent("none", none);         // a walk prunes the dead
    byName["p150"] = addNamedChild(*root, "p150", newObject());  // its old child was pruned
    StrongPtr<GameObject> first = byName["p1"];
    byName["p1"] = addNamedChild(*root, "p1", newObject());  // its old child lives on, unnamed
    for (const auto& [name, child] : byName) {
        EXPECT_EQ(root->findChild(name), child->isDead() ? nullptr : child.get()) << name;
    }
    EXPECT_FALSE(first->isDead());
    for (const char* absent : {"", "p", "p300", "p1500", "q", "o"})
        EXPECT_EQ(root->findChild(absent), nullptr) << absent;
}

TEST(GameObject, ActiveFlag) {
    auto parent = newObject();
    GameObject* child = addNamedChild(*parent, "c", newObject());
    std::vector<std::pair<bool, bool>> seen;  // (new value, flag when the handler ran)
    child->m_activeChangedEvent.subscribe(child, [&](bool v) {
        seen.emplace_back(v, child->isActive());
        return false;
    });
    child->setActive(true);  // unchanged: nothing fires
    EXPECT_TRUE(seen.empty());
    child->setActive(false);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}}));
    child->setActive(true);
    parent->setActive(false);
    EXPECT_FALSE(child->isActive());  // its own flag is set, its parent's is not
    parent->setActive(true);
    EXPECT_TRUE(child->isActive());
}

TEST(GameObject, ChildAddedEventAndLookups) {
    auto root = newObject();
    std::vector<GameObject*> added;
    root->m_childAddedEvent.subscribe(root.get(), [&](GameObject* c) {
        added.push_back(c);
        return false;
    });
    GameObject* a = addNamedChild(*root, "a", newObject());
    GameObject* b = addNamedChild(*root, "", newObject());
    GameObject* deep = addNamedChild(*b, "deep", newObject());
    add<CoProbe>(*deep);
    add<CoProbe>(*a);
    EXPECT_EQ(added, (std::vector<GameObject*>{a, b}));
    EXPECT_EQ(root->findChild("a"), a);
    EXPECT_EQ(root->findChild("deep"), nullptr);
    EXPECT_EQ(root->findDescendant("deep"), deep);
    EXPECT_EQ(root->findByPath("a"), a);
    EXPECT_EQ(b->findByPath("deep"), deep);
    EXPECT_EQ(root->findByPath("a.deep"), nullptr);
    EXPECT_EQ(root->findChildWithComponent("probe"), a);
    GameObject* below = addNamedChild(*deep, "below", newObject());
    EXPECT_EQ(below->findAncestor<CoProbe>(), deep->find<CoProbe>()) << "the nearest ancestor's";
    EXPECT_EQ(deep->findAncestor<CoProbe>(), deep->find<CoProbe>()) << "its own first";
    EXPECT_EQ(b->findAncestor<CoProbe>(), nullptr);
    add<CoProbe>(*root);
    EXPECT_EQ(b->findAncestor<CoProbe>(), root->find<CoProbe>());
    EXPECT_EQ(below->findAncestor<CoProbe>(), deep->find<CoProbe>());
    std::vector<GameObject*> found;
    root->collectDescendantsWithComponent("probe", found);
    EXPECT_EQ(found, (std::vector<GameObject*>{a, deep}));
}

TEST(GameObject, DescendantsImplementingAnInterfaceComeDepthFirstAndLive) {
    auto root = newObject();
    add<CoMarked>(*root);  // the object itself is no descendant
    GameObject* a = addNamedChild(*root, "a", newObject());
    GameObject* plain = addNamedChild(*root, "plain", newObject());
    GameObject* deep = addNamedChild(*plain, "deep", newObject());
    GameObject* dead = addNamedChild(*root, "dead", newObject());
    GameObject* last = addNamedChild(*root, "last", newObject());
    for (GameObject* o : {a, deep, dead, last}) add<CoMarked>(*o);
    add<CoProbe>(*plain);
    dead->kill();
    std::vector<GameObject*> found;
    root->collectDescendantsImplementing<Marker>(found);
    EXPECT_EQ(found, (std::vector<GameObject*>{a, deep, last}));
}

// Each class's answer is kept between asks: asked in turn, components of
// classes that do and do not implement the interface each get their own.
TEST(GameObject, AComponentImplementsAnInterfaceByItsOwnClass) {
    auto plain = newObject();
    auto marked = newObject();
    auto both = newObject();
    plain->setComponent(CoPlain::typeName(), new CoPlain);
    auto* plainMarked = new CoPlainMarked;
    marked->setComponent(CoPlain::typeName(), plainMarked);
    add<CoA>(*both);
    CoMarked* second = add<CoMarked>(*both);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(plain->findComponentImplementing<Marker>(), nullptr);
        EXPECT_EQ(marked->findComponentImplementing<Marker>(), static_cast<Marker*>(plainMarked));
        EXPECT_EQ(both->findComponentImplementing<Marker>(), static_cast<Marker*>(second))
            << "a component lacking it is passed over";
    }
}

TEST(GameObject, DeadChildrenArePrunedOnWalkAndAdd) {
    auto root = newObject();
    GameObject* dead = addNamedChild(*root, "", newObject());
    GameObject* live = addNamedChild(*root, "", newObject());
    GameObject* target = addNamedChild(*live, "target", newObject());
    WeakPtr<GameObject> watch(dead);
    dead->kill();
    EXPECT_EQ(root->children().size(), 2u);  // kill removes nothing by itself
    EXPECT_EQ(root->findDescendant("target"), target);
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_FALSE(watch);  // the parent was its last holder

    GameObject* named = addNamedChild(*root, "named", newObject());
    named->kill();
    addNamedChild(*root, "", newObject());  // adding prunes the dead one, name included
    EXPECT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->findChild("named"), nullptr);
}

// A parent whose children come and go (a spawner, a ship losing pieces):
// additions prune only now and then, but the dead never pile up past a few
// times the living, and the names of the long dead are gone.
TEST(GameObject, ChildrenComingAndGoingKeepTheListsInProportion) {
    const size_t kLive = 10;
    auto root = newObject();
    std::vector<GameObject*> live;
    for (int i = 0; i < 2000; ++i) {
        live.push_back(addNamedChild(*root, "c" + std::to_string(i), newObject()));
        if (live.size() > kLive) {
            live.front()->kill();
            live.erase(live.begin());
        }
        ASSERT_LE(root->children().size(), 3 * kLive) << "after " << i + 1 << " additions";
    }
    EXPECT_EQ(root->findChild("c1999"), live.back());
    EXPECT_EQ(root->findChild("c0"), nullptr);
}

TEST_F(GameObjectStart, PhasesThenTypeNameOrder) {
    auto o = newObject();
    add<CoA>(*o);  // phase 2
    add<CoB>(*o);  // phase 1
    o->start();
    EXPECT_EQ(journal(), (std::vector<std::string>{"b:start:1", "a:start:2", "b:postStart:1", "a:postStart:2"}));
    EXPECT_EQ(o->getState(), GameObject::Started);

    // Both in phase 2: type-name order.
    journal().clear();
    ComponentDef* bDef = CoB::MyDef::instance();
    const auto saved = bDef->m_startPhases;
    bDef->m_startPhases = {2};
    auto o2 = newObject();
    add<CoB>(*o2);
    add<CoA>(*o2);
    o2->start();
    bDef->m_startPhases = saved;
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:start:2", "b:start:2", "a:postStart:2", "b:postStart:2"}));
}

TEST_F(GameObjectStart, ChildrenStartBetweenStartAndPostStartOnce) {
    auto parent = newObject();
    add<CoA>(*parent);
    GameObject* child = addNamedChild(*parent, "c", newObject());
    add<CoB>(*child);
    parent->start();
    parent->start();  // a second start does nothing
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:start:2", "b:start:1", "b:postStart:1", "a:postStart:2"}));

    // A child added to a started parent is not started by the parent.
    journal().clear();
    GameObject* late = addNamedChild(*parent, "late", newObject());
    add<CoA>(*late);
    parent->start();
    EXPECT_EQ(late->getState(), GameObject::Created);
    EXPECT_TRUE(journal().empty());
}

TEST_F(GameObjectStart, SiblingReferencesAreWired) {
    auto other = newObject();
    CoProbe* foreign = add<CoProbe>(*other);
    auto o = newObject();
    CoA* a = add<CoA>(*o);
    CoB* b = add<CoB>(*o);
    b->m_probe = foreign;  // must be overwritten: this object has no probe
    o->start();
    EXPECT_EQ(b->m_a, a);
    EXPECT_EQ(b->m_probe, nullptr);
}

TEST_F(GameObjectKill, KillsComponentsThenEventThenChildren) {
    auto parent = newObject();
    add<CoA>(*parent);
    GameObject* child = addNamedChild(*parent, "c", newObject());
    add<CoB>(*child);
    GameObject* grandchild = addNamedChild(*child, "g", newObject());
    add<CoProbe>(*grandchild);
    GameObject* survivor = addNamedChild(*parent, "s", newObject());
    survivor->m_killWithParent = false;
    parent->start();
    journal().clear();

    bool selfCalled = false;
    std::vector<std::string> order;
    parent->m_killedEvent.subscribe(parent.get(), [&] {
        selfCalled = true;  // its owner is already dead: dropped, never called
        return false;
    });
    parent->m_killedEvent.subscribe(survivor, [&] {
        order.push_back("event");
        EXPECT_TRUE(parent->isDead());
        return false;
    });
    child->m_killedEvent.subscribe(survivor, [&] {
        order.push_back("child event");
        return false;
    });
    parent->kill();
    parent->kill();  // a second kill does nothing
    EXPECT_FALSE(selfCalled);
    EXPECT_EQ(order, (std::vector<std::string>{"event", "child event"}));
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:onKill", "b:onKill"}));
    EXPECT_TRUE(child->isDead());
    EXPECT_TRUE(grandchild->isDead());
    EXPECT_EQ(survivor->getState(), GameObject::Started);
}

TEST_F(GameObjectKill, MissingComponentLookupLeavesKillAlone) {
    auto o = newObject();
    add<CoA>(*o);
    {
        ErrorCapture errors;
        o->co("b");
    }
    o->kill();
    EXPECT_EQ(journal(), std::vector<std::string>{"a:onKill"});
}

namespace {
// Kills its own object from its start hook.
class CoSuicide : public ComponentT<CoSuicide> {
public:
    static constexpr const char* className = "CoSuicide";
    struct MyDef : ComponentDefT<CoSuicide> {
        MyDef() {}
    };
    void start(int) override { getOwner()->kill(); }
};
}  // namespace

TEST_F(GameObjectKill, KillDuringStartStopsTheStart) {
    auto o = newObject();
    add<CoSuicide>(*o);  // "suicide" sorts after "a" and "b"
    add<CoA>(*o);
    add<CoB>(*o);
    GameObject* child = addNamedChild(*o, "c", newObject());
    o->start();
    EXPECT_TRUE(o->isDead());
    EXPECT_TRUE(child->isDead());
    EXPECT_EQ(child->getState(), GameObject::Dead);
    // a and b started in phase 2 / 1 before the kill; nothing runs after it.
    EXPECT_EQ(journal(), (std::vector<std::string>{"b:start:1", "a:start:2", "a:onKill", "b:onKill"}));
}

namespace {
// Listens to its own object's events, as a body listens to its own placement.
class CoSelfListener : public ComponentT<CoSelfListener> {
public:
    static constexpr const char* className = "CoSelfListener";
    struct MyDef : ComponentDefT<CoSelfListener> {
        MyDef() {}
    };
    ~CoSelfListener() override { ++s_freed; }
    void start(int) override {
        GameObject* o = getOwner();
        o->m_killedEvent.subscribe(o, this, &CoSelfListener::onKilled);
        o->m_activeChangedEvent.subscribe(o, this, &CoSelfListener::onActive);
        o->m_childAddedEvent.subscribe(o, [o](GameObject*) { return o->isActive(); });
    }
    bool onKilled() { return false; }
    bool onActive(bool) { return false; }
    static int s_freed;
};
int CoSelfListener::s_freed = 0;
}  // namespace

TEST(GameObject, KilledObjectListeningToItselfIsFreed) {
    CoSelfListener::s_freed = 0;
    auto o = newObject();
    WeakPtr<GameObject> watch(o);
    add<CoSelfListener>(*o);
    o->start();
    o->kill();
    EXPECT_TRUE(watch);
    o = nullptr;  // the last outside holder lets go
    EXPECT_FALSE(watch);
    EXPECT_EQ(CoSelfListener::s_freed, 1);
}

TEST(GameObject, ComponentOutlivingItsObjectHasNoOwner) {
    StrongPtr<Component> kept;
    {
        auto o = newObject();
        kept = add<CoA>(*o);
        EXPECT_EQ(kept->getOwner(), o.get());
    }
    EXPECT_EQ(kept->getOwner(), nullptr);
}

TEST(GameObject, ChildOutlivingItsParentHasNoParent) {
    StrongPtr<GameObject> child = newObject();
    {
        auto parent = newObject();
        addNamedChild(*parent, "c", child);
        EXPECT_EQ(child->getParent(), parent.get());
        parent->setActive(false);
        EXPECT_FALSE(child->isActive());
    }
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(child->isActive());
}

namespace {

const std::string& keptChildName() {
    static const std::string name("joint");
    return name;
}

// A parent with a child of the kept name, and an object to stand in as
// another child or another parent.
struct KeptChildTree {
    StrongPtr<GameObject> parent{new GameObject};
    StrongPtr<GameObject> joint{new GameObject};
    StrongPtr<GameObject> other{new GameObject};
    KeptChildTree() { addNamedChild(*parent, keptChildName(), joint); }
};

}  // namespace

// After each change the kept answer is what a fresh look-up gives, of the
// parent asked about.
TEST(KeptChildTest, GivesWhatFindChildGivesAfterEachChange) {
    struct Case {
        const char* change;
        std::function<GameObject*(KeptChildTree&)> apply;  // returns the parent asked about next
    };
    const Case cases[] = {
        {"nothing", [](KeptChildTree& t) { return t.parent.get(); }},
        {"another child named the same",
         [](KeptChildTree& t) {
             addNamedChild(*t.parent, keptChildName(), t.other);
             return t.parent.get();
         }},
        {"a child of another name",
         [](KeptChildTree& t) {
             addNamedChild(*t.parent, "barrel", t.other);
             return t.parent.get();
         }},
        {"the child killed",
         [](KeptChildTree& t) {
             t.joint->kill();
             return t.parent.get();
         }},
        {"the dead child pruned",
         [](KeptChildTree& t) {
             t.joint->kill();
             std::vector<GameObject*> found;
             t.parent->collectDescendantsWithComponent("none", found);
             return t.parent.get();
         }},
        {"another parent without it", [](KeptChildTree& t) { return t.other.get(); }},
        {"another parent with one",
         [](KeptChildTree& t) {
             addNamedChild(*t.other, keptChildName(), new GameObject);
             return t.other.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        KeptChildTree tree;
        KeptChild kept(keptChildName());
        ASSERT_EQ(kept.of(tree.parent.get()), tree.joint.get());
        GameObject* asked = c.apply(tree);
        EXPECT_EQ(kept.of(asked), asked->findChild(keptChildName()));
        EXPECT_EQ(kept.of(asked), asked->findChild(keptChildName())) << "asked again";
    }
}

TEST(KeptChildTest, NoParentHasNoChild) {
    KeptChild kept(keptChildName());
    EXPECT_EQ(kept.of(nullptr), nullptr);
    KeptChildTree tree;
    EXPECT_EQ(kept.of(tree.parent.get()), tree.joint.get());
    EXPECT_EQ(kept.of(nullptr), nullptr);
}
