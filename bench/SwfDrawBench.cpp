// Drawing SWF art.
//   tessellate1000Shapes: the tessellation of a generated movie of 1,000
//     shapes (rectangles with holes, circles of curves, two-fill shapes with a
//     curved border) at the scale sprites show them; the time the SWF cache
//     saves at every later start.
//   render200NestedSprites: the render pass over 200 SWF objects, each a
//     sprite nesting five sprites deep (each level a shape and the next
//     sprite), drawn in the window under the game's projection: the time of a
//     frame with GL's drawing (renderMs: without it), its GL draw calls and
//     the pixels drawn.
// Needs an X display (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "BenchGl.h"
#include "SwfWriter.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "render/CoAnimator.h"
#include "render/RenderManager.h"
#include "render/WoGraphical.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfTessellator.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace swfw;

ShapeRecord fill(std::optional<int> f0, std::optional<int> f1) { return ShapeRecord::styles(f0, f1, std::nullopt); }

void rect(std::vector<ShapeRecord>& r, int x, int y, int w, int h) {
    r.push_back(ShapeRecord::move(x, y));
    r.push_back(ShapeRecord::straight(w, 0));
    r.push_back(ShapeRecord::straight(0, h));
    r.push_back(ShapeRecord::straight(-w, 0));
    r.push_back(ShapeRecord::straight(0, -h));
}

void circle(std::vector<ShapeRecord>& out, int cx, int cy, int radius) {
    const double step = M_PI / 4;
    auto px = [&](double a, double rr) { return int(std::lround(cx + rr * std::cos(a))); };
    auto py = [&](double a, double rr) { return int(std::lround(cy + rr * std::sin(a))); };
    int x = px(0, radius), y = py(0, radius);
    out.push_back(ShapeRecord::move(x, y));
    for (int k = 0; k < 8; ++k) {
        const int c1 = px((k + 0.5) * step, radius / std::cos(step / 2)),
                  c2 = py((k + 0.5) * step, radius / std::cos(step / 2));
        const int a1 = px((k + 1) * step, radius), a2 = py((k + 1) * step, radius);
        out.push_back(ShapeRecord::curved(c1 - x, c2 - y, a1 - c1, a2 - c2));
        x = a1;
        y = a2;
    }
}

Shape benchShape(int id) {
    Shape s;
    s.id = id;
    const int size = 2000 + (id * 97) % 2000 * 2;  // even, so halves meet exactly
    s.bounds = Rect{0, size, 0, size};
    s.fills = {FillStyle::solid(Rgba{uint8_t(id * 37), uint8_t(id * 11), 200, 255}),
               FillStyle::solid(Rgba{20, uint8_t(id * 7), 90, 255})};
    switch (id % 3) {
    case 0:  // a square with a square hole
        rect(s.records, 0, 0, size, size);
        s.records.insert(s.records.begin() + 1, fill(std::nullopt, 1));
        rect(s.records, size / 4, size / 4, size / 2, size / 2);
        break;
    case 1:  // a circle of curves
        circle(s.records, size / 2, size / 2, size / 2);
        s.records.insert(s.records.begin() + 1, fill(std::nullopt, 1));
        break;
    default:  // two fills split by a curved border
        s.records = {ShapeRecord::move(size / 2, 0),
                     fill(2, 1),
                     ShapeRecord::curved(size / 2, size / 2, -size / 2, size / 2),
                     fill(0, 1),
                     ShapeRecord::straight(-size / 2, 0),
                     ShapeRecord::straight(0, -size),
                     ShapeRecord::straight(size / 2, 0),
                     ShapeRecord::move(size / 2, 0),
                     fill(0, 2),
                     ShapeRecord::straight(size / 2, 0),
                     ShapeRecord::straight(0, size),
                     ShapeRecord::straight(-size / 2, 0)};
        break;
    }
    return s;
}

