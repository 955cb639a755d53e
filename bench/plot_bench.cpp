// The whole Plot command for a tilted system with a field: the frame, four
// passes of 1 + 116, 1 + 116, 1 + 116 and 1 + 216 rays, and the capture.
#include <benchmark/benchmark.h>

#include "app/shell.h"
#include "tests/support/design_builder.h"

namespace {

class NoKeysPlatform : public Platform {
public:
    std::optional<Key> pollKey() override { return std::nullopt; }
    Key waitKey() override { throw SessionEnded{0}; }
    void beep() override {}
};

constexpr double RAYS_PER_COMMAND = (1 + 116) * 3 + (1 + 216);

// A Newtonian: an f/8 paraboloid, a 45-degree flat and a focal plane.
void buildTiltedNewtonian(OpticalDesign& design) {
    buildDesign(design, {{96, 1, 0, 40}, {0, 0, 45, 8}, {0, 0, 0, 0}}, 6, 0.25);
}

void plotCommand(benchmark::State& bench, DisplayAdapter adapter, int16_t mode) {
    NoKeysPlatform platform;
    ProgramState state(adapter);
    state.platform = &platform;
    state.screenMode = mode;
    state.menuSelection = menu_item::PLOT;
    state.profile = displayProfileFor(mode);
    state.plot.currentScaleX = state.profile.plotScaleX;
    state.plotCapture[0] = 634;
    state.plotCapture[1] = 328;
    buildTiltedNewtonian(state.design);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(plotSpotDiagram(state, PlotVariant::Normal));
        benchmark::ClobberMemory();
    }
    bench.counters["rays/s"] = benchmark::Counter(RAYS_PER_COMMAND, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlotCommandEga(benchmark::State& bench) { plotCommand(bench, DisplayAdapter::EgaMono, 10); }
void BM_PlotCommandHerculesWithCapture(benchmark::State& bench) { plotCommand(bench, DisplayAdapter::Hercules, 3); }

BENCHMARK(BM_PlotCommandEga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotCommandHerculesWithCapture)->Unit(benchmark::kMicrosecond);

}  // namespace
