// The graphical world without pixels: what a view finds, in which order, with
// which depths, and how points and boxes convert.

#include "RenderTestSupport.h"

#include "object/Env.h"
#include "render/RenderManager.h"
#include "render/RenderTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class WoGraphicalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureRenderManager();
        m_env = new Env();
        m_space = WoGraphical::of(*m_env, "default");
    }
    void TearDown() override { m_objects.clear(); }

    /// A started object with a test quad of that half size at pos, drawing
    /// only into `m_drawn`.
    GameObject* quad(const Vec2& pos, float layer = 0, const Vec2& half = Vec2(10, 10), float parallax = 0,
                     int axis = -1, GameObject* parent = nullptr) {
        StrongPtr<GameObject> o = makeLayered(parent, layer, pos);
        o->co<CoPlacement>()->m_parallaxScale = parallax;
        o->co<CoPlacement>()->m_parallaxAxis = axis;
        o->start();
        CoTestQuad* q = CoTestQuad::attach(o.get(), m_space, half, Vec4(1, 1, 1, 1));
        q->m_writeVertices = false;
        q->m_onDraw = [this](CoTestQuad& self) {
            m_drawn.push_back(self.getOwner());
            m_depths.push_back(self.m_renderable.m_drawDepth);
        };
        m_objects.push_back(o);
        return o.get();
    }

    void render() {
        m_drawn.clear();
        m_depths.clear();
        resetDepthBias();
        m_space->render(false);
    }

    StrongPtr<Env> m_env;
    WoGraphical* m_space = nullptr;
    std::vector<StrongPtr<GameObject>> m_objects;
    std::vector<GameObject*> m_drawn;
    std::vector<float> m_depths;
};

TEST_F(WoGraphicalTest, ScaleSetsTheVisibleBox) {
    GameObject* centre = quad(Vec2(960, 540));
    GameObject* inside = quad(Vec2(500, 300));
    m_space->m_viewScale = 2;
    std::vector<Renderable*> found;
    const float box[4] = {480, 270, 1440, 810};
    m_space->query(box, found, false);
    render();
    // What the render pass found is the query of its visible box.
    ASSERT_EQ(m_drawn.size(), found.size());
    EXPECT_NE(std::find(m_drawn.begin(), m_drawn.end(), centre), m_drawn.end());
    EXPECT_NE(std::find(m_drawn.begin(), m_drawn.end(), inside), m_drawn.end());
    // A far object is left out.
    GameObject* far = quad(Vec2(9000, 540));
    render();
    EXPECT_EQ(std::find(m_drawn.begin(), m_drawn.end(), far), m_drawn.end());
    m_space->m_viewCenter = Vec2(9000, 540);
    render();
    EXPECT_NE(std::find(m_drawn.begin(), m_drawn.end(), far), m_drawn.end());
}

TEST_F(WoGraphicalTest, ViewMatrixPutsTheCentreMidScreen) {
    Mat4 seen;
    GameObject* o = quad(Vec2(960, 540));
    struct Case {
        Vec2 centre;
        float scale;
        Vec2 world;
        Vec2 screen;
    } cases[] = {
        {Vec2(960, 540), 1, Vec2(960, 540), Vec2(960, 540)},
        {Vec2(960, 540), 2, Vec2(480, 270), Vec2(0, 0)},
        {Vec2(2000, 0), 0.5f, Vec2(2200, 100), Vec2(1060, 590)},
    };
    for (const Case& c : cases) {
        m_space->m_viewCenter = c.centre;
        m_space->m_viewScale = c.scale;
        static_cast<CoTestQuad*>(o->findComponent("testQuad"))->m_onDraw = [&seen](CoTestQuad&) {
            seen = g_renderManager->m_matrixStack.back();
        };
        render();
        const Vec4 p = seen * Vec4(c.world.x(), c.world.y(), 0, 1);
        EXPECT_NEAR(p.x(), c.screen.x(), 1e-3) << c.scale;
        EXPECT_NEAR(p.y(), c.screen.y(), 1e-3) << c.scale;
        EXPECT_EQ(g_renderManager->m_matrixStack.size(), 1u);  // popped again
    }
}

