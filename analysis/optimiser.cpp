/*
 * Searches for the values of a design's free variables that give the smallest weighted sum of
 * squares over a list of operands, with Eigen's Levenberg-Marquardt solver run from one or more
 * starts. ProblemSetup turns the solver's parameters into a design, MeritTerms turns that design
 * into terms, and MeritFunctor hands terms and Jacobian to the solver. The starts share one
 * ProblemSetup, which they only read, while each has its own functor, solver and result, so just
 * the progress callback needs a lock. A design that does not trace becomes a set of huge terms,
 * not an error, so the solver backs away from it. The search counts on the rules that
 * problemViolation checks, so that check belongs before it.
 */
#include "analysis/optimiser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <random>

#include <Eigen/Core>
#include <unsupported/Eigen/LevenbergMarquardt>
#ifndef __EMSCRIPTEN__
#include <tbb/parallel_for.h>
#endif

#include "analysis/pupil_samples.h"
#include "analysis/residual_table.h"
#include "analysis/spot_statistics.h"
#include "analysis/workshop_figures.h"
#include "design/design_changes.h"
#include "trace/trace_loop.h"

namespace {

// The field points' words, as the report names its five spots.
constexpr std::array<std::pair<FieldPoint, std::string_view>, 5> FIELD_WORDS = {{
    {FieldPoint::Centre, "centre"},
    {FieldPoint::MinusX, "-x"},
    {FieldPoint::PlusX, "+x"},
    {FieldPoint::Y, "-y"},
    {FieldPoint::MirroredY, "+y"},
}};

// The field point operands' names: the prefix, then the field point's word.
constexpr std::array<std::pair<OperandKind, std::string_view>, 3> FIELD_OPERAND_PREFIXES = {{
    {OperandKind::SpotRms, "RMS."},
    {OperandKind::WavefrontRms, "WFE."},
    {OperandKind::Strehl, "Strehl."},
}};

// The table of prefixes also serves as the list of kinds measured at one field point. A kind added
// there stops counting towards needsTable as well.
bool isFieldOperand(OperandKind kind) {
    return std::any_of(FIELD_OPERAND_PREFIXES.begin(), FIELD_OPERAND_PREFIXES.end(),
                       [kind](const auto& entry) { return entry.first == kind; });
}

bool readsWavefront(OperandKind kind) { return kind == OperandKind::WavefrontRms || kind == OperandKind::Strehl; }

// The whole 8-ring hexapolar grid of 216 points, in units of the pupil
// radius: the first-quadrant samples mirrored in x and y, each axis point once.
std::vector<PupilSample> hexapolarGrid() {
    std::vector<PupilSample> grid;
    for (const PupilSample& p : PUPIL_SAMPLES)
        for (const double sx : {1.0, -1.0})
            for (const double sy : {1.0, -1.0}) {
                // A point on an axis is its own mirror image, so the second sign is skipped for
                // it: (0, 0.5) gives two points, while (0.3, 0.4) gives four. Without this the
                // axis points would weigh double in the spot.
                if ((sx < 0 && p.x == 0) || (sy < 0 && p.y == 0)) continue;
                grid.push_back({sx * p.x, sy * p.y});
            }
    return grid;
}

const std::vector<PupilSample>& spotPupil() {
    // A local static is initialised once even when several threads arrive together, so parallel
    // starts can share the grid.
    static const std::vector<PupilSample> grid = hexapolarGrid();
    return grid;
}

// The landing points of the field point's rays on the focal surface, in its
// own frame; nothing when a ray misses a surface or lands at no finite point.
std::optional<std::vector<LandingPoint>> spotLandings(const OpticalDesign& launchReady, FieldPoint field) {
    std::vector<LandingPoint> landed;
    landed.reserve(spotPupil().size());
    const double h = launchReady.semiAperture;
    try {
        for (const PupilSample& p : spotPupil()) {
            Ray ray = launchRayAt(launchReady, field, p.x * h, p.y * h);
            traceRay(launchReady, ray, TraceMode::LastSurfaceFrame);
            // One bad ray discards the whole spot. Dropping just that ray would let the solver
            // shrink a spot by losing its outer rays, and would break the fixed two terms per grid
            // point that MeritTerms counts in advance.
            if (!std::isfinite(ray.x) || !std::isfinite(ray.y)) return std::nullopt;
            landed.push_back({ray.x, ray.y});
        }
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
    return landed;
}

bool needsTable(const std::vector<Operand>& operands) {
    return std::any_of(operands.begin(), operands.end(), [](const Operand& o) { return !isFieldOperand(o.kind); });
}

bool needsWavefront(const std::vector<Operand>& operands) {
    return std::any_of(operands.begin(), operands.end(), [](const Operand& o) { return readsWavefront(o.kind); });
}

// A spot size with target 0 enters the merit as its rays' distances from the
// centroid, which keeps the least-squares problem smooth where the spot is small.
bool asRays(const Operand& operand) { return operand.kind == OperandKind::SpotRms && operand.target == 0; }
// An RMS wavefront with target 0 enters it as its cells' wavefront errors, for the same reason.
bool asCells(const Operand& operand) { return operand.kind == OperandKind::WavefrontRms && operand.target == 0; }

// One term for each cell of the square grid, whether light reaches it or not, so the number of
// terms does not change as the design moves.
constexpr size_t PUPIL_FUNCTION_CELLS = static_cast<size_t>(OPTIMISER_PUPIL_CELLS) * OPTIMISER_PUPIL_CELLS;

// The wavefront of the design at the optimiser's sampling, or nothing.
std::optional<WavefrontAnalysis> optimiserWavefront(const OpticalDesign& design) {
    static const WavefrontSampling sampling = optimiserWavefrontSampling();
    return analyseWavefront(design, sampling);
}

// The field point's wavefront when every one of its rays passes; a field
// point that loses rays would lower its RMS by dropping them.
const FieldWavefront* tracedField(const WavefrontAnalysis& analysis, FieldPoint field) {
    // Null stands both for a field point that failed or lost rays and for one the analysis does
    // not contain. The pointer leads into the analysis, so it must not outlive it.
    for (const FieldWavefront& f : analysis.fields)
        if (f.field == field) return f.failure || f.lostFraction > 0 ? nullptr : &f;
    return nullptr;
}

std::optional<double> wavefrontValue(const WavefrontAnalysis& analysis, const Operand& operand) {
    const FieldWavefront* field = tracedField(analysis, operand.field);
    if (!field) return std::nullopt;
    const double value = operand.kind == OperandKind::Strehl ? field->strehlMarechal : field->rmsWaves;
    // A NaN or an infinity counts as no value, so the caller reports a failed design and does not
    // pass the number on to the solver.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The residual table of a design that traces through every step, or nothing.
std::optional<ResidualTable> completeTable(const OpticalDesign& design) {
    ResidualTable table = computeResidualTable(design);
    // A table with a failure is refused whole, even for an operand whose own step was reached.
    if (table.failure) return std::nullopt;
    return table;
}

// The lists hold pointers to members, so an operand is just an index: a residual is read straight
// from the table, a field edge value through two pointers, first to the edge for its side, then to
// the number in it.
std::optional<double> tableValue(const ResidualTable& table, const Operand& operand) {
    double value = 0;
    if (operand.kind == OperandKind::Residual) {
        const ResidualValue& v = RESIDUAL_VALUES[operand.index];
        if (!reachedStep(table, v.step)) return std::nullopt;
        value = table.*v.value;
    } else {
        const FieldEdgeSide& side = FIELD_EDGE_SIDES[operand.side];
        const FieldEdgeValue& v = FIELD_EDGE_VALUES[operand.index];
        // Values of the chief ray come from the side's coma step, the others from its foci step,
        // so the step to check depends on the value as well as on the side.
        if (!reachedStep(table, v.chiefRay ? side.comaStep : side.fociStep)) return std::nullopt;
        value = table.*side.edge.*v.value;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// How far a clearance shortfall weighs against the merit's other terms.
constexpr double CLEARANCE_WEIGHT = 1e3;
// The size of each term of a design that does not trace: far above any merit.
constexpr double FAILED_TERM = 1e10;

// The merit's terms of a design: one per operand, two per ray of a spot
// operand with target 0, one per pupil cell of an RMS wavefront with target
// 0, one for the clearance when it is held.
class MeritTerms {
public:
    // The count must agree exactly with what compute() writes, because compute() fills a bare
    // pointer without a bound. One spot operand with target 0 takes 2 x 216 = 432 terms; with a
    // held clearance it is 433.
    MeritTerms(const std::vector<Operand>& operands, std::optional<double> minimumClearance)
        : operands_(operands), minimumClearance_(minimumClearance) {
        for (const Operand& o : operands) count_ += asRays(o) ? 2 * spotPupil().size() : asCells(o) ? PUPIL_FUNCTION_CELLS : 1;
        if (minimumClearance) ++count_;
    }

    size_t count() const { return count_; }

    // Fills `terms`; false when the design does not trace.
    bool compute(const OpticalDesign& design, double* terms) const {
        // The table and the wavefront are each computed at most once per design, however many
        // operands read them, and not at all when none does. When false is returned, some terms
        // may already be written; termsAt overwrites them.
        std::optional<ResidualTable> table;
        if (needsTable(operands_)) {
            table = completeTable(design);
            if (!table) return false;
        }
        std::optional<WavefrontAnalysis> wavefront;
        if (needsWavefront(operands_)) {
            wavefront = optimiserWavefront(design);
            if (!wavefront) return false;
        }
        // The launch plane is placed even when no operand is a spot, so a design where that fails
        // counts as untraced whatever the operands are.
        const std::optional<OpticalDesign> placed = withLaunchPlanePlaced(design);
        if (!placed) return false;
        const OpticalDesign& launchReady = *placed;
        size_t k = 0;
        for (const Operand& o : operands_) {
            if (asCells(o)) {
                const FieldWavefront* field = tracedField(*wavefront, o.field);
                if (!field) return false;
                // The squares of these terms add up to (weight x rms)².
                const PupilFunction& pupil = field->pupil;
                // The amplitude acts as the cell's weight in the mean. With weight 1, amplitudes 1
                // and 3 and errors 0.2 and 0, the terms are sqrt(1/4) x 0.2 = 0.1 and 0, whose
                // norm 0.1 is the weighted RMS.
                double area = 0;
                for (const double a : pupil.amplitude) area += a;
                for (size_t c = 0; c < PUPIL_FUNCTION_CELLS; ++c)
                    terms[k++] = o.weight * std::sqrt(pupil.amplitude[c] / area) * pupil.opdWaves[c];
                continue;
            }
            if (readsWavefront(o.kind)) {
                const std::optional<double> value = wavefrontValue(*wavefront, o);
                if (!value) return false;
                // The difference keeps its sign, so the solver can tell from the Jacobian on which
                // side of the target the value lies.
                terms[k++] = o.weight * (*value - o.target);
                continue;
            }
            if (o.kind != OperandKind::SpotRms) {
                const std::optional<double> value = tableValue(*table, o);
                if (!value) return false;
                terms[k++] = o.weight * (*value - o.target);
                continue;
            }
            const auto landed = spotLandings(launchReady, o.field);
            if (!landed) return false;
            const SpotStatistics spot = spotStatistics(*landed, 0);
            if (!asRays(o)) {
                terms[k++] = o.weight * (spot.rms - o.target);
                continue;
            }
            // The squares of these terms add up to (weight x rms)².
            const double scale = o.weight / std::sqrt(static_cast<double>(landed->size()));
            for (const LandingPoint& p : *landed) {
                terms[k++] = scale * (p.x - spot.centroidX);
                terms[k++] = scale * (p.y - spot.centroidY);
            }
        }
        if (minimumClearance_) {
            // Only a shortfall costs anything: with a minimum of 5, a clearance of 4.9 adds a term
            // of about 100, while 5 or more adds 0. A design for which no clearance is found is
            // also charged 0. The term is written in each case, so the count still holds.
            const std::optional<double> clearance = optimiserClearance(design);
            terms[k++] = clearance ? CLEARANCE_WEIGHT * std::max(0.0, *minimumClearance_ - *clearance) : 0;
        }
        return true;
    }

private:
    // A reference, so the operand list must outlive this object; ProblemSetup owns both.
    const std::vector<Operand>& operands_;
    std::optional<double> minimumClearance_;
    size_t count_ = 0;
};

// A free variable as the solver sees it: an unbounded parameter u mapped
// into the bounds (the transformations of MINUIT: a sine between two bounds,
// a square root beyond one).
struct FreeParameter {
    size_t variable;  // index into the problem's variables
    DesignValue kind;
    std::optional<double> minimum;
    std::optional<double> maximum;

    // With bounds 2 and 6, u = 0 gives 4 and u = pi/2 gives 6. With only a minimum of 3, u = 0
    // gives 3 and u = sqrt(3) gives 3 - 1 + 2 = 4. No u can leave the bounds, so the solver itself
    // needs to know nothing of them.
    double value(double u) const {
        if (minimum && maximum) return *minimum + ((*maximum - *minimum) * (std::sin(u) + 1)) / 2;
        if (minimum) return *minimum - 1 + std::sqrt((u * u) + 1);
        if (maximum) return *maximum + 1 - std::sqrt((u * u) + 1);
        return u;
    }
    // The inverse of value(), on one branch, since many u give the same v: a value of 4 above a
    // minimum of 3 gives sqrt(2 x 2 - 1) = sqrt(3). The clamp and the floors at 0 keep rounding at
    // a bound from producing a NaN.
    double parameter(double v) const {
        if (minimum && maximum) return std::asin(std::clamp((2 * (v - *minimum)) / (*maximum - *minimum) - 1, -1.0, 1.0));
        if (minimum) return std::sqrt(std::max(0.0, ((v - *minimum + 1) * (v - *minimum + 1)) - 1));
        if (maximum) return std::sqrt(std::max(0.0, ((*maximum - v + 1) * (*maximum - v + 1)) - 1));
        return v;
    }
    // The step of the central differences: a millionth of a radius or a
    // separation (at least 1e-6), 1e-6 of a conic constant, 1e-6 degree of a
    // tilt; taken into u through the slope of the mapping.
    double step(double u) const {
        // A radius of -2000 is stepped by 0.002, one of 0.5 by 1e-6.
        const double v = value(u);
        const double inValue = (kind == DesignValue::Radius || kind == DesignValue::Separation)
                                   ? 1e-6 * std::max(1.0, std::abs(v))
                                   : 1e-6;
        // The slope is measured on the mapping itself. Halfway between bounds 2 and 6 it is 2, so
        // a tilt's 1e-6 becomes 5e-7 in u. At a bound the mapping is flat and the quotient would
        // explode, so the slope has a floor and the step is capped at 0.01.
        const double slope = std::abs(value(u + 1e-7) - value(u - 1e-7)) / 2e-7;
        return std::min(inValue / std::max(slope, 1e-12), 1e-2);
    }
};

void setVariable(OpticalDesign& design, DesignVariable variable, double value) {
    setDesignValue(design, variable.value, variable.surface, value);
}

// Joins the start design, the problem and the merit, and maps between the solver's vector and a
// design. It keeps references to the design and the problem, which must outlive it. operands_ must
// be declared before terms_, which is built from it and refers to it; a copy's terms_ would still
// refer to the first object's operands, so pass it by reference.
class ProblemSetup {
public:
    ProblemSetup(const OpticalDesign& design, const OptimiserProblem& problem)
        : start_(design), problem_(problem),
          operands_(problem.operands.empty() ? defaultMerit(design) : problem.operands),
          terms_(operands_, problem.minimumClearance) {
        for (size_t i = 0; i < problem.variables.size(); ++i) {
            const OptimiserVariable& v = problem.variables[i];
            // A tied value is not a parameter: designAt derives it from its master. Positions in
            // free_ therefore differ from positions in the problem's list, and
            // FreeParameter::variable leads back.
            if (v.master) continue;
            FreeParameter p{i, v.variable.value, v.minimum, v.maximum};
            // A separation keeps its sign: zero bounds it on the other side.
            if (v.variable.value == DesignValue::Separation) {
                // A separation of -500 without bounds gets the maximum 0, and a maximum of 100 is
                // pulled down to 0, while one of -50 stays. A separation of exactly 0 has no sign
                // to keep and gets no extra bound.
                const double s = variableValue(design, v.variable);
                if (s > 0) p.minimum = std::max(p.minimum.value_or(0.0), 0.0);
                if (s < 0) p.maximum = std::min(p.maximum.value_or(0.0), 0.0);
            }
            free_.push_back(p);
        }
    }

    const std::vector<Operand>& operands() const { return operands_; }
    const std::vector<FreeParameter>& parameters() const { return free_; }
    const MeritTerms& terms() const { return terms_; }
    const OptimiserProblem& problem() const { return problem_; }
    // At least as many terms as parameters, as the solver needs.
    size_t termCount() const { return std::max(terms_.count(), free_.size()); }

    Eigen::VectorXd startParameters(const OpticalDesign& from) const {
        Eigen::VectorXd u(static_cast<Eigen::Index>(free_.size()));
        for (size_t j = 0; j < free_.size(); ++j)
            u[static_cast<Eigen::Index>(j)] =
                free_[j].parameter(variableValue(from, problem_.variables[free_[j].variable].variable));
        return u;
    }

    // The design at parameters u; nothing when a value cannot be held.
    std::optional<OpticalDesign> designAt(const Eigen::VectorXd& u) const {
        // Each call begins from the start design, so the result depends on u alone and not on the
        // designs tried before.
        OpticalDesign design = start_;
        std::vector<double> values(problem_.variables.size());
        for (size_t j = 0; j < free_.size(); ++j) values[free_[j].variable] = free_[j].value(u[static_cast<Eigen::Index>(j)]);
        // Tied values come second because they need their masters' values. One pass is enough, as
        // a master may not itself be tied. The search for the master is not checked here; it
        // relies on problemViolation having refused a missing one. With factor 0.5, a master at
        // 800 gives 400.
        for (size_t i = 0; i < problem_.variables.size(); ++i) {
            const OptimiserVariable& v = problem_.variables[i];
            if (!v.master) continue;
            const auto master = std::find_if(problem_.variables.begin(), problem_.variables.end(),
                                             [&v](const OptimiserVariable& m) { return m.variable == *v.master; });
            values[i] = v.factor * values[static_cast<size_t>(master - problem_.variables.begin())];
        }
        for (size_t i = 0; i < values.size(); ++i) {
            // One value that cannot be held rejects the whole design, which termsAt then treats
            // like one that does not trace.
            if (!fitsDisplayCopy(values[i])) return std::nullopt;
            setVariable(design, problem_.variables[i].variable, values[i]);
        }
        return design;
    }

    // The merit's terms at u; false when the design does not trace.
    bool termsAt(const Eigen::VectorXd& u, Eigen::VectorXd& terms) const {
        // The zeros also fill the padding up to termCount(): with one term and three parameters,
        // the last two entries stay 0 and leave the norm unchanged.
        terms.setZero(static_cast<Eigen::Index>(termCount()));
        const std::optional<OpticalDesign> design = designAt(u);
        if (design && terms_.compute(*design, terms.data())) return true;
        // Replaces whatever compute() had written before it gave up. The norm is then at least
        // 1e10, so the solver rejects the point and tries a shorter step.
        terms.setConstant(FAILED_TERM);
        return false;
    }

private:
    const OpticalDesign& start_;
    const OptimiserProblem& problem_;
    std::vector<Operand> operands_;
    MeritTerms terms_;
    std::vector<FreeParameter> free_;
};

// The functor the solver calls: the terms, and their Jacobian by central
// differences (one-sided where one side does not trace). A stop request
// ends the solver through its user's abort.
struct MeritFunctor : Eigen::DenseFunctor<double> {
    MeritFunctor(const ProblemSetup& setup, const std::atomic<bool>* stop)
        : Eigen::DenseFunctor<double>(static_cast<int>(setup.parameters().size()), static_cast<int>(setup.termCount())),
          setup_(setup), stop_(stop) {}

    int operator()(const InputType& u, ValueType& terms) {
        // A negative return is what makes the solver end with UserAsked. A design that does not
        // trace returns 0 instead, because its large terms are an answer the solver can work with.
        if (stopRequested()) return -1;
        ++evaluations;
        setup_.termsAt(u, terms);
        return 0;
    }

    int df(const InputType& u, JacobianType& jacobian) {
        if (stopRequested()) return -1;
        const auto n = u.size();
        // Where neither side traces, the column stays zero, so for this iteration the merit seems
        // not to depend on that parameter.
        jacobian.setZero(values(), n);
        ValueType centre, plus, minus;
        for (Eigen::Index j = 0; j < n; ++j) {
            const double h = setup_.parameters()[static_cast<size_t>(j)].step(u[j]);
            InputType up = u, down = u;
            up[j] += h;
            down[j] -= h;
            evaluations += 2;
            const bool upTraced = setup_.termsAt(up, plus);
            const bool downTraced = setup_.termsAt(down, minus);
            // The flags matter: a difference against a side filled with FAILED_TERM would give an
            // enormous, meaningless slope.
            if (upTraced && downTraced) {
                jacobian.col(j) = (plus - minus) / (2 * h);
            } else if (upTraced || downTraced) {
                // The terms at u itself are needed only for one-sided differences, so they are
                // computed at the first need and reused for the later columns.
                if (centre.size() == 0) {
                    ++evaluations;
                    setup_.termsAt(u, centre);
                }
                // Both branches are turned into ValueType because the two Eigen expressions have
                // different types, which the conditional operator could not join.
                jacobian.col(j) = upTraced ? ValueType((plus - centre) / h) : ValueType((centre - minus) / h);
            }
        }
        return 0;
    }

    // Relaxed order is enough, since the flag carries no other data with it. A null pointer means
    // that the run cannot be stopped.
    bool stopRequested() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    int evaluations = 0;

private:
    const ProblemSetup& setup_;
    const std::atomic<bool>* stop_;
};

// While traced is false, u is empty and merit is a meaningless 0, so traced must be tested before
// merits are compared.
struct StartResult {
    bool traced = false;
    Eigen::VectorXd u;
    double merit = 0;
    std::vector<double> iterationMerits;
    int evaluations = 0;
    bool stopped = false;
};

StartResult runStart(const ProblemSetup& setup, Eigen::VectorXd u, int start, const OptimiserRun& run,
                     std::mutex& progressLock) {
    StartResult result;
    MeritFunctor functor(setup, run.stop);
    Eigen::VectorXd terms;
    // This evaluation happens outside the solver, so it is counted by hand. It settles whether the
    // start is usable at all: from a design that does not trace, the solver would have nothing but
    // constant terms to go by.
    ++functor.evaluations;
    if (!setup.termsAt(u, terms)) {
        result.evaluations = functor.evaluations;
        return result;
    }
    result.traced = true;
    // The merit is the root of the sum of squares, the same measure as the solver's fnorm(), so
    // the values before and after the iterations compare directly.
    result.merit = terms.norm();
    Eigen::LevenbergMarquardt<MeritFunctor> solver(functor);
    solver.setXtol(1e-13);
    solver.setFtol(1e-13);
    // With a tolerance of 0 the gradient test passes only at an exactly zero gradient. Normally
    // the run ends by the relative changes of the parameters or the merit, by the evaluation
    // limit, or by the iteration count.
    solver.setGtol(0);
    const int maxIterations = setup.problem().maxIterations;
    solver.setMaxfev(static_cast<Eigen::Index>(maxIterations) * 20);
    using Eigen::LevenbergMarquardtSpace::Status;
    // This status stays when nothing is free or the merit is already 0. The loop is then skipped
    // and the start comes back unchanged, still marked as traced.
    Status status = Status::ImproperInputParameters;
    if (!setup.parameters().empty() && result.merit > 0) status = solver.minimizeInit(u);
    if (status == Status::UserAsked) result.stopped = true;
    // The solver moves u only to a point of lower merit, which therefore traced.
    for (int iteration = 1; (status == Status::NotStarted || status == Status::Running) && iteration <= maxIterations;
         ++iteration) {
        status = solver.minimizeOneStep(u);
        // Leaves before the merit is updated: u still holds the last accepted point, and
        // result.merit still belongs to it.
        if (status == Status::UserAsked) {
            result.stopped = true;
            break;
        }
        result.merit = solver.fnorm();
        result.iterationMerits.push_back(result.merit);
        if (run.progress) {
            // Starts may run on several threads; the lock lets the callback run for one of them at
            // a time.
            std::lock_guard<std::mutex> lock(progressLock);
            run.progress({start, iteration, result.merit});
        }
        if (result.merit == 0) break;
    }
    result.u = u;
    // The solver works on this very functor by reference, so its counter includes the solver's
    // calls.
    result.evaluations = functor.evaluations;
    return result;
}

// Uniform in [0, 1) from the top 53 bits of the generator: the same numbers
// on every standard library.
double uniform(std::mt19937_64& generator) { return static_cast<double>(generator() >> 11) * 0x1p-53; }

// Start 0 is the design as given. The later ones redraw the parameters bounded on both sides,
// evenly in the value and not in u: bounds 2 and 6 with r = 0.25 give 3. The rest keep the
// design's values, so without such bounds every start begins at the same point.
Eigen::VectorXd drawnStart(const ProblemSetup& setup, const Eigen::VectorXd& first, int start) {
    Eigen::VectorXd u = first;
    if (start == 0) return u;
    // Each start seeds its own generator from its number, so its draws do not depend on the thread
    // or on the order in which starts run. The unsigned sum may wrap, which is well defined.
    std::mt19937_64 generator(setup.problem().seed + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(start));
    for (size_t j = 0; j < setup.parameters().size(); ++j) {
        const FreeParameter& p = setup.parameters()[j];
        // Drawn even when the parameter does not use it, so giving one variable bounds does not
        // shift the numbers of those after it.
        const double r = uniform(generator);
        if (p.minimum && p.maximum) u[static_cast<Eigen::Index>(j)] = p.parameter(*p.minimum + (*p.maximum - *p.minimum) * r);
    }
    return u;
}

// In parallel the body runs for several starts at once, in no fixed order, so it may write only to
// what belongs to its own start. The call returns after all of them are done.
template <typename Body>
void forEachStart(int starts, bool parallel, Body&& body) {
#ifndef __EMSCRIPTEN__
    if (parallel && starts > 1) {
        tbb::parallel_for(0, starts, [&body](int start) { body(start); });
        return;
    }
#else
    (void)parallel;  // the page runs one thread
#endif
    for (int start = 0; start < starts; ++start) body(start);
}

// Evaluates the list with one table and one wavefront for all operands, where operandValue would
// repeat them for each. A value that cannot be found becomes NaN, which keeps the result in step
// with the operands.
std::vector<double> operandValues(const OpticalDesign& design, const std::vector<Operand>& operands) {
    std::vector<double> values;
    const std::optional<ResidualTable> table = needsTable(operands) ? completeTable(design) : std::nullopt;
    const std::optional<WavefrontAnalysis> wavefront = needsWavefront(operands) ? optimiserWavefront(design) : std::nullopt;
    for (const Operand& o : operands) {
        if (readsWavefront(o.kind)) {
            values.push_back(wavefront ? wavefrontValue(*wavefront, o).value_or(NAN) : NAN);
        } else if (o.kind != OperandKind::SpotRms) {
            values.push_back(table ? tableValue(*table, o).value_or(NAN) : NAN);
        } else {
            values.push_back(operandValue(design, o).value_or(NAN));
        }
    }
    return values;
}

// One operand of the kind per field point, weighted so that the merit is their root mean square.
std::vector<Operand> overTheField(const OpticalDesign& design, OperandKind kind) {
    const std::vector<FieldPoint> fields = wavefrontFieldPoints(design);
    std::vector<Operand> operands;
    // With two field points at 0.1 and 0.3, each weight is 1/sqrt(2) and the merit is sqrt((0.01 +
    // 0.09) / 2), about 0.224.
    const double weight = 1 / std::sqrt(static_cast<double>(fields.size()));
    for (FieldPoint field : fields) operands.push_back({.kind = kind, .field = field, .weight = weight});
    return operands;
}

}  // namespace

double variableValue(const OpticalDesign& design, DesignVariable variable) {
    const Surface& s = design.surface(variable.surface);
    switch (variable.value) {
        case DesignValue::Radius: return s.radius;
        case DesignValue::ConicConstant: return s.conicConstant;
        case DesignValue::Tilt: return s.tiltDeg;
        case DesignValue::Separation: return s.separation;
        case DesignValue::FieldAngle: return design.fieldAngleDeg;
        case DesignValue::Aperture: return design.aperture;
    }
    return 0;
}

// The inverse of operandName: "RMS.-y" gives SpotRms at FieldPoint::Y, since the words follow
// FIELD_WORDS and not the enumerators. A name that fits nothing gives no operand.
std::optional<Operand> operandNamed(std::string_view name) {
    for (size_t i = 0; i < RESIDUAL_VALUES.size(); ++i)
        if (RESIDUAL_VALUES[i].label == name) return Operand{.kind = OperandKind::Residual, .index = i};
    for (size_t s = 0; s < FIELD_EDGE_SIDES.size(); ++s) {
        const std::string_view side = FIELD_EDGE_SIDES[s].label;
        // The length is tested before the character after the side is read, and demanding the dot
        // there stops a label from matching a longer word that merely begins with it.
        if (!name.starts_with(side) || name.size() <= side.size() || name[side.size()] != '.') continue;
        for (size_t i = 0; i < FIELD_EDGE_VALUES.size(); ++i)
            if (FIELD_EDGE_VALUES[i].label == name.substr(side.size() + 1))
                return Operand{.kind = OperandKind::FieldEdge, .index = i, .side = s};
    }
    for (const auto& [kind, prefix] : FIELD_OPERAND_PREFIXES) {
        if (!name.starts_with(prefix)) continue;
        for (const auto& [field, word] : FIELD_WORDS)
            if (name.substr(prefix.size()) == word) return Operand{.kind = kind, .field = field};
    }
    return std::nullopt;
}

// Gives the names that operandNamed reads, so the two must change together. A field point without
// an entry in FIELD_WORDS gives an empty name.
std::string operandName(const Operand& operand) {
    switch (operand.kind) {
        case OperandKind::Residual: return std::string(RESIDUAL_VALUES[operand.index].label);
        case OperandKind::FieldEdge:
            return std::string(FIELD_EDGE_SIDES[operand.side].label) + "." +
                   std::string(FIELD_EDGE_VALUES[operand.index].label);
        case OperandKind::SpotRms:
        case OperandKind::WavefrontRms:
        case OperandKind::Strehl:
            for (const auto& [kind, prefix] : FIELD_OPERAND_PREFIXES)
                for (const auto& [field, word] : FIELD_WORDS)
                    if (kind == operand.kind && field == operand.field) return std::string(prefix) + std::string(word);
    }
    return {};
}

std::vector<std::string> operandNames() {
    std::vector<std::string> names;
    for (const ResidualValue& v : RESIDUAL_VALUES) names.emplace_back(v.label);
    for (const FieldEdgeSide& side : FIELD_EDGE_SIDES)
        for (const FieldEdgeValue& v : FIELD_EDGE_VALUES)
            names.push_back(std::string(side.label) + "." + std::string(v.label));
    for (const auto& [kind, prefix] : FIELD_OPERAND_PREFIXES)
        for (const auto& [field, word] : FIELD_WORDS) names.push_back(std::string(prefix) + std::string(word));
    return names;
}

std::optional<double> operandValue(const OpticalDesign& design, const Operand& operand) {
    if (readsWavefront(operand.kind)) {
        const std::optional<WavefrontAnalysis> wavefront = optimiserWavefront(design);
        if (!wavefront) return std::nullopt;
        return wavefrontValue(*wavefront, operand);
    }
    if (operand.kind != OperandKind::SpotRms) {
        const std::optional<ResidualTable> table = completeTable(design);
        if (!table) return std::nullopt;
        return tableValue(*table, operand);
    }
    try {
        // spotLandings turns its own trace failures into nothing, so the catch below serves the
        // placing of the launch plane, which therefore has to stay inside the try.
        const auto landed = spotLandings(withLaunchPlane(design), operand.field);
        if (!landed) return std::nullopt;
        return spotStatistics(*landed, 0).rms;
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
}

WavefrontSampling optimiserWavefrontSampling() {
    WavefrontSampling sampling;
    // The merit walks PUPIL_FUNCTION_CELLS entries of each pupil function, so this sampling and
    // that constant must come from the same number.
    sampling.pupilCells = OPTIMISER_PUPIL_CELLS;
    sampling.imageFigures = false;
    return sampling;
}

std::vector<Operand> defaultMerit(const OpticalDesign& design) { return overTheField(design, OperandKind::WavefrontRms); }

std::vector<Operand> spotMerit(const OpticalDesign& design) { return overTheField(design, OperandKind::SpotRms); }

std::optional<double> optimiserClearance(const OpticalDesign& design) {
    return incomingBeamClearance(design, fieldClearanceSampling(design, OPTIMISER_RIM_POINTS));
}

// Returns the first broken rule in words, or an empty string when the problem can be run.
std::string problemViolation(const OpticalDesign& design, const OptimiserProblem& problem) {
    const auto name = [](DesignVariable v) { return "surface " + std::to_string(v.surface); };
    for (const OptimiserVariable& v : problem.variables) {
        const DesignVariable var = v.variable;
        // A separation lies between two surfaces, so the last surface has none: with three
        // surfaces, radii run from 1 to 3 and separations from 1 to 2.
        const int last = var.value == DesignValue::Separation ? design.surfaceCount - 1 : design.surfaceCount;
        if (var.value == DesignValue::FieldAngle || var.value == DesignValue::Aperture)
            return "the field angle and the aperture do not vary";
        if (var.surface < 1 || var.surface > last) return "the design has no such value at " + name(var);
        // The count includes the variable itself, so 1 is the normal result.
        const auto same = std::count_if(problem.variables.begin(), problem.variables.end(),
                                        [&var](const OptimiserVariable& o) { return o.variable == var; });
        if (same > 1) return "a value varies twice at " + name(var);
        if (v.master) {
            const auto master = std::find_if(problem.variables.begin(), problem.variables.end(),
                                             [&v](const OptimiserVariable& o) { return o.variable == *v.master; });
            // Refusing a master that is itself tied rules out chains, and also a value tied to
            // itself, which lets designAt resolve all ties in one pass.
            if (master == problem.variables.end() || master->master)
                return "a tied value follows a value that is not free at " + name(var);
            if (v.minimum || v.maximum) return "a tied value has no bounds of its own at " + name(var);
            continue;
        }
        const double value = variableValue(design, var);
        // Written as a negated comparison so that equal bounds and NaN are refused too; equal
        // bounds would make parameter() divide by zero.
        if (v.minimum && v.maximum && !(*v.minimum < *v.maximum)) return "the bounds are not in order at " + name(var);
        if ((v.minimum && value < *v.minimum) || (v.maximum && value > *v.maximum))
            return "the design's value lies outside its bounds at " + name(var);
    }
    for (const Operand& o : problem.operands) {
        // The comparison of steps relies on the order of ResidualStep: residuals of steps after
        // FocalLengths count as needing a field, as do field edges and field points other than the
        // centre.
        const bool fieldOperand = o.kind == OperandKind::FieldEdge ||
                                  (o.kind == OperandKind::Residual && RESIDUAL_VALUES[o.index].step > ResidualStep::FocalLengths) ||
                                  (isFieldOperand(o.kind) && o.field != FieldPoint::Centre);
        if (fieldOperand && design.fieldSin == 0) return operandName(o) + " needs a field angle";
    }
    if (problem.starts < 1) return "at least one start";
    return {};
}

// Sends the design through the same mapping to parameters and back as the optimiser does, so the
// number is comparable with meritBefore.
std::optional<double> designMerit(const OpticalDesign& design, const OptimiserProblem& problem) {
    const ProblemSetup setup(design, problem);
    Eigen::VectorXd terms;
    if (!setup.termsAt(setup.startParameters(design), terms)) return std::nullopt;
    return terms.norm();
}

std::optional<OptimiserResult> optimiseDesign(const OpticalDesign& design, const OptimiserProblem& problem,
                                              const OptimiserRun& run) {
    const ProblemSetup setup(design, problem);
    const Eigen::VectorXd first = setup.startParameters(design);
    // Sized before the starts run and never resized, so each thread writes to its own element
    // without a lock.
    std::vector<StartResult> starts(static_cast<size_t>(problem.starts));
    std::mutex progressLock;
    forEachStart(problem.starts, run.parallel, [&](int start) {
        starts[static_cast<size_t>(start)] = runStart(setup, drawnStart(setup, first, start), start, run, progressLock);
    });
    // Start 0 is the given design. If it does not trace there is no merit to compare with, so
    // nothing is returned even if a drawn start succeeded.
    if (!starts[0].traced) return std::nullopt;
    // The lowest merit; of equal merits the earliest start.
    size_t best = 0;
    // An untraced start still has merit 0 and would win without the first test. The strict
    // comparison keeps the earlier of two equal starts.
    for (size_t k = 1; k < starts.size(); ++k)
        if (starts[k].traced && starts[k].merit < starts[best].merit) best = k;

    OptimiserResult result;
    result.design = setup.designAt(starts[best].u).value_or(design);
    result.operands = setup.operands();
    for (const OptimiserVariable& v : problem.variables) {
        result.valuesBefore.push_back(variableValue(design, v.variable));
        result.valuesAfter.push_back(variableValue(result.design, v.variable));
    }
    result.operandsBefore = operandValues(design, result.operands);
    result.operandsAfter = operandValues(result.design, result.operands);
    result.clearanceBefore = optimiserClearance(design);
    result.clearanceAfter = optimiserClearance(result.design);
    Eigen::VectorXd terms;
    // The return value can be ignored, because start 0 has already traced from these same
    // parameters.
    setup.termsAt(first, terms);
    result.meritBefore = terms.norm();
    result.meritAfter = starts[best].merit;
    result.iterationMerits = starts[best].iterationMerits;
    result.bestStart = static_cast<int>(best);
    for (const StartResult& s : starts) {
        result.evaluations += s.evaluations;
        // One stopped start marks the whole result as stopped, yet the best design reached so far
        // is still returned.
        result.stopped = result.stopped || s.stopped;
    }
    return result;
}
