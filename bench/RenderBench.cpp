// The render pass at scale: 10,000 quads spread over 50 render layers, two
// textures alternating by layer. Reports the GL draw calls per frame, which
// must follow the texture changes (about 50), not the quads, and the time of
// drawing the space and flushing the batch, drawn in the window under the
// game's projection. Needs an X display
// (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchGl.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "platform/Window.h"
#include "render/CoRenderLayer.h"
#include "render/RenderManager.h"
#include "render/Renderable.h"
#include "render/Shader.h"
#include "render/Vbo.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A flat quad drawn through the batch the way the game's renderers draw.
struct Quad {
    StrongPtr<GameObject> object;
    Renderable renderable;
    unsigned texture = 0;

    void draw() {
        RenderManager& rm = *g_renderManager;
        RenderCommand* cmd = rm.getCommand(texture, false, false);
        const int base = rm.addVertices(cmd, 4);
        if (base < 0) return;
        const Mat4 f = rm.drawTransform(object->co<CoPlacement>()->getTransform(), renderable.m_drawDepth);
        MainVertex* v = rm.vbo()->vertices() + base;
        for (int i = 0; i < 4; ++i) {
            const Vec4 p = f * Vec4(float(i & 1) * 8, float(i >> 1) * 8, 0, 1);
            v[i] = MainVertex{p.x(), p.y(), p.z(), {255, 255, 255, 255}, {0, 0, 0, 0}, 0, 0};
        }
        std::vector<uint16_t>& idx = rm.indices()->m_indices;
        for (int i : {0, 1, 2, 1, 3, 2}) idx.push_back(uint16_t(base + i));
        cmd->count += 6;
    }
};

bool openContext() { return openBenchGlContext("render bench"); }

void renderPassOf10000QuadsIn50Layers(benchmark::State& state) {
    static const bool ready = openContext();
    if (!ready) {
        state.SkipWithError("no GL context");
        return;
    }
    const unsigned textures[2] = {g_renderManager->m_whiteTexture, solidColorTexture(Vec4(1, 0, 0, 1))};
    // Made before the space, so the space (whose trees point into them) goes first.
    std::vector<std::unique_ptr<Quad>> quads;
    StrongPtr<Env> env(new Env());
    WoGraphical* space = WoGraphical::of(*env, "default");
    for (int i = 0; i < 10000; ++i) {
        auto q = std::make_unique<Quad>();
        q->object = new GameObject();
        StrongPtr<CoPlacement> placement(new CoPlacement());
        const Vec2 pos(float((i * 37) % 1900), float((i * 53) % 1060));
        placement->setTransform(Mat3::translation(pos));
        q->object->setComponent(CoPlacement::typeName(), placement.get());
        StrongPtr<CoRenderLayer> layer(new CoRenderLayer());
        layer->setLayer(float(i % 50));
        q->object->setComponent(CoRenderLayer::typeName(), layer.get());
        q->object->start();
        q->texture = textures[i % 50 % 2];
        Renderable& r = q->renderable;
        r.m_owner = q->object.get();
        r.m_bounds[0] = pos.x();
        r.m_bounds[1] = pos.y();
        r.m_bounds[2] = pos.x() + 8;
        r.m_bounds[3] = pos.y() + 8;
        r.m_hasBounds = true;
        Quad* raw = q.get();
        r.m_draw = [raw] { raw->draw(); };
        space->addRenderable(&r);
        quads.push_back(std::move(q));
    }
    g_renderManager->flush();
    resetRenderCounters();
    int frames = 0;
    for (auto _ : state) {
        beginScreenFrame();
        space->render(false);
        finishScreenFrame();
        ++frames;
    }
    state.counters["drawCallsPerFrame"] = double(g_renderManager->m_calls) / frames;
    state.counters["pixelsDrawn"] = pixelsDrawn();
    state.counters["quads"] = 10000;
    resetRenderCounters();
    for (auto& q : quads) q->object->kill();
}
BENCHMARK(renderPassOf10000QuadsIn50Layers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
