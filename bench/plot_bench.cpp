// The whole Plot command for a tilted system with a field: the frame, four
// passes of 1 + 116, 1 + 116, 1 + 116 and 1 + 216 rays, and the capture. The
// layout of the same system: its nine rays, the sections and their pixels.
#include <benchmark/benchmark.h>

#include "app/shell.h"
#include "analysis/layout_geometry.h"
#include "plot/layout_svg.h"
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

// The state after start-up in the mode, with the Newtonian in memory.
void setUpPlotState(ProgramState& state, Platform& platform, int16_t mode) {
    state.platform = &platform;
    state.screenMode = mode;
    state.menuSelection = menu_item::PLOT;
    state.profile = displayProfileFor(mode);
    state.plot.currentScaleX = state.profile.plotScaleX;
    state.plotCapture = blankPlotCapture();
    buildTiltedNewtonian(state.design);
}

void plotCommand(benchmark::State& bench, DisplayAdapter adapter, int16_t mode) {
    NoKeysPlatform platform;
    ProgramState state(adapter);
    setUpPlotState(state, platform, mode);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(plotSpotDiagram(state, PlotVariant::Normal));
        benchmark::ClobberMemory();
    }
    bench.counters["rays/s"] = benchmark::Counter(RAYS_PER_COMMAND, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlotCommandEga(benchmark::State& bench) { plotCommand(bench, DisplayAdapter::EgaMono, 10); }
void BM_PlotCommandEgaColour(benchmark::State& bench) { plotCommand(bench, DisplayAdapter::Ega, 9); }
void BM_PlotCommandHerculesWithCapture(benchmark::State& bench) { plotCommand(bench, DisplayAdapter::Hercules, 3); }

BENCHMARK(BM_PlotCommandEga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotCommandEgaColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotCommandHerculesWithCapture)->Unit(benchmark::kMicrosecond);

// Alt+L: the geometry, the frame and the pixels of the sections and rays.
void layoutCommand(benchmark::State& bench, DisplayAdapter adapter, int16_t mode) {
    NoKeysPlatform platform;
    ProgramState state(adapter);
    setUpPlotState(state, platform, mode);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(runLayoutCommand(state));
        benchmark::ClobberMemory();
    }
}

void BM_LayoutCommandEga(benchmark::State& bench) { layoutCommand(bench, DisplayAdapter::Ega, 9); }
void BM_LayoutCommandCga(benchmark::State& bench) { layoutCommand(bench, DisplayAdapter::Cga, 2); }

// The same view written as SVG text.
void BM_LayoutSvg(benchmark::State& bench) {
    OpticalDesign design;
    buildTiltedNewtonian(design);
    for (auto _ : bench) benchmark::DoNotOptimize(layoutSvg(design, computeLayoutGeometry(design)));
}

BENCHMARK(BM_LayoutCommandEga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutCommandCga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutSvg)->Unit(benchmark::kMicrosecond);

}  // namespace