TEST_F(WoGraphicalTest, ParallaxGroupsAreQueriedShiftedByTheirShareOfTheCentre) {
    // Drawn shifted by scale x centre along x only: under centre (2000, 540)
    // an object at 1000 shows at 2000.
    GameObject* layered = quad(Vec2(1000, 540), 0, Vec2(10, 10), 0.5f, 0);
    GameObject* plain = quad(Vec2(2000, 540));
    m_space->m_viewCenter = Vec2(2000, 540);
    struct Case {
        float box[4];
        bool onlyUnparallaxed;
        std::vector<GameObject*> expect;
    } cases[] = {
        {{1990, 530, 2010, 550}, false, {layered, plain}},
        {{1990, 530, 2010, 550}, true, {plain}},
        {{990, 530, 1010, 550}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<Renderable*> found;
        m_space->query(c.box, found, c.onlyUnparallaxed);
        std::vector<GameObject*> owners;
        for (Renderable* r : found) owners.push_back(r->m_owner);
        EXPECT_EQ(owners, c.expect) << c.box[0] << " " << c.onlyUnparallaxed;
    }
}

TEST_F(WoGraphicalTest, DrawsInLayerOrderWithRisingDepthsAndSkipsInactive) {
    GameObject* top = quad(Vec2(960, 540), 2);
    GameObject* bottom = quad(Vec2(960, 540), -1);
    GameObject* hidden = quad(Vec2(960, 540), 0);
    GameObject* middle = quad(Vec2(960, 540), 1);
    hidden->setActive(false);
    render();
    EXPECT_EQ(m_drawn, (std::vector<GameObject*>{bottom, middle, top}));
    ASSERT_EQ(m_depths.size(), 3u);
    EXPECT_FLOAT_EQ(m_depths[0], 0.0f);
    EXPECT_FLOAT_EQ(m_depths[1], 0.0001f);
    EXPECT_FLOAT_EQ(m_depths[2], 0.0002f);
}

// Whether an object is active is asked again as each item is drawn: a draw
// that turns a later object off keeps that object out of the same frame.
TEST_F(WoGraphicalTest, AnObjectTurnedOffByAnEarlierDrawIsNotDrawn) {
    GameObject* first = quad(Vec2(960, 540), 0);
    GameObject* second = quad(Vec2(960, 540), 1);
    GameObject* third = quad(Vec2(960, 540), 2);
    static_cast<CoTestQuad*>(first->findComponent("testQuad"))->m_onDraw = [this, third](CoTestQuad& self) {
        m_drawn.push_back(self.getOwner());
        third->setActive(false);
    };
    render();
    EXPECT_EQ(m_drawn, (std::vector<GameObject*>{first, second}));
}

TEST_F(WoGraphicalTest, TheLayerSortIsStableOverTheTreeOrder) {
    // Many candidates, few distinct layers, spread over cells and levels.
    for (int i = 0; i < 300; ++i) {
        quad(Vec2(float((i * 131) % 1800), float((i * 71) % 1000)), float((i * 7) % 5 - 2),
             Vec2(float(5 + (i % 4) * 300), 10));
    }
    // Siblings under one parent share its key prefix; make some.
    GameObject* parent = quad(Vec2(900, 500), 1);
    for (int i = 0; i < 20; ++i) quad(Vec2(float(40 * i), 500), float(i % 3 - 1), Vec2(10, 10), 0, -1, parent);
    const float box[4] = {0, 0, 1920, 1080};
    std::vector<Renderable*> treeOrder;
    m_space->getTree(WoGraphical::ParallaxKey{0, -1})->query(box, treeOrder);
    std::stable_sort(treeOrder.begin(), treeOrder.end(),
                     [](const Renderable* a, const Renderable* b) { return a->m_layer->drawsBefore(*b->m_layer); });
    std::vector<Renderable*> sorted;
    m_space->query(box, sorted, false);
    EXPECT_EQ(sorted, treeOrder);
}

// A frame in which nothing changed draws the last frame's list again: every
// change between two frames must still show in the second.
TEST_F(WoGraphicalTest, EachChangeBetweenTwoFramesShowsInTheSecond) {
    auto renderableOf = [](GameObject* o) -> Renderable& {
        return static_cast<CoTestQuad*>(o->findComponent("testQuad"))->m_renderable;
    };
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* c = nullptr;
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<int> expect;  // 0, 1, 2 for a, b, c; 3 for a quad the change made
    } cases[] = {
        {"nothing", [] {}, {0, 1, 2}},
        {"a new quad", [&] { quad(Vec2(960, 540), 0.5f); }, {0, 3, 1, 2}},
        {"a quad killed", [&] { b->kill(); }, {0, 2}},
        {"an object elsewhere killed, a frame drawn, then a quad killed",
         [&] {
             StrongPtr<GameObject> elsewhere(new GameObject());
             elsewhere->kill();
             render();
             b->kill();
         },
         {0, 2}},
        {"a quad made inactive", [&] { a->setActive(false); }, {1, 2}},
        {"a quad made inactive for a frame",
         [&] {
             a->setActive(false);
             render();
             a->setActive(true);
         },
         {0, 1, 2}},
        {"the view moved away", [&] { m_space->m_viewCenter = Vec2(9000, 540); }, {}},
        {"a quad moved out of sight",
         [&] {
             Renderable& r = renderableOf(c);
             r.m_bounds[0] += 8000;
             r.m_bounds[2] += 8000;
             m_space->markMoved(&r);
         },
         {0, 1}},
        {"a layer parent given", [&] { a->co<CoRenderLayer>()->setLayerParent(c); }, {1, 2, 0}},
        {"a renderable taken out of its tree",
         [&] {
             renderableOf(b).unlink();
             b->release();  // the tree's reference, as a move to another space lets it go
         },
         {0, 2}},
    };
    for (const Case& k : cases) {
        m_objects.clear();
        m_space->m_viewCenter = Vec2(960, 540);
        a = quad(Vec2(900, 540), 0);
        b = quad(Vec2(960, 540), 1);
        c = quad(Vec2(1000, 540), 2);
        render();
        ASSERT_EQ(m_drawn, (std::vector<GameObject*>{a, b, c})) << k.change;
        k.apply();
        std::vector<GameObject*> expect;
        for (int i : k.expect) expect.push_back(m_objects[size_t(i)].get());
        render();
        EXPECT_EQ(m_drawn, expect) << k.change;
        for (auto& o : m_objects) o->kill();
        render();
    }
}

