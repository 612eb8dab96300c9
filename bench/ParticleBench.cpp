// Particles at scale: one effect holding 20,000 live particles (10,000 born
// a second, each living 2 s) with two modifiers (towards a colour, a constant
// acceleration). Reports the CPU time of one frame's particle work — the
// thinker pass (emitter, system, modifiers) and the draw into the batch with
// its flush — apart and together, the live particles and the GL draw calls
// per frame. 80,000 vertices pass what 16-bit indices reach, so one texture
// and blend run takes two calls. Needs an X display
// (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchGl.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleModAccel.h"
#include "fx/CoParticleModToColor.h"
#include "fx/CoParticleSystem.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "platform/Window.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Shader.h"
#include "render/Sprite.h"
#include "render/Texture.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const float kDt = 1.0f / 60.0f;

bool openContext() { return openBenchGlContext("particle bench"); }

template <class C>
C* add(GameObject* object) {
    StrongPtr<C> c(new C());
    object->setComponent(C::typeName(), c.get());
    return c.get();
}

// The effect tree a template would make: an emitter over a "system" child.
struct Effect {
    StrongPtr<Env> env;
    StrongPtr<GameObject> object;
    CoParticleSystem* system = nullptr;

    Effect() : env(new Env()), object(new GameObject()) {
        object->m_envDir = env->m_rootDir;
        add<CoPlacement>(object.get())->setTransform(Mat3::translation(Vec2(960, 540)));
        CoParticleEmitter* emitter = add<CoParticleEmitter>(object.get());
        emitter->m_spawnRate = RandRange<float>(10000, 10000);
        emitter->m_lifetime = RandRange<float>(2, 2);
        emitter->m_launchSpeed = RandRange<float>(50, 300);
        emitter->m_color = RandRange<Vec4>(Vec4(1, 0.6f, 0.2f, 1), Vec4(1, 0.9f, 0.4f, 1));

        StrongPtr<GameObject> child(new GameObject());
        child->m_envDir = env->m_rootDir;
        child->setParent(object.get());
        object->addChild(child.get());
        object->nameChild("system", child.get());
        add<CoPlacement>(child.get());
        add<CoRenderLayer>(child.get());
        StrongPtr<Texture> texture(new Texture);
        texture->createGlTexture();
        const std::vector<uint8_t> white(8 * 8 * 4, 255);
        texture->uploadLevel(0, 8, 8, white.data(), 0);
        texture->m_width = texture->m_height = 8;
        StrongPtr<Sprite> sprite(new Sprite);
        sprite->m_texture = texture;
        sprite->m_rect[2] = sprite->m_rect[3] = 8;
        sprite->m_reg = Vec2(4, 4);
        add<CoSpriteSource>(child.get())->setSprite(sprite);
        system = add<CoParticleSystem>(child.get());
        system->m_blendMode = 1;
        add<CoParticleModToColor>(child.get())->m_targetColor = Vec4(0.6f, 0.1f, 0, 0);
        add<CoParticleModAccel>(child.get())->m_accelV = Vec2(0, 200);
        object->start();
        // Past one lifetime: births and deaths balance at 20,000.
        for (int i = 0; i < 150; ++i) env->think(kDt);
    }
    ~Effect() { env->destroyAllObjects(); }

    void draw() {
        system->draw();
        g_renderManager->flush();
    }
};

enum Work { kThink = 1, kDraw = 2 };

void run(benchmark::State& state, int work) {
    static const bool ready = openContext();
    if (!ready) {
        state.SkipWithError("no GL context");
        return;
    }
    Effect effect;
    RenderManager& rm = *g_renderManager;
    rm.m_projection = Mat4::identity();
    rm.flush();
    rm.m_calls = rm.m_dynCalls = rm.m_polys = 0;
    long live = 0;
    int frames = 0;
    for (auto _ : state) {
        if (work & kThink) effect.env->think(kDt);
        if (work & kDraw) effect.draw();
        live += effect.system->liveCount();
        ++frames;
    }
    glFinish();
    state.counters["liveParticles"] = double(live) / frames;
    if (work & kDraw) state.counters["drawCallsPerFrame"] = double(rm.m_calls) / frames;
    rm.m_calls = rm.m_dynCalls = rm.m_polys = 0;
}

void particleUpdateOf20000WithTwoModifiers(benchmark::State& state) { run(state, kThink); }
void particleDrawOf20000(benchmark::State& state) { run(state, kDraw); }
void particleFrameOf20000WithTwoModifiers(benchmark::State& state) { run(state, kThink | kDraw); }

BENCHMARK(particleUpdateOf20000WithTwoModifiers)->Unit(benchmark::kMillisecond);
BENCHMARK(particleDrawOf20000)->Unit(benchmark::kMillisecond);
BENCHMARK(particleFrameOf20000WithTwoModifiers)->Unit(benchmark::kMillisecond);

}  // namespace
