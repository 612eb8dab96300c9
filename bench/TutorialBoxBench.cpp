// A tutorial popup pointing at four targets, two in the "ui" space and two in
// the world, each 2,000 units from the box and drawn by a sprite that is
// transparent all over: every tip search halves all the way to its target's
// origin (about eleven hit tests each). Reports the CPU time of one update
// of the box: the grow-in, the four searches, the box shape and its outline.

#include "builder/hud/CoTutorialBox.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeMulti.h"

#include <benchmark/benchmark.h>

namespace {

template <class C>
C* add(GameObject* object) {
    StrongPtr<C> c(new C());
    object->setComponent(C::typeName(), c.get());
    return c.get();
}

StrongPtr<GameObject> child(GameObject* parent, Env& env, const char* name) {
    StrongPtr<GameObject> object(new GameObject());
    object->m_envDir = env.m_rootDir;
    if (parent) {
        object->setParent(parent);
        parent->addChild(object.get());
        parent->nameChild(name, object.get());
    }
    return object;
}

struct Popup {
    StrongPtr<Env> env;
    StrongPtr<GameObject> root;
    StrongPtr<GameObject> popup;
    StrongPtr<Sprite> clear;
    CoTutorialBox* box = nullptr;

    Popup() : env(new Env()), root(child(nullptr, *env, "root")) {
        StrongPtr<Texture> texture(new Texture());
        texture->m_width = 64;
        texture->m_height = 64;
        texture->m_hitMask.assign(64 * 64 / 8, 0);
        clear = new Sprite();
        clear->m_texture = texture;
        clear->m_rect[2] = 64;
        clear->m_rect[3] = 64;
        clear->m_reg = Vec2(32, 32);
        const Vec2 targets[] = {{2600, 350}, {-1400, 350}, {600, 2350}, {600, -1650}};
        for (int i = 0; i < 4; ++i) {
            StrongPtr<GameObject> t = child(root.get(), *env, i == 0 ? "t0" : i == 1 ? "t1" : i == 2 ? "t2" : "t3");
            CoPlacement* placement = add<CoPlacement>(t.get());
            placement->m_spaceName = i % 2 ? "default" : "ui";
            placement->m_childOffset = Mat3::translation(targets[i]);
            add<CoRenderLayer>(t.get());
            add<CoSpriteSource>(t.get())->setSprite(clear);
            add<CoSpriteRender>(t.get());
        }
        popup = child(root.get(), *env, "popup");
        add<CoPlacement>(popup.get())->m_spaceName = "ui";
        add<CoShapeSource>(popup.get());
        box = add<CoTutorialBox>(popup.get());
        StrongPtr<GameObject> outline = child(popup.get(), *env, "outline");
        add<CoPlacement>(outline.get())->m_spaceName = "ui";
        add<CoShapeSource>(outline.get());
        for (int i = 0; i < 4; ++i) box->setTarget(root->children()[size_t(i)].get());
        root->start();
        popup->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(500, 300)));
    }
    ~Popup() {
        root->kill();
        env->destroyAllObjects();
    }
};

void BM_TutorialBoxFourTargets(benchmark::State& state) {
    Popup popup;
    for (auto _ : state) {
        popup.box->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(popup.box->m_shapeSource->getShape().get());
    }
    const auto& shapes = static_cast<const ShapeMulti&>(*popup.box->m_shapeSource->getShape()).shapes();
    state.counters["polygons"] = double(shapes.size());
}
BENCHMARK(BM_TutorialBoxFourTargets)->Unit(benchmark::kMicrosecond);

}  // namespace
