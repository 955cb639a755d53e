// The optimiser: the classical Cassegrain made aplanatic (both conics, edge
// coma and spherical aberration) and on the default merit (the RMS wavefront
// over the field), six variables of a tilted three-mirror system on the
// default merit and on the field points' RMS spot radii, and the global
// mode's starts on one thread against all cores. The goals on one core:
// under 100 ms for the Cassegrain, under 1 s for the six variables.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "analysis/optimiser.h"
#include "tests/support/design_builder.h"

namespace {

Operand target(std::string_view name, double value) {
    Operand operand = operandNamed(name).value();
    operand.target = value;
    return operand;
}

OptimiserVariable vary(DesignValue value, int surface, std::optional<double> minimum = {},
                       std::optional<double> maximum = {}) {
    return {.variable = {value, surface}, .minimum = minimum, .maximum = maximum};
}

// Times the optimisation on one thread, the wavefront's field points one
// after the other too, and counts the merit evaluations of one run.
void optimiseOnOneThread(benchmark::State& bench, const OpticalDesign& design, const OptimiserProblem& problem) {
    const tbb::global_control oneThread(tbb::global_control::max_allowed_parallelism, 1);
    int evaluations = 0;
    for (auto _ : bench) {
        const auto result = optimiseDesign(design, problem, {.parallel = false});
        evaluations = result->evaluations;
        benchmark::DoNotOptimize(result->meritAfter);
    }
    bench.counters["evaluations"] = evaluations;
}

// The guide's classical Cassegrain, both conics free.
OpticalDesign classicalCassegrain() {
    OpticalDesign design;
    buildDesign(design, {{64, 1, 0, 22.5}, {-28.5, 4, 0, 28.5}, {0, 0, 0, 0}}, 8, 0.25);
    return design;
}

const std::vector<OptimiserVariable> BOTH_CONICS = {vary(DesignValue::ConicConstant, 1), vary(DesignValue::ConicConstant, 2)};

void BM_CassegrainToAplanat(benchmark::State& bench) {
    const OptimiserProblem problem{.variables = BOTH_CONICS, .operands = {target("-field.Coma'T", 0), target("LA'S", 0)}};
    optimiseOnOneThread(bench, classicalCassegrain(), problem);
}
BENCHMARK(BM_CassegrainToAplanat)->Name("Optimiser/cassegrain_to_aplanat")->Unit(benchmark::kMillisecond);

void BM_CassegrainDefaultMerit(benchmark::State& bench) {
    optimiseOnOneThread(bench, classicalCassegrain(), {.variables = BOTH_CONICS});
}
BENCHMARK(BM_CassegrainDefaultMerit)->Name("Optimiser/cassegrain_default_merit")->Unit(benchmark::kMillisecond);

// A tilted paraboloid folded twice by 45° flats onto a slightly tilted focal plane.
OpticalDesign tiltedThreeMirror() {
    OpticalDesign design;
    buildDesign(design, {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    return design;
}

OptimiserProblem sixVariables() {
    return {.variables = {vary(DesignValue::Tilt, 1, -3, 3), vary(DesignValue::Tilt, 2, 40, 50),
                          vary(DesignValue::Tilt, 3, -50, -40), vary(DesignValue::ConicConstant, 1, 0, 2),
                          vary(DesignValue::Tilt, 4, -5, 5), vary(DesignValue::Separation, 3, 10, 18)}};
}

void BM_TiltedThreeMirrorSixVariables(benchmark::State& bench) {
    const OpticalDesign design = tiltedThreeMirror();
    const OptimiserProblem problem = sixVariables();
    optimiseOnOneThread(bench, design, problem);
}
BENCHMARK(BM_TiltedThreeMirrorSixVariables)->Name("Optimiser/tilted_three_mirror_six_variables")->Unit(benchmark::kMillisecond);

void BM_TiltedThreeMirrorSixVariablesSpotMerit(benchmark::State& bench) {
    const OpticalDesign design = tiltedThreeMirror();
    OptimiserProblem problem = sixVariables();
    problem.operands = spotMerit(design);
    optimiseOnOneThread(bench, design, problem);
}
BENCHMARK(BM_TiltedThreeMirrorSixVariablesSpotMerit)
    ->Name("Optimiser/tilted_three_mirror_six_variables_spot_merit")
    ->Unit(benchmark::kMillisecond);

// 32 starts on the given number of threads (1: one after the other), on the
// spot merit: the speed-up is the threads', and on the default merit the
// serial run takes some 40 s.
void BM_GlobalStarts(benchmark::State& bench) {
    const OpticalDesign design = tiltedThreeMirror();
    OptimiserProblem problem = sixVariables();
    problem.operands = spotMerit(design);
    problem.starts = 32;
    problem.maxIterations = 20;
    const auto threads = static_cast<size_t>(bench.range(0));
    const tbb::global_control pool(tbb::global_control::max_allowed_parallelism, threads);
    for (auto _ : bench) {
        const auto result = optimiseDesign(design, problem, {.parallel = threads > 1});
        benchmark::DoNotOptimize(result->meritAfter);
    }
}
BENCHMARK(BM_GlobalStarts)->Name("Optimiser/global_32_starts")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
