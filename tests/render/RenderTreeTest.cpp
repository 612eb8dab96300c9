// The wrapping grid: where renderables are placed, what queries return and in
// which order, and how dead owners leave the tree.

#include "object/ErrorCapture.h"
#include "object/GameObject.h"
#include "render/RenderTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A renderable standing in for a drawing component, owned by a fresh object.
struct Item {
    explicit Item(float minX, float minY, float maxX, float maxY) : owner(new GameObject()) {
        r.m_owner = owner.get();
        r.m_bounds[0] = minX;
        r.m_bounds[1] = minY;
        r.m_bounds[2] = maxX;
        r.m_bounds[3] = maxY;
        r.m_hasBounds = true;
    }
    Item() : owner(new GameObject()) { r.m_owner = owner.get(); }
    StrongPtr<GameObject> owner;
    Renderable r;
};

std::vector<Renderable*> query(RenderTree& tree, float minX, float minY, float maxX, float maxY) {
    std::vector<Renderable*> out;
    const float box[4] = {minX, minY, maxX, maxY};
    tree.query(box, out);
    return out;
}

TEST(RenderTree, PlacesByLargerSideAndCentreWrappingNegatives) {
    struct Case {
        float box[4];
        int level, column, row;
    } cases[] = {
        {{0, 0, 100, 100}, 8, 0, 0},
        {{-1000, 0, -900, 10}, 8, 254, 0},  // (-950 >> 9) & 255
        {{0, 0, 600, 10}, 7, 0, 0},         // 600 needs 1024-unit cells
        {{0, 0, 200000, 10}, 0, 0, 0},      // wider than the period
        {{1024, 1536, 1030, 1540}, 8, 2, 3},
        {{0, 0, 1, 1}, 8, 0, 0},
        {{-3e9f, -10, 3e9f, 10}, 0, 0, 0},                              // past what an int holds
        {{0, 0, std::numeric_limits<float>::infinity(), 10}, 0, 0, 0},  // of unknown size
        {{1e12f, 0, 1e12f + 200000, 10}, 0, 0, 0},                      // far off and wide
    };
    RenderTree tree(9, 17);
    for (const Case& c : cases) {
        Item item(c.box[0], c.box[1], c.box[2], c.box[3]);
        item.r.commitBounds();
        int level = -1, column = -1, row = -1;
        tree.cellOf(item.r, level, column, row);
        EXPECT_EQ(level, c.level) << c.box[0] << "," << c.box[1];
        EXPECT_EQ(column, c.column) << c.box[0] << "," << c.box[1];
        EXPECT_EQ(row, c.row) << c.box[0] << "," << c.box[1];
    }
    EXPECT_EQ(tree.levelCount(), 9);
    EXPECT_EQ(tree.cellCount(), 87381);
}

TEST(RenderTree, QueriesFindNearbyItemsAcrossTheWrap) {
    // The items outlive the tree, whose teardown unlinks them.
    Item near(0, 0, 100, 100), unbounded, far(50000, 50000, 50100, 50100);
    Item edge(-300, 0, -200, 100);  // column 255 of level 8
    RenderTree tree(9, 17);
    tree.add(&near.r);
    tree.add(&unbounded.r);
    tree.add(&far.r);

    std::vector<Renderable*> hits = query(tree, -10, -10, 10, 10);
    EXPECT_EQ(hits, (std::vector<Renderable*>{&unbounded.r, &near.r}));
    // One period to the right, and one to the left, the same cells come round.
    EXPECT_EQ(query(tree, 131072 + 40, 40, 131072 + 60, 60), (std::vector<Renderable*>{&unbounded.r, &near.r}));
    EXPECT_EQ(query(tree, -131072 + 40, 40, -131072 + 60, 60), (std::vector<Renderable*>{&unbounded.r, &near.r}));
    // A box across the wrap line at x = 0 of a level reaches cells at both ends.
    tree.add(&edge.r);
    std::vector<Renderable*> across = query(tree, -100, 0, 100, 10);
    EXPECT_NE(std::find(across.begin(), across.end(), &edge.r), across.end());
    EXPECT_NE(std::find(across.begin(), across.end(), &near.r), across.end());
    // Nothing but the unbounded one far away from both.
    EXPECT_EQ(query(tree, 20000, 20000, 20010, 20010), (std::vector<Renderable*>{&unbounded.r}));
}

