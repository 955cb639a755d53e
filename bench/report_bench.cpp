// The whole design report of a tilted three-mirror system with a field: the
// residual table, five field points of the dense pupil grid with the rim rays
// of the footprints, the Airy radius and the JSON text. Items are the
// ray-surface intersections of the spot rays, comparable with TraceRay's.
// The million-ray report runs on one and on eight threads.
#include <benchmark/benchmark.h>

#include "analysis/design_report.h"
#include "analysis/spot_analysis.h"
#include "analysis/workshop_figures.h"
#include "app/report_json.h"
#include "tests/support/design_builder.h"

namespace {

// A tilted paraboloid folded twice by 45° flats onto a slightly tilted focal plane.
OpticalDesign tiltedThreeMirror() {
    OpticalDesign design;
    buildDesign(design, {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    return design;
}

void reportTiltedThreeMirror(benchmark::State& bench, const SpotAnalysisOptions& options) {
    const OpticalDesign design = tiltedThreeMirror();
    WavefrontSampling wavefront;
    wavefront.threads = options.threads;
    size_t rays = 0;
    for (auto _ : bench) {
        const DesignReport report = computeDesignReport(design, "tilted3", {}, options, wavefront);
        std::string text = reportJson(report).dump(2);
        benchmark::DoNotOptimize(text.data());
        rays = 0;
        for (const FieldSpot& spot : report.spots->spots)
            rays += static_cast<size_t>(spot.statistics.rays) + pupilRim().size();
    }
    bench.counters["spot_rays"] = static_cast<double>(rays);
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(rays) * design.surfaceCount);
}

}  // namespace

// The report as the command makes it, on every core.
static void BM_ReportTiltedThreeMirror(benchmark::State& bench) { reportTiltedThreeMirror(bench, {}); }
BENCHMARK(BM_ReportTiltedThreeMirror)->Name("Report/tilted_three_mirror")->Unit(benchmark::kMillisecond);

// A million rays per field point (565 grid steps), on the given number of threads.
static void BM_ReportTiltedThreeMirrorMillion(benchmark::State& bench) {
    reportTiltedThreeMirror(bench, {.gridSteps = 565, .threads = static_cast<int>(bench.range(0))});
}
BENCHMARK(BM_ReportTiltedThreeMirrorMillion)
    ->Name("Report/tilted_three_mirror_1e6")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The million-ray spot analysis alone: the part of the report that grows with the rays.
static void BM_SpotAnalysisTiltedThreeMirrorMillion(benchmark::State& bench) {
    const OpticalDesign design = tiltedThreeMirror();
    const SpotAnalysisOptions options{.gridSteps = 565, .threads = static_cast<int>(bench.range(0))};
    size_t rays = 0;
    for (auto _ : bench) {
        const std::optional<SpotAnalysis> analysis = analyseSpots(design, options);
        benchmark::DoNotOptimize(analysis->spots.data());
        rays = 0;
        for (const FieldSpot& spot : analysis->spots)
            rays += static_cast<size_t>(spot.statistics.rays) + pupilRim().size();
    }
    bench.counters["spot_rays"] = static_cast<double>(rays);
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(rays) * design.surfaceCount);
}
BENCHMARK(BM_SpotAnalysisTiltedThreeMirrorMillion)
    ->Name("SpotAnalysis/tilted_three_mirror_1e6")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The workshop figures alone: the mirrors' sizes, the illumination and the lit fields' bisection.
static void BM_WorkshopFiguresTiltedThreeMirror(benchmark::State& bench) {
    const OpticalDesign design = tiltedThreeMirror();
    for (auto _ : bench) {
        const std::optional<WorkshopFigures> figures =
            computeWorkshopFigures(design, {}, static_cast<int>(bench.range(0)));
        benchmark::DoNotOptimize(figures->mirrors.data());
    }
}
BENCHMARK(BM_WorkshopFiguresTiltedThreeMirror)
    ->Name("WorkshopFigures/tilted_three_mirror")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
