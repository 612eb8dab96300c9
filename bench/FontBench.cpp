// Text at scale: laying out 10,000 labels of 40 characters each into the
// batch and drawing them in the window under the game's projection (with the
// early flushes a full batch makes), measuring the same labels, and
// rasterising the sample level's fonts again as a window resize does
// (alternating between 1280- and 1920-wide windows, textures handed to GL
// included). Needs an X display and the DejaVu fonts (fonts-dejavu-core;
// xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchGl.h"
#include "app/Startup.h"
#include "engine/Display.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "platform/Window.h"
#include "render/Font.h"
#include "render/FontFace.h"
#include "render/RenderManager.h"
#include "render/Shader.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

bool openContext() {
    if (!openBenchGlContext("font bench")) return false;
    mountFonts();
    return true;
}

// One window and context for every benchmark of the program.
bool contextReady() {
    static const bool ready = openContext();
    return ready;
}

void setScale(float scale) {
    g_pixelScale = Vec2(scale, scale);
    g_invPixelScale = Vec2(1.0f / scale, 1.0f / scale);
}

// The sample level's two fonts.
std::vector<Font*> sampleFonts() {
    return {FontFace::findFont("/fonts/DejaVuSans.ttf", 32, true, false, Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 0),
            FontFace::findFont("/fonts/DejaVuSans-Bold.ttf", 56, true, true, Vec4(1, 0.85f, 0.4f, 1),
                               Vec4(0.15f, 0.05f, 0, 1), 3)};
}

std::vector<std::string> labels() {
    std::vector<std::string> out;
    const std::string alphabet = "The quick brown fox jumps over a lazy dog 0123456789";
    for (int i = 0; i < 10000; ++i) out.push_back(alphabet.substr(size_t(i % 12), 40));
    return out;
}

// The labels' font, its texture made, at the game's scale for a 1280-wide
// window; null (the benchmark skipped) without a context or the font.
Font* labelFont(benchmark::State& state) {
    if (!contextReady()) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    setScale(1280.0f / 1920.0f);
    Font* font = sampleFonts()[0];
    if (!font) {
        state.SkipWithError("no DejaVu font");
        return nullptr;
    }
    font->texture();
    return font;
}

void layoutOf10000Labels(benchmark::State& state) {
    Font* font = labelFont(state);
    if (!font) return;
    const std::vector<std::string> text = labels();
    RenderManager& rm = *g_renderManager;
    rm.m_matrixStack.assign(1, Mat4::identity());
    const TextClip clip = TextClip::unbounded();
    resetRenderCounters();
    int frames = 0;
    for (auto _ : state) {
        beginScreenFrame();
        for (size_t i = 0; i < text.size(); ++i) {
            font->layoutText(0.0f, Vec2(float(i % 40) * 40, float(i / 40 % 27) * 40), Vec4(1, 1, 1, 1), text[i], clip,
                             int(i % 3) - 1, -1);
        }
        finishScreenFrame();
        ++frames;
    }
    state.counters["labels"] = double(text.size());
    state.counters["drawCallsPerFrame"] = double(rm.m_calls) / frames;
    state.counters["pixelsDrawn"] = pixelsDrawn();
    resetRenderCounters();
}
BENCHMARK(layoutOf10000Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same labels in the first frame of a fresh render manager: its vertex
// buffer is new, and each of the frame's early flushes hands it a full batch.
void firstFrameOf10000Labels(benchmark::State& state) {
    Font* font = labelFont(state);
    if (!font) return;
    const std::vector<std::string> text = labels();
    const TextClip clip = TextClip::unbounded();
    for (auto _ : state) {
        state.PauseTiming();
        RenderManager::create();
        g_renderManager->createShader();
        state.ResumeTiming();
        beginScreenFrame();
        for (size_t i = 0; i < text.size(); ++i) {
            font->layoutText(0.0f, Vec2(float(i % 40) * 40, float(i / 40 % 27) * 40), Vec4(1, 1, 1, 1), text[i], clip,
                             int(i % 3) - 1, -1);
        }
        finishScreenFrame();
    }
}
BENCHMARK(firstFrameOf10000Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

void measureOf10000Labels(benchmark::State& state) {
    Font* font = contextReady() ? sampleFonts()[0] : nullptr;
    if (!font) {
        state.SkipWithError("no GL context or no DejaVu font");
        return;
    }
    const std::vector<std::string> text = labels();
    for (auto _ : state) {
        float sum = 0;
        for (const std::string& t : text) sum += font->measure(t, false).x();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(measureOf10000Labels)->Unit(benchmark::kMillisecond);

void rerasterOfTheSampleFontsOnAResize(benchmark::State& state) {
    const std::vector<Font*> fonts = contextReady() ? sampleFonts() : std::vector<Font*>();
    if (fonts.empty() || !fonts[0] || !fonts[1]) {
        state.SkipWithError("no GL context or no DejaVu font");
        return;
    }
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        setScale(wide ? 1.0f : 1280.0f / 1920.0f);
        FontFace::rerasterizeAll();
        for (Font* f : fonts) f->texture();
    }
    glFinish();
}
BENCHMARK(rerasterOfTheSampleFontsOnAResize)->Unit(benchmark::kMillisecond);

}  // namespace
