/*
 * Checks the lifetime rules of the intrusive strong and weak pointers. Tracked objects add to a
 * counter owned by the test when they die, so deaths can be read after the object is gone. Each
 * may own a child, which lets the tests build chains and assign a child over its own parent.
 */
#include "core/RefCounted.h"

#include <gtest/gtest.h>

namespace {
struct Tracked : RefCounted {
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    // The counter must outlive the object. m_child is released after this body, so a parent is
    // counted before its child.
    ~Tracked() override { ++*m_deaths; }
    int* m_deaths;
    StrongPtr<Tracked> m_child;
};
}  // namespace

TEST(StrongPtr, SelfAssignmentKeepsSoleHolderAlive) {
    int deaths = 0;
    StrongPtr<Tracked> p(new Tracked(&deaths));
    // The object has one holder: releasing the old pointer before retaining the new one would
    // delete it here.
    p = p.get();
    const StrongPtr<Tracked>& same = p;  // a self-assignment in real code comes through a reference
    p = same;
    EXPECT_EQ(p->refCount(), 1);
    EXPECT_EQ(deaths, 0);
}

TEST(StrongPtr, LastReleaseDeletes) {
    int deaths = 0;
    StrongPtr<Tracked> a(new Tracked(&deaths));
    StrongPtr<Tracked> b = a;
    EXPECT_EQ(a, b);
    a.reset();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(b->refCount(), 1);
    b = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(StrongPtr, AssigningChildOverParentKeepsChild) {
    int deaths = 0;
    StrongPtr<Tracked> p(new Tracked(&deaths));
    p->m_child = new Tracked(&deaths);
    Tracked* child = p->m_child.get();
    // The right-hand side is a member of the object this assignment destroys, so the child must be
    // retained before the parent is released.
    p = p->m_child;  // parent dies, child must survive
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(p.get(), child);
    EXPECT_EQ(p->refCount(), 1);
}

TEST(WeakPtr, ClearedAndUnlinkedWhenTargetDies) {
    int deaths = 0;
    StrongPtr<Tracked> p(new Tracked(&deaths));
    // Weak pointers made from a strong pointer, a raw pointer and another weak one must all be
    // cleared together.
    WeakPtr<Tracked> w1(p), w2(p.get());
    WeakPtr<Tracked> w3 = w1;
    {
        WeakPtr<Tracked> transient(p);  // unlinks itself from the middle of the list
    }
    EXPECT_EQ(w3.get(), p.get());
    p.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(w1);
    EXPECT_FALSE(w2);
    EXPECT_FALSE(w3);
}

TEST(WeakPtr, RetargetingMovesBetweenLists) {
    int deaths = 0;
    StrongPtr<Tracked> a(new Tracked(&deaths)), b(new Tracked(&deaths));
    WeakPtr<Tracked> w(a);
    // Moves w off the first object's list, so that object's death must leave it pointing at the
    // second.
    w = b.get();
    a.reset();
    EXPECT_EQ(w.get(), b.get());
    b.reset();
    EXPECT_FALSE(w);
}

TEST(StrongPtr, DeletingParentReleasesTreeInOneCall) {
    int deaths = 0;
    StrongPtr<Tracked> root(new Tracked(&deaths));
    root->m_child = new Tracked(&deaths);
    root->m_child->m_child = new Tracked(&deaths);
    root.reset();
    // Root, child and grandchild: each destructor releases the next.
    EXPECT_EQ(deaths, 3);
}

TEST(StrongPtr, MovingChildOverParentKeepsChild) {
    int deaths = 0;
    StrongPtr<Tracked> p(new Tracked(&deaths));
    p->m_child = new Tracked(&deaths);
    Tracked* child = p->m_child.get();
    // The source pointer dies with the parent, so it must be emptied first; a count of 1 shows
    // that no reference was lost or left over.
    p = std::move(p->m_child);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(p.get(), child);
    EXPECT_EQ(p->refCount(), 1);
}
