// Speed of the shape layer's heavier paths: decomposing a polygon with holes
// (run whenever a shape is read or cloned) and the builder's overlap clipping
// over a ship's worth of pieces (run on every builder move).

#include "shape/BuilderOverlaps.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapePoly.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

VertexList wavyRing(int n, float radius, Vec2 center, bool clockwise) {
    VertexList out;
    for (int i = 0; i < n; ++i) {
        const float a = (clockwise ? -1.0f : 1.0f) * 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        // A wavy outline, so the pieces are not all alike.
        const float r = radius * (1.0f + 0.08f * std::sin(5.0f * a));
        out.push_back(center + Vec2(std::cos(a), std::sin(a)) * r);
    }
    return out;
}

void decompose64VertexPolygonWith4Holes(benchmark::State& state) {
    StrongPtr<ShapePoly> poly(new ShapePoly);
    poly->setRings({wavyRing(64, 500, {0, 0}, false), wavyRing(8, 80, {-200, -200}, true),
                    wavyRing(8, 80, {200, -200}, true), wavyRing(8, 80, {200, 200}, true),
                    wavyRing(8, 80, {-200, 200}, true)});
    for (auto _ : state) {
        poly->rebuild();
        benchmark::DoNotOptimize(poly->pieces().data());
    }
    state.counters["pieces"] = static_cast<double>(poly->pieces().size());
}
BENCHMARK(decompose64VertexPolygonWith4Holes)->Unit(benchmark::kMicrosecond);

/// 100 L-shaped pieces on a 10 x 10 grid, each overlapping its right and
/// lower neighbours by 10 pixels: every piece is turned into rings, clipped
/// against those two neighbours and against a build zone that the last row
/// and column stick out of. This is the overlap test's work without the
/// physics world's query for candidates.
void builderOverlapsOver100Pieces(benchmark::State& state) {
    StrongPtr<ShapePoly> shape(new ShapePoly);
    shape->setRings({{{0, 0}, {110, 0}, {110, 50}, {50, 50}, {50, 110}, {0, 110}}});
    shape->rebuild();
    std::vector<Mat3> placements;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            placements.push_back(Mat3::translation({100.0f * static_cast<float>(x), 100.0f * static_cast<float>(y)}));
    const ShapeBox zone{-50, -50, 950, 950};
    for (auto _ : state) {
        std::vector<StrongPtr<OverlapRings>> rings;
        for (const Mat3& m : placements) {
            RingShapeVisitor visitor(nullptr, m, false);
            shape->accept(visitor);
            rings.push_back(visitor.result());
        }
        size_t regions = 0;
        for (size_t i = 0; i < rings.size(); ++i) {
            if (i % 10 < 9) regions += overlapRegion(*rings[i], *rings[i + 1])->shapes().size();
            if (i < 90) regions += overlapRegion(*rings[i], *rings[i + 10])->shapes().size();
            if (auto excess = zoneExcessRegion(*rings[i], shape->bounds(placements[i]), zone))
                regions += excess->shapes().size();
        }
        benchmark::DoNotOptimize(regions);
    }
}
BENCHMARK(builderOverlapsOver100Pieces)->Unit(benchmark::kMicrosecond);

}  // namespace
