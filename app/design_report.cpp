/*
 * Gathers the results of one optical design into a DesignReport and gives other code the words and
 * guarded values to show them with. computeDesignReport runs the analyses in turn, and the small
 * functions after it decide from the finished report whether a figure may be shown. An absent
 * result travels as an empty optional, so a caller can print a gap where no number was reached.
 */
#include "app/design_report.h"

#include <cmath>
#include <utility>

#include "analysis/airy_radius.h"

namespace {

// A design whose rays fail to trace has no ring to draw, so TraceFailure ends here as an empty
// result and the rest of the report is still built. Other exceptions pass through.
std::optional<double> drawnAiryRadius(const OpticalDesign& design) {
    try {
        const std::optional<double> radius = airyRadius(design);
        // The sign of the radius only mirrors the ring.
        if (radius) return std::fabs(*radius);
    } catch (const TraceFailure&) {
    }
    return std::nullopt;
}

}  // namespace

// Fills the members assigned here and no others. The units, workshop figures and wavefront that
// the design sheet also reads keep their initial values until a caller sets them.
DesignReport computeDesignReport(const OpticalDesign& design, std::string name) {
    DesignReport report;
    report.name = std::move(name);
    report.design = design;
    report.residuals = computeResidualTable(design);
    report.spots = analyseSpots(design);
    report.airyRadius = drawnAiryRadius(design);
    report.layout = computeLayoutGeometry(design);
    return report;
}

// The table has a number in each field even when the trace stopped early, so a value counts only
// if its step was reached. A value that is infinite or not a number is withheld too.
std::optional<double> reportedResidual(const ResidualTable& table, double value, ResidualStep step) {
    if (!reachedStep(table, step) || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A chief ray value becomes valid at the side's coma step and the others at its foci step, so the
// two kinds can differ in whether they are shown.
ResidualStep edgeValueStep(const FieldEdgeSide& side, const FieldEdgeValue& value) {
    return value.chiefRay ? side.comaStep : side.fociStep;
}

// Both lengths are in the design's unit, so the ratio has none: an RMS of 0.0002 over a radius of
// 0.0004 gives 0.5. The radius was stored without its sign, which keeps the ratio from turning
// negative.
std::optional<double> rmsOverAiry(const DesignReport& report, const SpotStatistics& spot) {
    if (!report.airyRadius || !anyLanded(spot)) return std::nullopt;
    return spot.rms / *report.airyRadius;
}

// Any kind but RayMissesSurface gets the second wording, so a new kind needs a branch of its own.
std::string_view failureKindName(TraceFailureKind kind) {
    return kind == TraceFailureKind::RayMissesSurface ? "ray misses surface" : "parallel light exits";
}

// The switch has no default, which lets a compiler that checks enum switches point out a step
// without a name. The return after it serves values outside the enum.
std::string_view residualStepName(ResidualStep step) {
    switch (step) {
        case ResidualStep::None: return "launch";
        case ResidualStep::MarginalRay: return "marginal ray";
        case ResidualStep::ParaxialFoci: return "paraxial foci";
        case ResidualStep::MarginalFoci: return "marginal foci";
        case ResidualStep::CentreComa: return "centre coma";
        case ResidualStep::FocalLengths: return "focal lengths";
        case ResidualStep::MinusEdgeSagittal: return "-field sagittal focus";
        case ResidualStep::MinusEdgeFoci: return "-field foci";
        case ResidualStep::MinusEdgeComa: return "-field coma";
        case ResidualStep::PlusEdgeSagittal: return "+field sagittal focus";
        case ResidualStep::PlusEdgeFoci: return "+field foci";
        case ResidualStep::PlusEdgeComa: return "+field coma";
        case ResidualStep::ImageTilt: return "image tilt";
        case ResidualStep::FieldDiameter: return "field diameter";
        case ResidualStep::Anamorphism: return "anamorphism";
    }
    return "launch";
}
