// 1,000 animated sprites on screen: the time of a frame's thinking (every
// sprite source steps its animation) plus its render pass (every sprite
// renderer writes its quad, the batch is flushed and drawn in the window under
// the game's projection), the GL draw calls per frame and the pixels drawn. The
// sprites play a six-frame animation at staggered phases.
//   packed:   every frame is a rectangle of one pack texture, so all quads
//             share one texture and batch into one call;
//   separate: each frame has a texture of its own, so the calls follow the
//             texture changes along the draw order.
//
// The baseline beside them is SDL's own renderer drawing the same quads: the
// same pack image (premultiplied, blended as the game blends), the same
// rectangles, registration point, positions and frame times, one
// SDL_RenderCopy per sprite a frame, in a window of the same size and the
// same 4x multisampled format, the game area scaled onto it as the game's
// projection does. `spritesBesideSdlRenderCopy` runs a frame of each in turn
// and reports the medians of both and their ratios: the CPU time of the
// drawing thread (what the engine and the driver's submission cost; the
// rasterising of a software GL runs on threads of its own) and the wall time
// to the frame drawn. The engine's frame should cost at most the baseline's
// drawing-thread CPU. Beside them, from frames of their own, each side's CPU
// split into thinking, the render pass (SDL: queueing its copies) and the
// flush, so that the driver's share of the two frames can be compared. Needs an X display (xvfb-run -a -s "-screen 0 1920x1080x24").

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
#include "render/SpriteAnim.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace spritefile;

constexpr int kSpriteCount = 1000;
constexpr float kSpriteDt = 1.0f / 60;
constexpr float kPhaseStep = 0.013f;  // seconds between neighbouring sprites' animation phases

std::string g_folder;
Image g_packPixels;  // the pack image, premultiplied as the game's texture holds it
SDL_Window* g_gameWindow = nullptr;
SDL_GLContext g_gameContext = nullptr;

void removeFixtures() { std::system(("rm -rf '" + g_folder + "'").c_str()); }

bool openContext() {
    // A software GL (llvmpipe) pinned to one core rasterises on the calling
    // thread; one worker thread keeps that apart from the drawing thread,
    // whose CPU is what these benchmarks compare. A value already set wins.
    setenv("LP_NUM_THREADS", "1", 0);
    if (!openBenchGlContext("sprite bench")) return false;
    g_gameWindow = SDL_GL_GetCurrentWindow();
    g_gameContext = SDL_GL_GetCurrentContext();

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
    g_packPixels = premultiplied(pack.base.image);
    File packed = separate;
    packed.base.pack = "bench";
    for (Record& r : packed.anims[0].frames) r.pack = "bench";
    saveBytes(g_folder + "/t/packed.png", encode(packed));

    fs::mount("/assets/t", new fs::MountImplFopen(g_folder + "/t"));
    fs::mount("/assets/spritePack", new fs::MountImplFopen(g_folder + "/spritePack"));
    return true;
}

