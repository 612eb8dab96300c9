// Speed of the shape layer's heavier paths: decomposing a polygon with holes
// (run whenever a shape is read or cloned) and the builder's overlap clipping
// over a ship's worth of pieces (run on every builder move).

#include "builder/BuilderOverlaps.h"
#include "object/CoPlacement.h"
#include "object/ComponentDef.h"
#include "object/GameObject.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapePoly.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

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

/// Stands in for the physics query: each piece's overlap candidates are its
/// right and lower neighbours on the grid, and one build zone.
class GridWorld : public BuilderOverlapWorld {
public:
    void overlappingObjects(GameObject* k, std::vector<GameObject*>& out) override { out = m_neighbours[k]; }
    void buildZones(GameObject*, std::vector<GameObject*>& out) override { out = m_zones; }

    std::map<GameObject*, std::vector<GameObject*>> m_neighbours;
    std::vector<GameObject*> m_zones;
};

StrongPtr<GameObject> makePiece(const StrongPtr<Shape>& shape, const Mat3& m, const std::string& marker) {
    StrongPtr<GameObject> object(new GameObject);
    StrongPtr<CoPlacement> placement(new CoPlacement);
    placement->setTransform(m);
    object->setComponent(CoPlacement::typeName(), placement.get());
    StrongPtr<CoShapeSource> source(new CoShapeSource);
    source->setShape(shape);
    object->setComponent(CoShapeSource::typeName(), source.get());
    object->setComponent(marker, findDef(marker)->createComponent().get());
    object->start();
    return object;
}

/// 100 L-shaped non-overlap pieces on a 10 x 10 grid, each overlapping its
/// right and lower neighbours by 10 pixels, all moved at once against 100
/// standing copies and a build zone that the last row and column leave: the
/// overlap test's work without the physics world's query for candidates.
void builderOverlapsOver100Pieces(benchmark::State& state) {
    StrongPtr<ShapePoly> shape(new ShapePoly);
    shape->setRings({{{0, 0}, {110, 0}, {110, 50}, {50, 50}, {50, 110}, {0, 110}}});
    shape->rebuild();
    std::vector<StrongPtr<GameObject>> moved, standing;
    std::vector<GameObject*> movedIds;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const Mat3 m = Mat3::translation({100.0f * static_cast<float>(x), 100.0f * static_cast<float>(y)});
            moved.push_back(makePiece(shape, m, "builderNonoverlap"));
            standing.push_back(makePiece(shape, m, "builderNonoverlap"));
            movedIds.push_back(moved.back().get());
        }
    GridWorld world;
    for (size_t i = 0; i < moved.size(); ++i) {
        auto& list = world.m_neighbours[moved[i].get()];
        list.push_back(standing[i].get());
        if (i % 10 < 9) list.push_back(standing[i + 1].get());
        if (i < 90) list.push_back(standing[i + 10].get());
    }
    StrongPtr<ShapeConvexPoly> zoneShape(new ShapeConvexPoly);
    zoneShape->setVertices({{-50, -50}, {950, -50}, {950, 950}, {-50, 950}});
    zoneShape->rebuild();
    StrongPtr<GameObject> zone = makePiece(zoneShape, Mat3::identity(), "buildZone");
    world.m_zones.push_back(zone.get());

    size_t records = 0;
    for (auto _ : state) {
        std::vector<BuilderOverlap> out;
        computeBuilderOverlaps(movedIds, world, out);
        records = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(builderOverlapsOver100Pieces)->Unit(benchmark::kMicrosecond);

}  // namespace