// A frame like the last one keeps the depths it gave: every change that
// would give an item another depth must still give it that depth.
TEST_F(WoGraphicalTest, EachChangeOfTheDepthsGivenShowsInTheNextFrame) {
    auto renderableOf = [](GameObject* o) -> Renderable& {
        return static_cast<CoTestQuad*>(o->findComponent("testQuad"))->m_renderable;
    };
    GameObject* a = nullptr;
    float first = 0;  // the running depth before the space's first item
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::vector<int> slots;  // of a, b, c; 0 for an item not drawn
    } cases[] = {
        {"nothing", [] {}, {1, 1, 1}},
        {"the first item's depth slots", [&] { renderableOf(a).setDepthSlots(3); }, {3, 1, 1}},
        {"the first item made inactive", [&] { a->setActive(false); }, {0, 1, 1}},
        {"another first depth", [&] { first = 0.5f; }, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        m_objects.clear();
        first = 0;
        a = quad(Vec2(900, 540), 0);
        quad(Vec2(960, 540), 1);
        quad(Vec2(1000, 540), 2);
        render();
        render();
        k.apply();
        m_drawn.clear();
        m_depths.clear();
        g_depthBias = first;
        m_space->render(false);
        std::vector<float> expect;
        float depth = first;
        for (int slots : k.slots) {
            if (slots == 0) continue;
            expect.push_back(depth);
            depth += float(slots) * 0.0001f;
        }
        EXPECT_EQ(m_depths, expect) << k.change;
        EXPECT_EQ(g_depthBias, depth) << k.change;
        for (auto& o : m_objects) o->kill();
        render();
    }
}

bool acceptAll(Component&, const Vec2&) { return true; }

