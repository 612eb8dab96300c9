// The main of every benchmark over the engine: components and world kinds are
// registered and the services table installed first, as at start-up. The
// table is the tests' one, so a benchmark measures only what it sets up.
#include "app/ComponentRegistration.h"
#include "app/GameServices.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    registerAllComponents();
    installServices(gameServicesForTests());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
