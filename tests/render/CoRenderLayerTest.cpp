// Draw order from nested render layers.

#include "RenderTestSupport.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gives null for an object without a render layer, so callers here pass only objects made by
// makeLayered.
CoRenderLayer* layerOf(GameObject* o) { return o->co<CoRenderLayer>(); }

// The objects sorted by their render layers (stable, as the graphical world sorts).
std::vector<GameObject*> drawOrder(std::vector<GameObject*> objects) {
    // The sort needs drawsBefore to be a strict order: false for an object against itself, and
    // never true both ways round for a pair.
    std::stable_sort(objects.begin(), objects.end(),
                     [](GameObject* a, GameObject* b) { return layerOf(a)->drawsBefore(*layerOf(b)); });
    return objects;
}

TEST(CoRenderLayer, NestedLayersDrawAroundTheirParents) {
    StrongPtr<GameObject> p = makeLayered(nullptr, 0);
    StrongPtr<GameObject> c1 = makeLayered(p.get(), 1);
    StrongPtr<GameObject> c2 = makeLayered(p.get(), -1);
    StrongPtr<GameObject> q = makeLayered(nullptr, 0);
    StrongPtr<GameObject> c3 = makeLayered(q.get(), 0);     // layer 0: right after its parent
    StrongPtr<GameObject> c1a = makeLayered(c1.get(), -5);  // before C1, still after P
    StrongPtr<GameObject> c2b = makeLayered(c2.get(), 3);   // after C2, still before P
    // Only the two roots are started here; the table then relies on the keys of everything below
    // them.
    for (GameObject* o : {p.get(), q.get()}) o->start();

    struct Row {
        GameObject* a;
        GameObject* b;
        // The place of an ancestor outweighs an object's own layer. C2b has layer 3 and C1a has
        // -5, yet C2b draws first, because its parent C2 (-1) lies before P while C1 (1) lies
        // after it. P and Q tie at layer 0, so P, made first, draws with its whole subtree before
        // Q. The last row checks that no object draws before itself.
        bool before;
    } table[] = {
        {p.get(), c1.get(), true},   {c1.get(), p.get(), false},   {c2.get(), p.get(), true},
        {c1.get(), q.get(), true},   {q.get(), c3.get(), true},    {c3.get(), q.get(), false},
        {p.get(), c1a.get(), true},  {c1a.get(), c1.get(), true},  {c2b.get(), p.get(), true},
        {c2.get(), c2b.get(), true}, {c2b.get(), c1a.get(), true}, {p.get(), p.get(), false},
    };
    for (const Row& row : table) {
        EXPECT_EQ(layerOf(row.a)->drawsBefore(*layerOf(row.b)), row.before)
            << layerOf(row.a)->serial() << " vs " << layerOf(row.b)->serial();
    }
    // The input is shuffled so that a sort that changed nothing would fail.
    EXPECT_EQ(drawOrder({q.get(), c1.get(), p.get(), c3.get(), c2.get()}),
              (std::vector<GameObject*>{c2.get(), p.get(), c1.get(), q.get(), c3.get()}));
}

TEST(CoRenderLayer, EqualSiblingsDrawInCreationOrder) {
    StrongPtr<GameObject> root = makeLayered(nullptr, 0);
    StrongPtr<GameObject> first = makeLayered(root.get(), 2);
    StrongPtr<GameObject> second = makeLayered(root.get(), 2);
    root->start();
    // Both have layer 2 under one parent, so only the order of creation separates them. Asking
    // both ways round rules out an answer that is true for every tie.
    EXPECT_TRUE(layerOf(first.get())->drawsBefore(*layerOf(second.get())));
    EXPECT_FALSE(layerOf(second.get())->drawsBefore(*layerOf(first.get())));
}

TEST(CoRenderLayer, ObjectsWithoutALayerArePassedOver) {
    StrongPtr<GameObject> root = makeLayered(nullptr, 0);
    StrongPtr<GameObject> plain(new GameObject());
    // The link is made by hand in both directions, since makeLayered is not used for the object
    // without a layer.
    plain->setParent(root.get());
    root->addChild(plain.get());
    StrongPtr<GameObject> leaf = makeLayered(plain.get(), -1);
    root->start();
    // A key holds one pair for each layered object from the outermost down to the object itself.
    // The plain object in between adds none, which leaves the root's pair and the leaf's own.
    ASSERT_EQ(layerOf(leaf.get())->key().size(), 2u);
    EXPECT_EQ(layerOf(leaf.get())->key()[0].serial, layerOf(root.get())->serial());
    EXPECT_TRUE(layerOf(leaf.get())->drawsBefore(*layerOf(root.get())));
}

