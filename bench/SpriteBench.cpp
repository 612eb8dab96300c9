// 1,000 animated sprites on screen: the time of a frame's thinking (every
// sprite source steps its animation) plus its render pass (every sprite
// renderer writes its quad, the batch is flushed and drawn in the window under
// the game's projection), the GL draw calls per frame and the pixels drawn. The sprites play a six-frame animation at staggered phases.
//   packed:   every frame is a rectangle of one pack texture, so all quads
//             share one texture and batch into one call;
//   separate: each frame has a texture of its own, so the calls follow the
//             texture changes along the draw order.
// Needs an X display (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchGl.h"
#include "SampleArt.h"
#include "SpriteFileEncoder.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "render/AnimPlayParams.h"
#include "render/CoSpriteRender.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Sprite.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace spritefile;

std::string g_folder;

void removeFixtures() { std::system(("rm -rf '" + g_folder + "'").c_str()); }

bool openContext() {
    if (!openBenchGlContext("sprite bench")) return false;

    // The fixtures: the propeller as a pack and with a texture per frame.
    char name[] = "/tmp/tarnwing-sprite-bench-XXXXXX";
    if (!mkdtemp(name)) return false;
    g_folder = name;
    std::atexit(removeFixtures);
    std::system(("mkdir -p " + g_folder + "/spritePack/bench " + g_folder + "/t").c_str());
    File separate = propellerSprite();
    saveBytes(g_folder + "/t/separate.png", encode(separate));

    File pack;
    pack.hasSubSprites = true;
    const int frames = int(separate.anims[0].frames.size());
    pack.base.image = Image(64 * (frames + 1), 64);
    pack.base.path = "/spritePack/bench/pack.png";
    std::vector<const Record*> images{&separate.base};
    for (const Record& r : separate.anims[0].frames) images.push_back(&r);
    for (size_t i = 0; i < images.size(); ++i) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = images[i]->image.at(x, y);
                pack.base.image.set(int(i) * 64 + x, y, p[0], p[1], p[2], p[3]);
            }
        }
        pack.subSprites.push_back(SubImage{images[i]->path, float(i) * 64, 0, float(i + 1) * 64, 64});
    }
    saveBytes(g_folder + "/spritePack/bench/pack.png", encode(pack));
    File packed = separate;
    packed.base.pack = "bench";
    for (Record& r : packed.anims[0].frames) r.pack = "bench";
    saveBytes(g_folder + "/t/packed.png", encode(packed));

    fs::mount("/assets/t", new fs::MountImplFopen(g_folder + "/t"));
    fs::mount("/assets/spritePack", new fs::MountImplFopen(g_folder + "/spritePack"));
    return true;
}

void thousandAnimatedSprites(benchmark::State& state) {
    static const bool ready = openContext();
    if (!ready) {
        state.SkipWithError("no GL context");
        return;
    }
    const bool packed = state.range(0) == 1;
    Sprite* sprite = Sprite::find(packed ? "/t/packed.png" : "/t/separate.png");
    if (!sprite) {
        state.SkipWithError("the fixture did not load");
        return;
    }
    StrongPtr<Env> env(new Env());
    WoGraphical* space = WoGraphical::of(*env, "default");
    std::vector<StrongPtr<GameObject>> objects;
    for (int i = 0; i < 1000; ++i) {
        StrongPtr<GameObject> o = newScreenObject(*env, i);
        StrongPtr<CoSpriteSource> source(new CoSpriteSource());
        source->setSprite(sprite);
        o->setComponent(CoSpriteSource::typeName(), source.get());
        StrongPtr<CoSpriteRender> render(new CoSpriteRender());
        o->setComponent(CoSpriteRender::typeName(), render.get());
        o->start();
        AnimPlayRequest spin("spin");
        spin.setLoop(true);
        source->playAnim(spin.params());
        source->update(0.013f * float(i));  // staggered phases
        objects.push_back(o);
    }
    const float dt = 1.0f / 60;
    g_renderManager->flush();
    resetRenderCounters();
    int frames = 0;
    double thinkSeconds = 0, renderSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        env->think(dt);
        const auto t1 = std::chrono::steady_clock::now();
        beginScreenFrame();
        space->render(false);
        finishScreenFrame();
        const auto t2 = std::chrono::steady_clock::now();
        thinkSeconds += std::chrono::duration<double>(t1 - t0).count();
        renderSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
    }
    state.counters["pixelsDrawn"] = pixelsDrawn();
    state.counters["drawCallsPerFrame"] = double(g_renderManager->m_calls) / frames;
    state.counters["quadsPerFrame"] = double(g_renderManager->m_polys) / 2 / frames;
    state.counters["thinkMs"] = thinkSeconds * 1000 / frames;
    state.counters["renderMs"] = renderSeconds * 1000 / frames;
    resetRenderCounters();
    for (auto& o : objects) o->kill();
    objects.clear();
    env->destroyAllObjects();
}
BENCHMARK(thousandAnimatedSprites)->ArgName("packed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
