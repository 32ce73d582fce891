// The main of the engine's and the game's benchmarks: the resources' SDL backend installed
// first, as the game's programs install it, so that pictures and labels cost what they cost
// there.

#include <benchmark/benchmark.h>

#include "engine/sdl_resources.h"

int main(int argc, char** argv) {
    engine::installSdlResources();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