bool contextReady() {
    static const bool ready = openContext();
    return ready;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The engine's side: 1,000 objects with a sprite source and a sprite
// renderer, drawn by their space.
class EngineSprites {
public:
    explicit EngineSprites(Sprite* sprite) : m_env(new Env()), m_space(WoGraphical::of(*m_env, "default")) {
        for (int i = 0; i < kSpriteCount; ++i) {
            StrongPtr<GameObject> o = newScreenObject(*m_env, i);
            StrongPtr<CoSpriteSource> source(new CoSpriteSource());
            source->setSprite(sprite);
            o->setComponent(CoSpriteSource::typeName(), source.get());
            StrongPtr<CoSpriteRender> render(new CoSpriteRender());
            o->setComponent(CoSpriteRender::typeName(), render.get());
            o->start();
            AnimPlayRequest spin("spin");
            spin.setLoop(true);
            source->playAnim(spin.params());
            source->update(kPhaseStep * float(i));
            m_objects.push_back(o);
        }
    }
    ~EngineSprites() {
        for (auto& o : m_objects) o->kill();
        m_objects.clear();
        m_env->destroyAllObjects();
    }
    EngineSprites(const EngineSprites&) = delete;
    EngineSprites& operator=(const EngineSprites&) = delete;

    static void makeCurrent() { SDL_GL_MakeCurrent(g_gameWindow, g_gameContext); }

    void think() { m_env->think(kSpriteDt); }
    void draw() {
        drawPass();
        finishScreenFrame();
    }
    // The render pass alone: the frame begun and every quad written to the batch.
    void drawPass() {
        beginScreenFrame();
        m_space->render(false);
    }

private:
    StrongPtr<Env> m_env;
    WoGraphical* m_space;
    std::vector<StrongPtr<GameObject>> m_objects;
};

// The baseline: SDL's renderer in a window of its own, with each sprite's
// animation stepped as plain values.
class SdlSprites {
public:
    // The game's sprite supplies the frames' rectangles, registration point
    // and times, so that both sides draw the same quads.
    explicit SdlSprites(const Sprite& sprite) {
        const SpriteAnim& spin = *sprite.m_anims->m_anims.at("spin");
        m_times = spin.m_frameTimes;
        for (const StrongPtr<Sprite>& frame : spin.m_frames) {
            const float* r = frame->m_rect;
            m_sources.push_back(SDL_Rect{int(r[0]), int(r[1]), int(r[2] - r[0]), int(r[3] - r[1])});
        }
        m_reg = spin.m_frames[0]->m_reg - Vec2(spin.m_frames[0]->m_rect[0], spin.m_frames[0]->m_rect[1]);
        const float length = m_times.back();
        for (int i = 0; i < kSpriteCount; ++i) {
            const Vec2 at = benchScreenPosition(i);
            m_x.push_back(int(at.x() - m_reg.x()));
            m_y.push_back(int(at.y() - m_reg.y()));
            m_time.push_back(std::fmod(kPhaseStep * float(i), length));
            m_frame.push_back(0);
            step(size_t(i), 0);
        }

        // The same framebuffer as the game's window: 4x multisampled, 8 bits a
        // colour, a 16-bit depth buffer.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
        m_window = SDL_CreateWindow("sprite bench baseline", 0, 0, kBenchWindowWidth, kBenchWindowHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!m_window) return;
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        if (!m_renderer) return;
        SDL_RenderSetScale(m_renderer, float(kBenchWindowWidth) / 1920, float(kBenchWindowHeight) / 1080);
        m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                      g_packPixels.width, g_packPixels.height);
        if (!m_texture) return;
        SDL_UpdateTexture(m_texture, nullptr, g_packPixels.rgba.data(), g_packPixels.width * 4);
        // Premultiplied colours, blended (ONE, ONE_MINUS_SRC_ALPHA) as the game blends them.
        SDL_SetTextureBlendMode(
            m_texture, SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
        SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
        SDL_RenderFlush(m_renderer);
        m_context = SDL_GL_GetCurrentContext();
        glGetIntegerv(GL_SAMPLES, &m_samples);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(m_renderer, &info);
        m_driver = info.name ? info.name : "";
        m_ok = true;
    }
    ~SdlSprites() {
        if (m_texture) SDL_DestroyTexture(m_texture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_window) SDL_DestroyWindow(m_window);
        EngineSprites::makeCurrent();
    }
    SdlSprites(const SdlSprites&) = delete;
    SdlSprites& operator=(const SdlSprites&) = delete;

    bool ok() const { return m_ok; }
    int samples() const { return m_samples; }
    const std::string& driver() const { return m_driver; }
    // SDL makes its context current itself; done here so no frame's time holds the switch.
    void makeCurrent() { SDL_GL_MakeCurrent(m_window, m_context); }

    void think() {
        for (size_t i = 0; i < m_time.size(); ++i) step(i, kSpriteDt);
    }
    void draw() {
        queueCopies();
        flush();
    }
    // The frame's copies queued: SDL's side of the render pass.
    void queueCopies() {
        SDL_SetRenderDrawColor(m_renderer, 77, 77, 77, 255);
        SDL_RenderClear(m_renderer);
        for (size_t i = 0; i < m_time.size(); ++i) {
            const SDL_Rect& source = m_sources[size_t(m_frame[i])];
            const SDL_Rect target{m_x[i], m_y[i], source.w, source.h};
            SDL_RenderCopy(m_renderer, m_texture, &source, &target);
        }
    }
    // The queue handed to GL and drawn: the driver's share of the frame.
    void flush() {
        SDL_RenderFlush(m_renderer);
        glFinish();
    }
    // Pixels of the back buffer that differ from the clear colour (read back, so only after the timing).
    int pixelsDrawn() {
        makeCurrent();
        return ::pixelsDrawn();
    }

private:
    // The animation's timing, as the sprite source steps a looping request.
    void step(size_t i, float dt) {
        const float length = m_times.back();
        m_time[i] += dt;
        if (m_time[i] > length) {
            m_time[i] = std::fmod(m_time[i], length);
            m_frame[i] = 0;
        }
        while (m_frame[i] < int(m_times.size()) && m_time[i] > m_times[size_t(m_frame[i])]) ++m_frame[i];
        m_frame[i] = std::min(m_frame[i], int(m_sources.size()) - 1);
    }

    std::vector<float> m_times;
    std::vector<SDL_Rect> m_sources;
    Vec2 m_reg;
    std::vector<int> m_x, m_y, m_frame;
    std::vector<float> m_time;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_GLContext m_context = nullptr;
    GLint m_samples = 0;
    std::string m_driver;
    bool m_ok = false;
};

Sprite* fixtureSprite(benchmark::State& state, bool packed) {
    if (!contextReady()) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    EngineSprites::makeCurrent();
    Sprite* sprite = Sprite::find(packed ? "/t/packed.png" : "/t/separate.png");
    if (!sprite) state.SkipWithError("the fixture did not load");
    return sprite;
}

void thousandAnimatedSprites(benchmark::State& state) {
    Sprite* sprite = fixtureSprite(state, state.range(0) == 1);
    if (!sprite) return;
    EngineSprites sprites(sprite);
    g_renderManager->flush();
    resetRenderCounters();
    int frames = 0;
    double thinkSeconds = 0, renderSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sprites.think();
        const auto t1 = std::chrono::steady_clock::now();
        sprites.draw();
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
}
BENCHMARK(thousandAnimatedSprites)->ArgName("packed")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time of one frame, think and draw, on the drawing thread and on the wall clock.
struct FrameTimes {
    std::vector<double> cpu, wall;
    template <class Sprites>
    void add(Sprites& sprites) {
        const double c0 = threadCpuSeconds(), w0 = wallSeconds();
        sprites.think();
        sprites.draw();
        cpu.push_back(threadCpuSeconds() - c0);
        wall.push_back(wallSeconds() - w0);
    }
};

// The engine's frame in its three parts, each on the drawing thread's CPU
// clock: thinking, the render pass, and the flush with the wait for the
// frame drawn (the driver's submission of the batch).
struct EnginePartTimes {
    std::vector<double> think, pass, flush;
    void add(EngineSprites& sprites) {
        const double c0 = threadCpuSeconds();
        sprites.think();
        const double c1 = threadCpuSeconds();
        sprites.drawPass();
        const double c2 = threadCpuSeconds();
        finishScreenFrame();
        const double c3 = threadCpuSeconds();
        think.push_back(c1 - c0);
        pass.push_back(c2 - c1);
        flush.push_back(c3 - c2);
    }
};

// The baseline's frame in the same three parts: stepping, queueing the
// copies, and the flush with the wait for the frame drawn.
struct SdlPartTimes {
    std::vector<double> think, queue, flush;
    void add(SdlSprites& sprites) {
        const double c0 = threadCpuSeconds();
        sprites.think();
        const double c1 = threadCpuSeconds();
        sprites.queueCopies();
        const double c2 = threadCpuSeconds();
        sprites.flush();
        const double c3 = threadCpuSeconds();
        think.push_back(c1 - c0);
        queue.push_back(c2 - c1);
        flush.push_back(c3 - c2);
    }
};

void sdlRenderCopyOfThousandAnimatedSprites(benchmark::State& state) {
    Sprite* sprite = fixtureSprite(state, true);
    if (!sprite) return;
    SdlSprites baseline(*sprite);
    if (!baseline.ok()) {
        state.SkipWithError(("SDL's renderer did not start: " + std::string(SDL_GetError())).c_str());
        return;
    }
    baseline.makeCurrent();
    for (auto _ : state) {
        baseline.think();
        baseline.draw();
    }
    state.counters["pixelsDrawn"] = baseline.pixelsDrawn();
    state.counters["samples"] = baseline.samples();
    state.SetLabel(baseline.driver());
}
BENCHMARK(sdlRenderCopyOfThousandAnimatedSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the engine's packed sprites, then as many of the baseline, in
// turn, each side in its own context; the timed iteration is the pair of
// runs. The first frame after a switch of context is left out of the
// figures: it pays for the switch, which neither side does in a game.
void spritesBesideSdlRenderCopy(benchmark::State& state) {
    Sprite* sprite = fixtureSprite(state, true);
    if (!sprite) return;
    EngineSprites engine(sprite);
    SdlSprites baseline(*sprite);
    if (!baseline.ok()) {
        state.SkipWithError(("SDL's renderer did not start: " + std::string(SDL_GetError())).c_str());
        return;
    }
    const int framesPerRun = 8;
    FrameTimes ours, theirs, switching;
    EnginePartTimes parts;
    SdlPartTimes sdlParts;
    for (auto _ : state) {
        EngineSprites::makeCurrent();
        switching.add(engine);
        for (int i = 1; i < framesPerRun; ++i) ours.add(engine);
        // Parts in frames of their own: reading the clock between them is not in the frames compared.
        parts.add(engine);
        baseline.makeCurrent();
        switching.add(baseline);
        for (int i = 1; i < framesPerRun; ++i) theirs.add(baseline);
        sdlParts.add(baseline);
    }
    const double ourCpu = median(ours.cpu), theirCpu = median(theirs.cpu);
    const double ourWall = median(ours.wall), theirWall = median(theirs.wall);
    state.counters["engineCpuMs"] = ourCpu * 1000;
    state.counters["sdlCpuMs"] = theirCpu * 1000;
    state.counters["cpuRatio"] = theirCpu > 0 ? ourCpu / theirCpu : 0;
    state.counters["engineWallMs"] = ourWall * 1000;
    state.counters["sdlWallMs"] = theirWall * 1000;
    state.counters["wallRatio"] = theirWall > 0 ? ourWall / theirWall : 0;
    state.counters["engineThinkCpuMs"] = median(parts.think) * 1000;
    state.counters["engineRenderPassCpuMs"] = median(parts.pass) * 1000;
    state.counters["engineFlushCpuMs"] = median(parts.flush) * 1000;
    state.counters["sdlThinkCpuMs"] = median(sdlParts.think) * 1000;
    state.counters["sdlQueueCpuMs"] = median(sdlParts.queue) * 1000;
    state.counters["sdlFlushCpuMs"] = median(sdlParts.flush) * 1000;
    state.counters["samples"] = baseline.samples();
    state.SetLabel(baseline.driver());
    EngineSprites::makeCurrent();
}
BENCHMARK(spritesBesideSdlRenderCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
