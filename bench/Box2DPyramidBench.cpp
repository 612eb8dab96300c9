// One Box2D scene stepped 300 times: a 40-row pyramid of boxes on a static floor.
// Built twice (see CMakeLists.txt): against our patched engine and against
// Debian's stock library.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

namespace {

const int kRows = 40;
const int kSteps = 300;

void buildPyramid(b2World& world) {
    b2BodyDef floorDef;
    b2Body* floor = world.CreateBody(&floorDef);
    b2EdgeShape ground;
    ground.SetTwoSided(b2Vec2(-40.0f, 0.0f), b2Vec2(40.0f, 0.0f));
    floor->CreateFixture(&ground, 0.0f);

    const float half = 0.5f;
    b2PolygonShape box;
    box.SetAsBox(half, half);
    b2Vec2 rowStart(-7.0f, 0.75f);
    const b2Vec2 deltaX(0.5625f, 1.25f);
    const b2Vec2 deltaY(1.125f, 0.0f);
    for (int i = 0; i < kRows; ++i) {
        b2Vec2 pos = rowStart;
        for (int j = i; j < kRows; ++j) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = pos;
            world.CreateBody(&bd)->CreateFixture(&box, 5.0f);
            pos += deltaY;
        }
        rowStart += deltaX;
    }
}

void BM_PyramidSteps(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        b2World world(b2Vec2(0.0f, -10.0f));
        // The same configuration on both engines: the game's (no continuous
        // collision, every category solid).
        world.SetContinuousPhysics(false);
#ifdef TARNWING_PATCHED_BOX2D
        world.SetPhysicalBits(0xFFFFFFFFu);
#endif
        buildPyramid(world);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) world.Step(1.0f / 60.0f, 8, 3);
        benchmark::DoNotOptimize(world.GetBodyList()->GetPosition());
    }
}
BENCHMARK(BM_PyramidSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
