// Reading SWF files: a movie of 1,000 shapes (solid and gradient fills, line
// styles, straight and curved edges, a second style group in some) and 100
// sprites (ten frames each of places, matrix moves, colour changes and
// removes, nested two deep), made with our writer. Reports the parse time per
// megabyte and the peak heap a parse takes on top of what was there before.

#include "SwfWriter.h"
#include "core/Log.h"
#include "swf/Swf.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

// Heap accounting for this benchmark binary: live bytes and their high mark.
namespace {
// Raised and lowered by the replaced operators below, in usable block sizes rather than requested
// ones. Memory taken straight from malloc is not counted.
std::atomic<size_t> g_liveBytes{0};
std::atomic<size_t> g_peakBytes{0};
}  // namespace

// A request for zero bytes still asks malloc for one, because operator new must return a non-null
// pointer.
void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const size_t live = g_liveBytes += malloc_usable_size(p);
    size_t peak = g_peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {}
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    // The size must be read before the block is freed. It is the same measure that operator new
    // added, so each pair cancels out.
    g_liveBytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace swfw;

// Character ids share one number space: shapes take 1 to 1000, sprites 1001 to 1100.
constexpr int kShapes = 1000;
constexpr int kSprites = 100;

Shape benchShape(int id) {
    Shape s;
    s.id = id;
    s.bounds = Rect{-2000, 2000, -2000, 2000};
    const uint8_t shade = static_cast<uint8_t>(id % 251);
    s.fills = {FillStyle::solid(Rgba{shade, 40, 200, 255}),
               FillStyle::linear(Matrix2D::scale(0.05, 0.05), {{0, Rgba{255, 0, 0, 255}}, {255, Rgba{0, 0, 255, 128}}}),
               FillStyle::radial(Matrix2D::translate(100, 100), {{0, Rgba{1, 2, 3, 255}}, {128, Rgba{4, 5, 6, 255}}})};
    s.lines = {LineStyle{20, Rgba{0, 0, 0, 255}}};
    s.records.push_back(ShapeRecord::move(-1000, -1000));
    // Style indices count from 1, so 1 + id % 3 stays within the three fills: id 4 gives 2, the
    // linear gradient.
    s.records.push_back(ShapeRecord::styles(1 + id % 3, std::nullopt, 1));
    // A ring of 24 straight and curved edges, then an inner ring with fill 1 on its other side.
    for (int i = 0; i < 6; ++i) {
        s.records.push_back(ShapeRecord::straight(300, 0));
        s.records.push_back(ShapeRecord::curved(40, 20, 40, 40));
        s.records.push_back(ShapeRecord::straight(0, 250 + i));
        s.records.push_back(ShapeRecord::curved(-40, 20, -40 - i, -40));
    }
    s.records.push_back(ShapeRecord::move(-500, -500));
    s.records.push_back(ShapeRecord::styles(std::nullopt, 1, std::nullopt));
    for (int i = 0; i < 8; ++i) s.records.push_back(ShapeRecord::curved(60, -20, 60, 20));
    if (id % 4 == 0) {
        // This record selects no style itself. It only carries the new style table and the move to
        // the origin.
        ShapeRecord group = ShapeRecord::styles(std::nullopt, std::nullopt, std::nullopt);
        group.newStyles = true;
        group.moveTo = std::make_pair(0, 0);
        group.newFills = {FillStyle::solid(Rgba{9, 9, 9, 200})};
        s.records.push_back(group);
        // Index 1 now means the grey fill of the new table, no longer the first fill of the shape.
        s.records.push_back(ShapeRecord::styles(1, std::nullopt, std::nullopt));
        for (int i = 0; i < 4; ++i) s.records.push_back(ShapeRecord::straight(i % 2 ? 0 : 100, i % 2 ? 100 : 0));
    }
    return s;
}

// Characters are defined before anything places them: all shapes come first, and a sprite that
// nests another takes the one defined just before it.
std::string benchMovie() {
    Movie m;
    for (int id = 1; id <= kShapes; ++id) m.tags.defineShape(3, benchShape(id));
    std::vector<std::pair<int, std::string>> exports;
    for (int s = 0; s < kSprites; ++s) {
        const int id = kShapes + 1 + s;
        TagStream t;
        for (int frame = 0; frame < 10; ++frame) {
            for (int depth = 1; depth <= 10; ++depth) {
                Place p;
                p.depth = depth;
                // Frame 0 fills all ten depths; later frames place a character only at the depth
                // equal to the frame number. The shape id wraps: sprite 99, depth 10, frame 0
                // gives 1 + 1000 % 1000 = 1.
                if (frame == 0 || depth == frame) {
                    // Every tenth sprite also places the sprite before it: nesting two deep.
                    p.characterId = (s % 10 == 1 && depth == 1) ? id - 1 : 1 + (s * 10 + depth + frame) % kShapes;
                    p.name = "part" + std::to_string(depth);
                } else {
                    // With no character id, the tag changes what already stands at that depth.
                    p.move = true;
                }
                Matrix2D matrix = Matrix2D::translate(depth * 100 + frame * 7, frame * 13);
                matrix.rotateSkew0 = 0.1 * frame;
                matrix.rotateSkew1 = -0.1 * frame;
                p.matrix = matrix;
                if (depth % 3 == 0) {
                    ColorTransform c;
                    c.hasMult = true;
                    c.mult[3] = 128 + frame;
                    p.colorTransform = c;
                }
                t.placeObject2(p);
            }
            if (frame % 3 == 2) t.removeObject2(10);
            t.showFrame();
        }
        t.end();
        // The frame count of 10 must match the frame loop above.
        m.tags.defineSprite(id, 10, t);
        exports.emplace_back(id, "bench/sprite" + std::to_string(s));
    }
    m.tags.exportAssets(exports);
    m.tags.showFrame();
    m.tags.end();
    return m.bytes();
}

void parse(const std::string& bytes) {
    StrongPtr<Swf> swf(new Swf);
    swf->loadFromMemory("/bench.swf", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(swf->characters.size());
    // Freeing the movie is part of the timed work. The registries are reset so that the next pass
    // can load the same name afresh.
    swf = nullptr;
    resetSwfRegistriesForTests();
}

void SwfParse(benchmark::State& state) {
    const std::string bytes = benchMovie();
    const double megabytes = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        parse(bytes);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));

    // The heap is measured in one extra parse outside the timed loop. The peak restarts at the
    // current live size, so building the movie does not count, and as it can only rise from there,
    // the difference below cannot go negative.
    const size_t before = g_liveBytes.load();
    g_peakBytes = before;
    parse(bytes);
    state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
    // For example, 10 iterations over 2 MiB in 0.5 s give 500 / 20 = 25 ms per MiB.
    state.counters["ms_per_MiB"] = seconds * 1000.0 / (static_cast<double>(state.iterations()) * megabytes);
    state.counters["peak_heap_KiB"] = static_cast<double>(g_peakBytes.load() - before) / 1024.0;
}
BENCHMARK(SwfParse)->Unit(benchmark::kMillisecond);

}  // namespace
