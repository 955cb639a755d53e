#pragma once
// Every result of a design in one record, for the report's formats to print.
#include <optional>
#include <string>

#include "analysis/layout_geometry.h"
#include "analysis/residual_table.h"
#include "analysis/spot_analysis.h"
#include "analysis/wavefront.h"
#include "analysis/workshop_figures.h"
#include "design/optical_design.h"

struct DesignReport {
    std::string name;  // the file's base name
    OpticalDesign design;
    ResidualTable residuals;
    // Nothing when the launch plane cannot be placed.
    std::optional<SpotAnalysis> spots;
    // The radius of the Airy ring the program draws, as a positive length;
    // nothing when the light leaves the system parallel or a marginal ray misses.
    std::optional<double> airyRadius;
    // The folded system in the fold plane, its rays as far as they were traced.
    LayoutGeometry layout;
    // The figures a maker asks for, with any stock mirrors in place;
    // nothing when the launch plane cannot be placed or there is no mirror.
    std::optional<WorkshopFigures> workshop;
    std::vector<StockMirror> stockMirrors;
    // The wavefront of each field point; nothing when the launch plane cannot
    // be placed or there is no mirror.
    std::optional<WavefrontAnalysis> wavefront;
    // The unit the design's lengths are in: "inch" or "mm".
    std::string units = "inch";
};

// The spot analysis samples and threads as `spotOptions` says, the wavefront
// as `wavefrontSampling` says; the three dense analyses run together on
// spotOptions.threads.
DesignReport computeDesignReport(const OpticalDesign& design, std::string name,
                                 const std::vector<StockMirror>& stockMirrors = {},
                                 const SpotAnalysisOptions& spotOptions = {},
                                 const WavefrontSampling& wavefrontSampling = {});

// Whether the design traced: the residual table reached its end.
inline bool designTraced(const DesignReport& report) { return !report.residuals.failure; }

// A value of the residual table as the report gives it: nothing when its
// step was not reached or it is not finite.
std::optional<double> reportedResidual(const ResidualTable& table, double value, ResidualStep step);
// The step that computes a value of a field edge.
ResidualStep edgeValueStep(const FieldEdgeSide& side, const FieldEdgeValue& value);

// The spot's RMS radius in Airy radii; nothing without a ring or a landed ray.
std::optional<double> rmsOverAiry(const DesignReport& report, const SpotStatistics& spot);
