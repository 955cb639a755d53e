// The wavefront of a three-mirror design at its five field points: 128×128
// pupil cells, a 256×256 PSF, the MTF and the encircled energy, on one thread
// (the goal is under 50 ms) and with a thread for each field point.
#include <benchmark/benchmark.h>

#include "analysis/wavefront.h"
#include "tests/support/design_builder.h"

static void BM_WavefrontThreeMirror(benchmark::State& bench) {
    OpticalDesign design;
    // A tilted paraboloid folded twice by 45° flats onto a slightly tilted focal plane.
    buildDesign(design, {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    WavefrontSampling sampling;
    sampling.threads = static_cast<int>(bench.range(0));
    for (auto _ : bench) {
        const auto analysis = analyseWavefront(design, sampling);
        benchmark::DoNotOptimize(analysis->fields.data());
    }
}
BENCHMARK(BM_WavefrontThreeMirror)
    ->Name("Wavefront/three_mirror_five_fields/threads")
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
