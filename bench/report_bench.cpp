// The whole design report of a tilted three-mirror system with a field: the
// residual table, five field points of the dense pupil grid with the rim rays
// of the footprints, the Airy radius and the JSON text. Items are the
// ray-surface intersections of the spot rays, comparable with TraceRay's.
#include <benchmark/benchmark.h>

#include "analysis/design_report.h"
#include "app/report_json.h"
#include "tests/support/design_builder.h"

static void BM_ReportTiltedThreeMirror(benchmark::State& bench) {
    OpticalDesign design;
    // A tilted paraboloid folded twice by 45° flats onto a slightly tilted focal plane.
    buildDesign(design, {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    size_t rays = 0;
    for (auto _ : bench) {
        const DesignReport report = computeDesignReport(design, "tilted3");
        std::string text = reportJson(report).dump(2);
        benchmark::DoNotOptimize(text.data());
        rays = 0;
        for (const FieldSpot& spot : report.spots->spots)
            rays += static_cast<size_t>(spot.statistics.rays) + pupilRim().size();
    }
    bench.counters["spot_rays"] = static_cast<double>(rays);
    bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(rays) * design.surfaceCount);
}
BENCHMARK(BM_ReportTiltedThreeMirror)->Name("Report/tilted_three_mirror")->Unit(benchmark::kMillisecond);