TEST_F(WoGraphicalTest, PickingReturnsTheTopmostAcceptedEvenWhenInactive) {
    WoGraphical::registerPickTest("testQuad", &acceptAll);
    GameObject* lower = quad(Vec2(100, 100), 0);
    GameObject* upper = quad(Vec2(105, 100), 3);
    EXPECT_EQ(m_space->pickObject("testQuad", Vec2(102, 100)), upper);
    upper->setActive(false);
    EXPECT_EQ(m_space->pickObject("testQuad", Vec2(102, 100)), upper);
    EXPECT_EQ(m_space->pickObject("noSuchComponent", Vec2(102, 100)), nullptr);
    (void)lower;
}

TEST_F(WoGraphicalTest, PointsConvertBetweenSpaces) {
    WoGraphical* ui = WoGraphical::of(*m_env, "ui");
    struct Case {
        Vec2 fromCentre;
        float fromScale;
        Vec2 toCentre;
        float toScale;
        Vec2 point;
        Vec2 expect;
    } cases[] = {
        {Vec2(100, 0), 2, Vec2(0, 0), 1, Vec2(110, 0), Vec2(20, 0)},
        {Vec2(960, 540), 1, Vec2(960, 540), 1, Vec2(5, 7), Vec2(5, 7)},
        {Vec2(0, 0), 1, Vec2(50, 50), 0.5f, Vec2(10, -10), Vec2(70, 30)},
    };
    for (const Case& c : cases) {
        m_space->m_viewCenter = c.fromCentre;
        m_space->m_viewScale = c.fromScale;
        ui->m_viewCenter = c.toCentre;
        ui->m_viewScale = c.toScale;
        EXPECT_EQ(m_space->pointToSpace("ui", c.point), c.expect);
    }
    EXPECT_EQ(m_space->viewportSize(), Vec2(1920, 1080));
}

TEST(WoGraphicalGeometry, BoxesAndProjection) {
    const float box[4] = {0, 0, 10, 20};
    float out[4];
    transformBox(box, Mat3::translation(Vec2(5, 5)) * Mat3::rotation(float(M_PI / 2)), out);
    EXPECT_NEAR(out[0], -15, 1e-4);
    EXPECT_NEAR(out[1], 5, 1e-4);
    EXPECT_NEAR(out[2], 5, 1e-4);
    EXPECT_NEAR(out[3], 15, 1e-4);

    // y down: the top-left corner of the logical screen is clip (-1, 1); depth d ends as -d.
    const Mat4 ortho = orthoMatrix(0, 1920, 1080, 0, -1, 1);
    const Vec4 corner = ortho * Vec4(0, 0, 0.25f, 1);
    EXPECT_FLOAT_EQ(corner.x(), -1);
    EXPECT_FLOAT_EQ(corner.y(), 1);
    EXPECT_FLOAT_EQ(corner.z(), -0.25f);
}

// A renderable queued as moved whose object is then killed and released: the
// query that drops it must not leave the queue pointing at freed memory.
TEST_F(WoGraphicalTest, AMovedRenderableFreedByAQueryIsNotTouchedLater) {
    GameObject* o = quad(Vec2(960, 540));
    WeakPtr<GameObject> watch(o);
    Renderable* r = &static_cast<CoTestQuad*>(o->findComponent("testQuad"))->m_renderable;
    m_space->markMoved(r);
    m_space->markMoved(r);  // queued once
    o->kill();
    m_objects.clear();
    std::vector<Renderable*> found;
    const float box[4] = {950, 530, 970, 550};
    m_space->query(box, found, false);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(watch.get());  // the queue still holds it
    render();
    EXPECT_TRUE(m_drawn.empty());
    m_space->query(box, found, false);
    EXPECT_FALSE(watch.get());
}

TEST(EnvTest, LayersAreMadeOnceWithTheDefaultView) {
    StrongPtr<Env> env = new Env();
    WoGraphical* world = WoGraphical::of(*env, "default");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(WoGraphical::of(*env, "default"), world);
    EXPECT_NE(WoGraphical::of(*env, "ui"), world);
    EXPECT_EQ(world->m_env, env.get());
    EXPECT_EQ(world->m_viewCenter, Vec2(960, 540));
    EXPECT_FLOAT_EQ(world->m_viewScale, 1);
    env->m_time = 3.5f;
    env->resetTime();
    EXPECT_FLOAT_EQ(env->m_time, 0);
}

}  // namespace
