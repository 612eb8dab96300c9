// The pointer dispatcher's pick: 300 rectangle targets under one dispatcher,
// half in the "ui" space and half in the world, half of each overlapping
// under the pointer (every other one with a render layer), the rest beside
// it. Reports the CPU time of one update: the candidate walk, the hit tests
// and the layer order. The hover does not change between updates, so no
// event fires.

#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/InputFocusGroup.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "platform/Pointer.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiDispatch.h"
#include "ui/CoUiTarget.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

template <class C>
C* add(GameObject* object) {
    StrongPtr<C> c(new C());
    object->setComponent(C::typeName(), c.get());
    return c.get();
}

struct Menu {
    StrongPtr<Env> env;
    StrongPtr<GameObject> root;
    CoUiDispatch* dispatch = nullptr;

    explicit Menu(int targets) : env(new Env()), root(new GameObject()) {
        root->m_envDir = env->m_rootDir;
        add<CoPlacement>(root.get())->m_spaceName = "ui";
        add<CoFocusGroup>(root.get());
        dispatch = add<CoUiDispatch>(root.get());
        StrongPtr<ShapeConvexPoly> box(new ShapeConvexPoly());
        box->setVertices({Vec2(-30, -20), Vec2(30, -20), Vec2(30, 20), Vec2(-30, 20)});
        box->rebuild();
        for (int i = 0; i < targets; ++i) {
            StrongPtr<GameObject> t(new GameObject());
            t->m_envDir = env->m_rootDir;
            t->setParent(root.get());
            root->addChild(t.get());
            CoPlacement* placement = add<CoPlacement>(t.get());
            placement->m_spaceName = i % 2 ? "default" : "ui";
            // Half under the pointer at (500, 300), half spread beside it.
            const bool under = (i / 2) % 2 == 0;
            const Vec2 at = under ? Vec2(500.0f + float(i % 7), 300.0f) : Vec2(900.0f + float(i) * 3.0f, 700.0f);
            placement->m_childOffset = Mat3::translation(at);
            add<CoUiTarget>(t.get());
            add<CoShapeSource>(t.get())->setShape(StrongPtr<Shape>(box.get()));
            if ((i / 4) % 2 == 0) add<CoRenderLayer>(t.get())->setLayer(float(i % 5));
        }
        root->start();
        // The pointer at game (500, 300): client pixels are game units in a 1920 by 1080 client area.
        g_viewportPos = Vec2(0, 0);
        g_viewportSize = Vec2(1920, 1080);
        platform::setPointerClientPosForTest(std::make_pair(500, 300));
        updateInput();
    }
    ~Menu() {
        root->kill();
        env->destroyAllObjects();
        clearFocusGroups();
        platform::setPointerClientPosForTest(std::nullopt);
    }
};

void BM_UiPick300(benchmark::State& state) {
    Menu menu(300);
    for (auto _ : state) {
        menu.dispatch->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(menu.dispatch->m_hoveredTarget.get());
    }
    state.counters["hovered"] = menu.dispatch->m_hoveredTarget ? 1 : 0;
}
BENCHMARK(BM_UiPick300)->Unit(benchmark::kMicrosecond);

}  // namespace
