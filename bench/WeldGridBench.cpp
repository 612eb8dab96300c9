// Speed of weld merging and splitting on a ship-sized group: a 20 x 10 grid of
// mergeable pieces, each welded to its right and lower neighbour (370 welds),
// merged onto one body; then 20 welds, chosen by the game's random generator,
// are killed one after the other. Each kill floods the merge links of all 200
// pieces to find what came apart and is followed by the world step that
// rebuilds the bodies it changed: "split" below is that pair.

#include "BenchData.h"
#include "core/Random.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "physics/CoBody.h"
#include "physics/CoWeldJoint.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kColumns = 20;
const int kRows = 10;
const int kKills = 20;
const float kDt = 1.0f / 60.0f;

struct Grid {
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    std::vector<StrongPtr<GameObject>> pieces;
    std::vector<StrongPtr<GameObject>> welds;

    Grid() { dir->m_env = env.get(); }
    ~Grid() {
        for (auto& w : welds) w->kill();
        for (auto& p : pieces) p->kill();
    }

    StrongPtr<GameObject> object(const Vec2& position) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = dir.get();
        auto* placement = new CoPlacement;
        o->setComponent(CoPlacement::typeName(), placement);
        placement->setTransform(Mat3::translation(position));
        return o;
    }

    void addPieces(const StrongPtr<Shape>& square) {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                StrongPtr<GameObject> o = object(Vec2(20.0f * float(c), 20.0f * float(r)));
                auto* source = new CoShapeSource;
                source->setShape(square);
                o->setComponent(CoShapeSource::typeName(), source);
                auto* body = new CoBody;
                body->m_mergeable = true;
                body->m_gravityEffected = false;
                o->setComponent(CoBody::typeName(), body);
                o->start();
                pieces.push_back(o);
            }
        }
    }

    void weld(GameObject* a, GameObject* b) {
        StrongPtr<GameObject> o = object(
            (a->co<CoPlacement>()->getTransform().getPosition() + b->co<CoPlacement>()->getTransform().getPosition()) *
            0.5f);
        auto* w = new CoWeldJoint;
        w->setBody0(a);
        w->setBody1(b);
        o->setComponent(CoWeldJoint::typeName(), w);
        o->start();
        welds.push_back(o);
    }

    void addWelds() {
        forGridNeighbours(kColumns, kRows, [this](size_t a, size_t b) { weld(pieces[a].get(), pieces[b].get()); });
    }
};

StrongPtr<Shape> square() {
    StrongPtr<ShapeConvexPoly> s(new ShapeConvexPoly);
    s->setVertices({{-10.0f, -10.0f}, {10.0f, -10.0f}, {10.0f, 10.0f}, {-10.0f, 10.0f}});
    s->rebuild();
    return StrongPtr<Shape>(s.get());
}

// Welding the 200 pieces together and the step that rebuilds the one body.
void BM_WeldGridMerge(benchmark::State& state) {
    const StrongPtr<Shape> shape = square();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Grid grid;
            grid.addPieces(shape);
            state.ResumeTiming();
            grid.addWelds();
            WoPhysical::of(*grid.env)->step(kDt);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WeldGridMerge)->Unit(benchmark::kMillisecond);

// Killing 20 welds of the merged grid, each followed by its rebuild step.
void BM_WeldGridSplit(benchmark::State& state) {
    const StrongPtr<Shape> shape = square();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Grid grid;
            grid.addPieces(shape);
            grid.addWelds();
            WoPhysical::of(*grid.env)->step(kDt);
            std::vector<GameObject*> alive;
            for (auto& w : grid.welds) alive.push_back(w.get());
            std::vector<GameObject*> victims;
            for (int i = 0; i < kKills; ++i) {
                size_t pick = size_t(gameRand()) % alive.size();  // the game's own generator
                victims.push_back(alive[pick]);
                alive.erase(alive.begin() + long(pick));
            }
            state.ResumeTiming();
            for (GameObject* w : victims) {
                w->kill();
                WoPhysical::of(*grid.env)->step(kDt);
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["perSplit"] = benchmark::Counter(double(state.iterations()) * kKills,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WeldGridSplit)->Unit(benchmark::kMillisecond);

}  // namespace
