// The main of every benchmark over the engine: components and world kinds are
// registered first, as at start-up.
#include "app/ComponentRegistration.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    registerAllComponents();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
