// The main of the benchmarks without their own: the program's bootstrap
// first, as every main does, then the benchmarks.
#include <benchmark/benchmark.h>

#include "platform/Bootstrap.h"

int main(int argc, char** argv) {
    BootstrapProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
