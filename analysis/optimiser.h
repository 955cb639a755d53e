#pragma once
// Damped least squares (Levenberg–Marquardt) on a design: chosen entered
// values vary, within bounds and ties, to bring operands of the residual
// table and the field points' spot sizes, RMS wavefronts and Strehl ratios
// to their targets. Every change goes through design/design_changes.h; the
// design that comes back always traces.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/wavefront.h"
#include "design/optical_design.h"
#include "trace/ray_trace.h"

// One entered value of a design: a surface's radius, conic constant or tilt,
// or the separation after it. The focal surface's distance from the last
// mirror ("focus") is separation surfaceCount - 1, its tilt that of surface
// surfaceCount.
struct DesignVariable {
    DesignValue value = DesignValue::Radius;
    int surface = 1;
    friend bool operator==(const DesignVariable&, const DesignVariable&) = default;
};

double variableValue(const OpticalDesign& design, DesignVariable variable);

// What may vary: a free variable with optional bounds (entered form), or one
// tied to a free master as factor x the master's value.
struct OptimiserVariable {
    DesignVariable variable;
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    std::optional<DesignVariable> master{};
    double factor = 1;
};

// What an operand measures.
enum class OperandKind {
    Residual,   // a value of the residual table of the field centre or the image (RESIDUAL_VALUES)
    FieldEdge,  // a value of one field edge (FIELD_EDGE_SIDES x FIELD_EDGE_VALUES)
    SpotRms,    // the RMS spot radius of one field point, about its centroid
    // The RMS wavefront of one field point in waves, piston and tilt removed
    // (the report's rms_waves), at optimiserWavefrontSampling().
    WavefrontRms,
    // The Strehl ratio of one field point by Maréchal, exp(-(2πσ)²) of that
    // RMS σ: the PSF's peak needs a Fourier transform per field point, too
    // slow for every evaluation of the merit, and the two agree within 2 %
    // where the Strehl ratio is above 0.6.
    Strehl,
};

struct Operand {
    OperandKind kind = OperandKind::Residual;
    size_t index = 0;  // RESIDUAL_VALUES or FIELD_EDGE_VALUES
    size_t side = 0;   // FIELD_EDGE_SIDES
    FieldPoint field = FieldPoint::Centre;
    double target = 0;
    double weight = 1;
};

// The operand of a printed label: a residual table label ("Coma'T", "F/ratio",
// "B.F.L."), a field edge's label after its side ("-field.AST'"), or a field
// point's spot size ("RMS.centre", "RMS.-x", "RMS.+x", "RMS.-y", "RMS.+y",
// the field points as the report names them), RMS wavefront ("WFE.centre",
// "WFE.-x", ...) or Strehl ratio ("Strehl.centre", ...). Target 0, weight 1.
std::optional<Operand> operandNamed(std::string_view name);
std::string operandName(const Operand& operand);
// Every name operandNamed takes, in the order of the residual table.
std::vector<std::string> operandNames();

// The operand's value in the design; nothing when the design does not trace
// as far as the operand, or the value is not finite.
std::optional<double> operandValue(const OpticalDesign& design, const Operand& operand);

// The wavefront the optimiser reads: 32 × 32 area-exact cells across the
// pupil (about 800 rays a field point) at the program's wavelength, without
// the image figures. Its RMS agrees with the report's 128 × 128 figure within
// 1 % on the examples.
constexpr int OPTIMISER_PUPIL_CELLS = 32;
WavefrontSampling optimiserWavefrontSampling();

// The merit used when no operand is given: the RMS wavefront over the field
// points (the centre alone without a field angle), each weighted so that the
// merit is the root mean square of their RMS wavefronts, in waves.
std::vector<Operand> defaultMerit(const OpticalDesign& design);
// The RMS spot radius over the same field points, weighted alike.
std::vector<Operand> spotMerit(const OpticalDesign& design);

// The clearance that the optimiser holds: incomingBeamClearance
// (workshop_figures.h) over the design's field points, with rims of
// OPTIMISER_RIM_POINTS points, coarse enough for every evaluation of the merit.
constexpr int OPTIMISER_RIM_POINTS = 36;
std::optional<double> optimiserClearance(const OpticalDesign& design);

struct OptimiserProblem {
    std::vector<OptimiserVariable> variables;
    std::vector<Operand> operands{};  // empty: defaultMerit
    // Held as a constraint: the clearance of the incoming beam stays at least this.
    std::optional<double> minimumClearance{};
    int maxIterations = 100;
    // Global mode: starts beyond the first (the design itself) draw every
    // variable with both bounds uniformly within them, seeded by their number.
    int starts = 1;
    uint64_t seed = 1;
};

// What is wrong with a problem for the design (a variable outside the design,
// a tie to a variable that is not free, a start outside its bounds), empty
// when nothing is.
std::string problemViolation(const OpticalDesign& design, const OptimiserProblem& problem);

// Reported after each iteration of a start, one call at a time.
struct OptimiserProgress {
    int start = 0;
    int iteration = 0;
    double merit = 0;  // the start's merit after the iteration
};

struct OptimiserRun {
    std::function<void(const OptimiserProgress&)> progress{};
    // Set from elsewhere (a signal, a key): every start stops and the best design found so far is kept.
    const std::atomic<bool>* stop = nullptr;
    // Starts run side by side on all cores; 1 runs them one after the other.
    bool parallel = true;
};

struct OptimiserResult {
    OpticalDesign design;             // the best design found; it traces
    std::vector<double> valuesBefore;  // per variable of the problem
    std::vector<double> valuesAfter;
    std::vector<Operand> operands;     // the operands of the merit (defaultMerit when none were given)
    std::vector<double> operandsBefore;
    std::vector<double> operandsAfter;
    std::optional<double> clearanceBefore;
    std::optional<double> clearanceAfter;
    double meritBefore = 0;
    double meritAfter = 0;
    std::vector<double> iterationMerits;  // the kept start's merit after each iteration
    int bestStart = 0;
    int evaluations = 0;  // over all starts
    bool stopped = false;
};

// The merit of the design: the root of the sum of the squared weighted
// differences from the targets (a spot size with target 0 as its rays'
// distances from their centroid, an RMS wavefront with target 0 as its pupil
// cells' wavefront errors, each by the root of its share of the pupil's
// area), with the clearance's shortfall as a heavy term. Nothing when the
// design does not trace, or a ray of a field point that a wavefront operand
// reads misses a surface.
std::optional<double> designMerit(const OpticalDesign& design, const OptimiserProblem& problem);

// Runs the problem, which problemViolation accepts. Nothing when the starting
// design does not trace. Results do not depend on the number of threads.
std::optional<OptimiserResult> optimiseDesign(const OpticalDesign& design, const OptimiserProblem& problem,
                                              const OptimiserRun& run = {});