TEST(CoRenderLayer, AnExplicitLayerParentNestsUnderThatObject) {
    StrongPtr<GameObject> a = makeLayered(nullptr, 0);
    StrongPtr<GameObject> b = makeLayered(nullptr, 0);
    StrongPtr<GameObject> outsider = makeLayered(nullptr, 1);
    // With no layer parent, layer 1 would put the outsider after both A and B, which have layer 0.
    // It is no child of A in the object tree, so it also has to be started by itself.
    layerOf(outsider.get())->setLayerParent(a.get());
    a->start();
    b->start();
    outsider->start();
    // Drawn right after A, so before B, although made after both.
    EXPECT_EQ(drawOrder({b.get(), outsider.get(), a.get()}),
              (std::vector<GameObject*>{a.get(), outsider.get(), b.get()}));
}

TEST(CoRenderLayer, ANewLayerCountsOnceTheLayerParentIsSetAgain) {
    StrongPtr<GameObject> root = makeLayered(nullptr, 0);
    StrongPtr<GameObject> x = makeLayered(root.get(), 1);
    StrongPtr<GameObject> y = makeLayered(root.get(), 2);
    root->start();
    int fired = 0;
    layerOf(x.get())->m_layerChangedEvent.subscribe(x.get(), [&fired](float v) {
        // Adds 1 for the expected value and 100 for another, so a total of exactly 1 proves a
        // single call that carried 5.
        fired += v == 5 ? 1 : 100;
        return false;
    });
    layerOf(x.get())->setLayer(5);
    EXPECT_EQ(fired, 1);
    // X still sorts by its old layer 1 against Y's 2, because setLayer leaves the sort key as it
    // was.
    EXPECT_TRUE(layerOf(x.get())->drawsBefore(*layerOf(y.get())));
    // Naming the same parent again is enough to rebuild the key; X now counts as 5 and falls
    // behind Y.
    layerOf(x.get())->setLayerParent(root.get());
    EXPECT_FALSE(layerOf(x.get())->drawsBefore(*layerOf(y.get())));
}

TEST(CoRenderLayer, TooDeepNestingIsCutAndReported) {
    class Capture : public LogImpl {
    public:
        void write(const char* channel, const char* text) override {
            // Copies the text, so the messages can be read after the logging call has returned.
            if (std::string(channel) == "error") m_errors.push_back(text);
        }
        std::vector<std::string> m_errors;
    };
    StrongPtr<Capture> capture(new Capture);
    // Has to be in place before the start below, which is when the nesting is worked out and the
    // cut reported.
    setLogImpl(capture);
    std::vector<StrongPtr<GameObject>> chain{makeLayered(nullptr, 0)};
    // Makes twelve objects in one line, so the last has eleven ancestors and a full key would hold
    // 12 pairs.
    for (int i = 1; i < 12; ++i) chain.push_back(makeLayered(chain.back().get(), 0));
    chain.front()->start();
    setLogImpl(StrongPtr<LogImpl>());
    EXPECT_EQ(layerOf(chain.back().get())->key().size(), 11u);  // own pair and the 10 nearest
    // The key still ends in the object's own pair, so the cut takes the outermost ancestor and not
    // the object.
    EXPECT_EQ(layerOf(chain.back().get())->key().back().serial, layerOf(chain.back().get())->serial());
    EXPECT_FALSE(capture->m_errors.empty());
}

// A child's render layer names its parent; that must not keep a killed tree alive.
TEST(CoRenderLayer, TheLayerParentDoesNotKeepAKilledParentAlive) {
    StrongPtr<GameObject> parent = makeLayered(nullptr, 0);
    StrongPtr<GameObject> child = makeLayered(parent.get(), 1);
    // The parent holds the child and the child's layer now names the parent. If that were a
    // counted reference, the two would form a ring that outlives the test's own handles.
    layerOf(child.get())->setLayerParent(parent.get());
    parent->start();
    WeakPtr<GameObject> watch(parent.get());
    // Both handles of the test must go, so that only references inside the tree could still keep
    // the parent alive.
    child.reset();
    parent->kill();
    parent.reset();
    EXPECT_FALSE(watch.get());
}

}  // namespace