// A box wider than any int goes to level 0, so a query anywhere inside it finds it.
TEST(RenderTree, HugeBoxesAreFoundByQueriesInsideThem) {
    Item huge(-3e9f, -10, 3e9f, 10), beyond(2e9f, 0, 2e9f + 100, 100);
    RenderTree tree(9, 17);
    tree.add(&huge.r);
    tree.add(&beyond.r);
    EXPECT_EQ(query(tree, 100, 0, 101, 1), std::vector<Renderable*>{&huge.r});
    EXPECT_EQ(query(tree, -2.5e9f, 0, -2.5e9f + 1, 1), std::vector<Renderable*>{&huge.r});
    // Beyond an int's range positions still place and find consistently.
    EXPECT_EQ(query(tree, 2e9f + 50, 50, 2e9f + 51, 51), (std::vector<Renderable*>{&huge.r, &beyond.r}));
}

// An item may hang up to half a cell over the edge of the cell its centre is
// in: a query that touches only the neighbouring cell must still find it.
TEST(RenderTree, QueriesReachHalfACellIntoTheNeighbours) {
    Item overhang(500, 0, 520, 10);  // level 8 (512-unit cells), centre in column 0, reaching into column 1
    RenderTree tree(9, 17);
    tree.add(&overhang.r);
    int level = -1, column = -1, row = -1;
    tree.cellOf(overhang.r, level, column, row);
    ASSERT_EQ(level, 8);
    ASSERT_EQ(column, 0);
    EXPECT_EQ(query(tree, 515, 0, 516, 1), std::vector<Renderable*>{&overhang.r});
    EXPECT_EQ(query(tree, 767, 0, 1000, 1), std::vector<Renderable*>{&overhang.r});
    // The margin is half a cell: a box in column 1 that far from column 0 misses it.
    EXPECT_TRUE(query(tree, 768, 0, 1000, 1).empty());
}

// One renderable registered twice would splice its list into itself and be
// released twice when the tree goes: the second registration is refused.
TEST(RenderTree, ARenderableAddedTwiceIsReportedAndKeptOnce) {
    Item item(0, 0, 10, 10), other(0, 0, 10, 10);
    {
        StrongPtr<RenderTree> tree(new RenderTree(9, 17)), second(new RenderTree(9, 17));
        tree->add(&item.r);
        tree->add(&other.r);
        ErrorCapture errors;
        tree->add(&item.r);
        second->add(&item.r);
        EXPECT_EQ(errors.errors().size(), 2u);
        EXPECT_EQ(item.owner->refCount(), 2);
        EXPECT_EQ(query(*tree, 0, 0, 1, 1), (std::vector<Renderable*>{&item.r, &other.r}));
        EXPECT_TRUE(query(*second, 0, 0, 1, 1).empty());
    }
    EXPECT_EQ(item.owner->refCount(), 1);
    EXPECT_EQ(other.owner->refCount(), 1);
}

TEST(RenderTree, LevelsItCannotHoldAreReportedAndReplaced) {
    for (auto levels : {std::make_pair(-1, 17), std::make_pair(9, 8), std::make_pair(0, 40), std::make_pair(0, 20)}) {
        ErrorCapture errors;
        RenderTree tree(levels.first, levels.second);
        EXPECT_EQ(errors.errors().size(), 1u) << levels.first << " " << levels.second;
        EXPECT_EQ(tree.levelCount(), 9);
    }
}

TEST(RenderTree, OneCellKeepsInsertionOrderAndReinsertMovesToTheEnd) {
    Item a(0, 0, 10, 10), b(20, 20, 30, 30);
    RenderTree tree(9, 17);
    tree.add(&a.r);
    tree.add(&b.r);
    EXPECT_EQ(query(tree, 0, 0, 1, 1), (std::vector<Renderable*>{&a.r, &b.r}));
    tree.reinsert(&a.r);
    EXPECT_EQ(query(tree, 0, 0, 1, 1), (std::vector<Renderable*>{&b.r, &a.r}));

    // A move commits the new bounds: the item leaves its old cell.
    a.r.m_bounds[0] = 5000;
    a.r.m_bounds[2] = 5010;
    a.r.m_boundsDirty = true;
    tree.reinsert(&a.r);
    EXPECT_EQ(query(tree, 0, 0, 1, 1), (std::vector<Renderable*>{&b.r}));
    EXPECT_EQ(query(tree, 5000, 0, 5001, 1), (std::vector<Renderable*>{&a.r}));
}

