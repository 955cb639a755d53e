#include "analysis/design_report.h"

#include <cmath>
#include <utility>

#include "analysis/airy_radius.h"
#include "analysis/for_each_index.h"

namespace {

std::optional<double> drawnAiryRadius(const OpticalDesign& design, double wavelength) {
    try {
        const std::optional<double> radius = airyRadius(design, wavelength);
        // The sign of the radius only mirrors the ring.
        if (radius) return std::fabs(*radius);
    } catch (const TraceFailure&) {
    }
    return std::nullopt;
}

}  // namespace

DesignReport computeDesignReport(const OpticalDesign& design, std::string name,
                                 const std::vector<StockMirror>& stockMirrors, const SpotAnalysisOptions& spotOptions,
                                 const WavefrontSampling& wavefrontSampling) {
    DesignReport report;
    report.name = std::move(name);
    report.design = design;
    // One wavelength for LA'toler, the Airy ring and the wavefront.
    const double wavelength = wavefrontSampling.wavelength;
    report.residuals = computeResidualTable(design, wavelength);
    report.airyRadius = drawnAiryRadius(design, wavelength);
    report.layout = computeLayoutGeometry(design);
    report.stockMirrors = stockMirrors;
    // The three dense analyses depend on none of each other: run together,
    // each one's serial stretches are filled by the others' rays.
    runTogether(
        spotOptions.threads, [&] { report.spots = analyseSpots(design, spotOptions); },
        [&] { report.workshop = computeWorkshopFigures(design, stockMirrors, spotOptions.threads); },
        [&] { report.wavefront = analyseWavefront(design, wavefrontSampling); });
    return report;
}

std::optional<double> reportedResidual(const ResidualTable& table, double value, ResidualStep step) {
    if (!reachedStep(table, step) || !std::isfinite(value)) return std::nullopt;
    return value;
}

ResidualStep edgeValueStep(const FieldEdgeSide& side, const FieldEdgeValue& value) {
    return value.chiefRay ? side.comaStep : side.fociStep;
}

std::optional<double> rmsOverAiry(const DesignReport& report, const SpotStatistics& spot) {
    if (!report.airyRadius || !anyLanded(spot)) return std::nullopt;
    return spot.rms / *report.airyRadius;
}
