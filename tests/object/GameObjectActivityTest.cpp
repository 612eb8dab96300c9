// The kept answers of `GameObject::isActive`: after every kind of change to a
// flag, a parent or a life, each object of the tree answers as a fresh walk
// up its parent chain does, and the counts that vouch for kept answers move.

#include "TestComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// root -> mid -> leaf, and a second root to move objects under. The tree
// holds every object, the parent chain holds none.
struct ActivityTree {
    ActivityTree() : root(newObject()), mid(newObject()), leaf(newObject()), other(newObject()) {
        hang(*root, mid.get());
        hang(*mid, leaf.get());
    }
    static void hang(GameObject& parent, GameObject* child) {
        child->setParent(&parent);
        parent.addChild(child);
    }
    // The objects still here, each asked, and each answer compared with the plain walk.
    void expectKeptAnswersMatchTheWalk(const std::string& when) {
        for (GameObject* o : {root.get(), mid.get(), leaf.get(), other.get()}) {
            if (!o) continue;
            const bool walked = o->isActiveByWalk();
            EXPECT_EQ(o->isActive(), walked) << when;
            EXPECT_EQ(o->isActive(), walked) << when << ", asked again";
        }
    }

    StrongPtr<GameObject> root, mid, leaf, other;
};

TEST(GameObjectActivity, KeptAnswersFollowEveryChange) {
    struct Case {
        const char* name;
        std::function<void(ActivityTree&)> before;  // set up before anything is asked
        std::function<void(ActivityTree&)> change;
        bool leafActive;  // the leaf's answer after the change
    } cases[] = {
        {"its own flag cleared", nullptr, [](ActivityTree& t) { t.leaf->setActive(false); }, false},
        {"its own flag set again", [](ActivityTree& t) { t.leaf->setActive(false); },
         [](ActivityTree& t) { t.leaf->setActive(true); }, true},
        {"an ancestor's flag cleared", nullptr, [](ActivityTree& t) { t.root->setActive(false); }, false},
        {"an ancestor's flag set again", [](ActivityTree& t) { t.root->setActive(false); },
         [](ActivityTree& t) { t.root->setActive(true); }, true},
        {"moved under an inactive parent", [](ActivityTree& t) { t.other->setActive(false); },
         [](ActivityTree& t) { t.mid->setParent(t.other.get()); }, false},
        {"moved out from under an inactive ancestor", [](ActivityTree& t) { t.root->setActive(false); },
         [](ActivityTree& t) { t.mid->setParent(t.other.get()); }, true},
        {"taken off its parent", [](ActivityTree& t) { t.mid->setActive(false); },
         [](ActivityTree& t) { t.leaf->setParent(nullptr); }, true},
        {"an ancestor killed", nullptr, [](ActivityTree& t) { t.root->kill(); }, true},
        {"an inactive ancestor destroyed", [](ActivityTree& t) { t.mid->setActive(false); },
         [](ActivityTree& t) {
             // The root goes, and mid with it; the leaf is held here.
             t.mid = nullptr;
             t.root = nullptr;
             EXPECT_EQ(t.leaf->getParent(), nullptr);
         },
         true},
        {"an inactive ancestor destroyed after an unrelated change, unasked since",
         [](ActivityTree& t) { t.mid->setActive(false); },
         [](ActivityTree& t) {
             t.other->setActive(false);  // every kept answer is old now
             t.mid = nullptr;
             t.root = nullptr;
         },
         true},
        {"an ancestor's flag cleared, asked from inside its active-changed event", nullptr,
         [](ActivityTree& t) {
             GameObject* leaf = t.leaf.get();
             t.mid->m_activeChangedEvent.subscribe(t.mid.get(), [leaf](bool) {
                 EXPECT_TRUE(leaf->isActive());  // the old flag, kept as the answer of this moment
                 return false;
             });
             t.mid->setActive(false);
         },
         false},
        {"its flag cleared from inside an ancestor's active-changed event", nullptr,
         [](ActivityTree& t) {
             GameObject* leaf = t.leaf.get();
             t.mid->m_activeChangedEvent.subscribe(t.mid.get(), [leaf](bool active) {
                 leaf->setActive(active);
                 return false;
             });
             t.mid->setActive(false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityTree t;
        if (c.before) c.before(t);
        t.expectKeptAnswersMatchTheWalk("before");
        const uint64_t liveActive = GameObject::liveActiveChangeCount();
        c.change(t);
        t.expectKeptAnswersMatchTheWalk("after");
        EXPECT_EQ(t.leaf->isActive(), c.leafActive);
        EXPECT_NE(GameObject::liveActiveChangeCount(), liveActive);
    }
}

// A handler of the active-changed event still sees the old flag, in the
// object and below it, even once an answer was kept before the event; the
// new flag shows as soon as the event is over.
TEST(GameObjectActivity, TheActiveChangedEventSeesTheOldFlag) {
    ActivityTree t;
    t.expectKeptAnswersMatchTheWalk("before");
    std::vector<std::pair<bool, bool>> seen;  // (mid, leaf) when the handler ran
    t.mid->m_activeChangedEvent.subscribe(t.mid.get(), [&](bool) {
        seen.emplace_back(t.mid->isActive(), t.leaf->isActive());
        return false;
    });
    t.mid->setActive(false);
    EXPECT_FALSE(t.leaf->isActive());
    t.mid->setActive(true);
    EXPECT_TRUE(t.leaf->isActive());
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
}

// What a kept answer cannot rest on moves no count: an object being set up
// that nobody has asked, a start. A kill of an object that answered moves
// the count of lives, not that of activity.
TEST(GameObjectActivity, OnlyChangesAnAnswerRestsOnMoveTheCounts) {
    ActivityTree t;
    const uint64_t activity = GameObject::activityChangeCount();
    const uint64_t liveActive = GameObject::liveActiveChangeCount();
    StrongPtr<GameObject> fresh = newObject();
    fresh->setActive(false);
    fresh->setParent(t.leaf.get());
    fresh->start();
    fresh->kill();
    fresh = nullptr;
    EXPECT_EQ(GameObject::activityChangeCount(), activity);
    EXPECT_EQ(GameObject::liveActiveChangeCount(), liveActive);

    EXPECT_TRUE(t.leaf->isActive());
    t.leaf->kill();
    EXPECT_EQ(GameObject::activityChangeCount(), activity);
    EXPECT_NE(GameObject::liveActiveChangeCount(), liveActive);

    // Active ancestors destroyed leave the leaf's answer as it was: with no
    // parent it is active all the same.
    const uint64_t livesBefore = GameObject::liveActiveChangeCount();
    t.mid = nullptr;
    t.root = nullptr;
    ASSERT_EQ(t.leaf->getParent(), nullptr);
    EXPECT_EQ(GameObject::activityChangeCount(), activity);
    EXPECT_NE(GameObject::liveActiveChangeCount(), livesBefore);
    EXPECT_TRUE(t.leaf->isActive());
    EXPECT_TRUE(t.leaf->isActiveByWalk());
}

}  // namespace
