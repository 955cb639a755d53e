// The wavefront of a three-mirror design at its five field points: 128×128
// pupil cells, a 256×256 PSF, the MTF and the encircled energy, on one core.
// The goal is under 50 ms.
#include <benchmark/benchmark.h>

#include "analysis/wavefront.h"
#include "tests/support/design_builder.h"

static void BM_WavefrontThreeMirror(benchmark::State& bench) {
    OpticalDesign design;
    // A tilted paraboloid folded twice by 45° flats onto a slightly tilted focal plane.
    buildDesign(design, {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    const WavefrontSampling sampling;
    for (auto _ : bench) {
        const auto analysis = analyseWavefront(design, sampling);
        benchmark::DoNotOptimize(analysis->fields.data());
    }
}
BENCHMARK(BM_WavefrontThreeMirror)->Name("Wavefront/three_mirror_five_fields")->Unit(benchmark::kMillisecond);