// The tree's reference keeps a killed object until a query or the sweep meets it.
TEST(RenderTree, DeadOwnersAreDroppedByQueriesAndByTheSweep) {
    RenderTree tree(9, 17);
    auto seen = std::make_unique<Item>(0, 0, 10, 10);
    auto hidden = std::make_unique<Item>(60000, 60000, 60010, 60010);
    tree.add(&seen->r);
    tree.add(&hidden->r);
    WeakPtr<GameObject> seenOwner(seen->owner.get()), hiddenOwner(hidden->owner.get());
    seen->owner->kill();
    hidden->owner->kill();
    seen->owner.reset();
    hidden->owner.reset();
    EXPECT_TRUE(seenOwner.get());
    EXPECT_TRUE(query(tree, 0, 0, 1, 1).empty());
    EXPECT_FALSE(seenOwner.get());   // released by the query
    EXPECT_TRUE(hiddenOwner.get());  // no query reached its cell

    // A full sweep is bounded: every cell is visited within cellCount / budget calls.
    const int budget = 4096;
    for (int i = 0; i <= tree.cellCount() / budget; ++i) tree.purge(budget);
    EXPECT_FALSE(hiddenOwner.get());
}

// A sweep that found nothing stops until a kill, or a dead renderable
// linked, gives it something to find: either is still dropped within one
// full sweep, wherever the cursor stopped.
TEST(RenderTree, TheSweepAfterACleanRoundStillFindsTheNextDead) {
    struct Case {
        const char* name;
        bool linkedDead;  // else killed while linked
        int cellsFirst;   // after the clean round, a kill elsewhere and this many cells swept before the event
    } cases[] = {
        {"killed after a clean round", false, 0},
        {"killed with the cursor part way round", false, 5000},
        {"killed with the cursor nearly round", false, 87000},
        {"linked when already dead", true, 0},
        {"linked dead with the cursor part way round", true, 5000},
        {"linked dead with the cursor nearly round", true, 87000},
    };
    const int budget = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The items outlive the tree: it unlinks what is still in it when it goes.
        Item live(10, 10, 20, 20);
        auto hidden = std::make_unique<Item>(60000, 60000, 60010, 60010);
        RenderTree tree(9, 17);
        tree.add(&live.r);
        // Killed before the clean round when it is linked dead: only the linking can send the sweep after it.
        if (c.linkedDead) {
            hidden->owner->kill();
        } else {
            tree.add(&hidden->r);
        }
        for (int i = 0; i <= tree.cellCount() / budget; ++i) tree.purge(budget);
        if (c.cellsFirst > 0) {
            StrongPtr<GameObject> elsewhere(new GameObject());
            elsewhere->kill();
            tree.purge(c.cellsFirst);
        }
        if (c.linkedDead) {
            tree.add(&hidden->r);
        } else {
            hidden->owner->kill();
        }
        WeakPtr<GameObject> hiddenOwner(hidden->owner.get());
        hidden->owner.reset();
        EXPECT_TRUE(hiddenOwner.get());
        for (int i = 0; i <= tree.cellCount() / budget; ++i) tree.purge(budget);
        EXPECT_FALSE(hiddenOwner.get());
        EXPECT_EQ(query(tree, 0, 0, 30, 30), (std::vector<Renderable*>{&live.r}));
    }
}

TEST(RenderTree, DestroyingTheTreeReleasesItsOwners) {
    Item item(0, 0, 10, 10);
    WeakPtr<GameObject> owner(item.owner.get());
    {
        StrongPtr<RenderTree> tree(new RenderTree(9, 17));
        tree->add(&item.r);
        EXPECT_EQ(item.owner->refCount(), 2);
    }
    EXPECT_EQ(item.owner->refCount(), 1);
    EXPECT_EQ(item.r.m_treeNext, &item.r);
}

}  // namespace