StrongPtr<Swf> readMovie(const std::string& bytes, const std::string& name) {
    StrongPtr<Swf> swf(new Swf);
    swf->loadFromMemory(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return swf;
}

void tessellate1000Shapes(benchmark::State& state) {
    Movie m;
    for (int id = 1; id <= 1000; ++id) m.tags.defineShape(3, benchShape(id));
    m.tags.showFrame();
    m.tags.end();
    const std::string bytes = m.bytes();
    size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetSwfRegistriesForTests();
        StrongPtr<Swf> swf = readMovie(bytes, "/bench.swf");
        state.ResumeTiming();
        triangles = 0;
        for (const StrongPtr<SwfChar>& c : swf->characters) {
            if (!c || c->kind != SwfChar::kShape) continue;
            auto* shape = static_cast<SwfShape*>(c.get());
            shape->displayScale = 0.05f;
            tessellateSwfShape(swf.get(), shape);
            for (const auto& t : shape->triangles) triangles += t.size() / 3;
        }
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(tessellate1000Shapes)->Unit(benchmark::kMillisecond);

bool openContext() { return openBenchGlContext("swf bench"); }

// Sprite 100 + k places shape k + 1 and sprite 100 + k + 1; the innermost holds a shape only.
std::string nestedMovie() {
    Movie m;
    for (int id = 1; id <= 5; ++id) m.tags.defineShape(3, benchShape(id));
    for (int level = 4; level >= 0; --level) {
        TagStream t;
        Place shape;
        shape.depth = 1;
        shape.characterId = level + 1;
        t.placeObject2(shape);
        if (level < 4) {
            Place child;
            child.depth = 2;
            child.characterId = 100 + level + 1;
            child.matrix = Matrix2D::scale(0.7, 0.7);
            child.matrix->translateX = 400;
            child.matrix->translateY = 300;
            t.placeObject2(child);
        }
        t.showFrame();
        t.end();
        m.tags.defineSprite(100 + level, 1, t);
    }
    m.tags.exportAssets({{100, "nested"}});
    m.tags.showFrame();
    m.tags.end();
    return m.bytes();
}

void render200NestedSprites(benchmark::State& state) {
    static const bool ready = openContext();
    if (!ready) {
        state.SkipWithError("no GL context");
        return;
    }
    resetSwfRegistriesForTests();
    StrongPtr<Swf> swf = readMovie(nestedMovie(), "/nested.swf");
    SwfSprite* sprite = findSwfSprite("/nested");
    if (!sprite) {
        state.SkipWithError("the movie did not load");
        return;
    }
    StrongPtr<Env> env(new Env());
    WoGraphical* space = WoGraphical::of(*env, "default");
    std::vector<StrongPtr<GameObject>> objects;
    for (int i = 0; i < 200; ++i) {
        StrongPtr<GameObject> o = newScreenObject(*env, i);
        StrongPtr<CoSwfSource> source(new CoSwfSource());
        source->setSprite(sprite);
        o->setComponent(CoSwfSource::typeName(), source.get());
        StrongPtr<CoSwfRender> render(new CoSwfRender());
        render->setScale(0.05f);
        o->setComponent(CoSwfRender::typeName(), render.get());
        o->start();
        objects.push_back(o);
    }
    // The first frame builds the blocks and their buffers; the benchmark times steady frames.
    beginScreenFrame();
    space->render(false);
    finishScreenFrame();
    resetRenderCounters();
    int frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        beginScreenFrame();
        space->render(false);
        g_renderManager->flush();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        glFinish();
        ++frames;
    }
    state.counters["pixelsDrawn"] = pixelsDrawn();
    state.counters["drawCallsPerFrame"] = double(g_renderManager->m_calls) / frames;
    state.counters["trianglesPerFrame"] = double(g_renderManager->m_polys) / frames;
    state.counters["renderMs"] = seconds * 1000 / frames;
    resetRenderCounters();
    for (auto& o : objects) o->kill();
    objects.clear();
    env->destroyAllObjects();
}
BENCHMARK(render200NestedSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
