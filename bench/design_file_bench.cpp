// The free number format and the design file of the largest design: writing
// 18 surfaces (132 numbers at 16 digits) and reading them back.
#include <benchmark/benchmark.h>

#include "design/design_file.h"
#include "design/free_number_format.h"
#include "tests/support/design_builder.h"

#include <vector>

namespace {

// Fills every surface the program allows. Values such as 24/7 have no finite decimal form, so
// writing them uses all the digits.
OpticalDesign largestDesign() {
    std::vector<SurfaceValues> surfaces;
    for (int i = 1; i <= MAX_SURFACES; ++i) surfaces.push_back({48.1 * i, 0.35, 1.0 / 3 * i, 24.0 / 7});
    OpticalDesign design;
    buildDesign(design, surfaces, 6.1, 0.5);
    return design;
}

// Times one number alone, as a measure for the file benchmarks below.
void BM_FormatFreeNumber16(benchmark::State& state) {
    double value = 1.0 / 3;
    for (auto _ : state) benchmark::DoNotOptimize(formatFreeNumber(value, 16));
}
BENCHMARK(BM_FormatFreeNumber16);

// The design is built before the timed loop, so only the writing counts.
void BM_WriteLargestDesignFile(benchmark::State& state) {
    const OpticalDesign design = largestDesign();
    for (auto _ : state) benchmark::DoNotOptimize(designFileText(design));
}
BENCHMARK(BM_WriteLargestDesignFile);

// The text is made once outside the loop, so the time covers parsing and not writing.
void BM_ParseLargestDesignFile(benchmark::State& state) {
    const OpticalDesign design = largestDesign();
    const std::string text = designFileText(design);
    for (auto _ : state) benchmark::DoNotOptimize(parseDesignFile(text, design));
}
BENCHMARK(BM_ParseLargestDesignFile);

}  // namespace
