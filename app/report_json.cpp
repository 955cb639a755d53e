/*
 * Turns a finished DesignReport into one JSON object for the report command's json format.
 * reportJson is the entry point and fills the object section by section, mostly through a helper
 * per section that reads the report and returns its own Json value, so the helpers share no state.
 * Missing results are mostly written as null, either for a whole section or for a single value,
 * which keeps the keys stable for a reader. The trace section differs: it leaves out the keys of
 * steps after the table's final one.
 */
#include "app/report_json.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/design_report.h"
#include "app/report_wavefront.h"
#include "app/report_words.h"
#include "platform/cp437.h"

namespace {

using Json = nlohmann::ordered_json;

// Takes an optional so that plain doubles and values that may be absent go through the same check.
// Empty, NaN and infinite all become null, since JSON has no spelling for the last two.
Json number(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return nullptr;
    return *value;
}

Json surfaces(const OpticalDesign& design) {
    Json list = Json::array();
    // Surfaces count from 1 and the last is the focal plane: with surfaceCount 3, entries 1 and 2
    // carry a separation and entry 3 has null.
    for (int i = 1; i <= design.surfaceCount; ++i) {
        const Surface& s = design.surface(i);
        // The focal plane has no separation.
        const bool focalPlane = i == design.surfaceCount;
        list.push_back({{"radius", s.radius},
                        {"conic", s.conicConstant},
                        {"tilt", s.tiltDeg},
                        {"separation", focalPlane ? Json(nullptr) : Json(s.separation)}});
    }
    return list;
}

// Every value of the residual table under its label on the Trace screen.
Json trace(const ResidualTable& table) {
    Json values = Json::object();
    for (const ResidualValue& v : RESIDUAL_VALUES) {
        // A value whose step equals finalStep is kept; a later one gets no key at all, so readers
        // must test for the key and not only for null.
        if (v.step > finalStep(table)) continue;
        values[std::string(v.label)] = number(reportedResidual(table, table.*(v.value), v.step));
    }
    // Without a field angle the edge objects are absent too, not null.
    if (!table.hasFieldAngle) return values;
    for (const FieldEdgeSide& side : FIELD_EDGE_SIDES) {
        Json edge = Json::object();
        // Unlike the loop above, no step is skipped here, so each edge object has its full set of
        // keys.
        for (const FieldEdgeValue& v : FIELD_EDGE_VALUES)
            edge[std::string(v.label)] =
                number(reportedResidual(table, (table.*(side.edge)).*(v.value), edgeValueStep(side, v)));
        // Side labels share one object with the residual labels, so a label used in both tables
        // would overwrite the earlier entry.
        values[std::string(side.label)] = edge;
    }
    return values;
}

Json failure(const ResidualTable& table) {
    if (!table.failure) return nullptr;
    return {{"kind", failureKindName(table.failure->kind)}, {"step", residualStepName(table.failure->step)}};
}

Json spots(const DesignReport& report) {
    if (!report.spots) return nullptr;
    Json list = Json::array();
    for (const FieldSpot& spot : report.spots->spots) {
        const SpotStatistics& s = spot.statistics;
        // When no ray landed, centroid, rms and geo are written as null, while the rays and lost
        // counts still appear.
        const bool landed = anyLanded(s);
        list.push_back({{"field", spotFieldLabel(spot.field)},
                        {"rays", s.rays},
                        {"lost", s.lost},
                        {"centroid", landed ? Json::array({s.centroidX, s.centroidY}) : Json(nullptr)},
                        {"rms", landed ? number(s.rms) : Json(nullptr)},
                        {"geo", landed ? number(s.geo) : Json(nullptr)},
                        {"rms_over_airy", number(rmsOverAiry(report, s))}});
    }
    return list;
}

Json footprints(const DesignReport& report) {
    if (!report.spots) return nullptr;
    Json list = Json::array();
    for (const MirrorFootprint& f : report.spots->footprints) {
        // With zero points the extents describe nothing, so they are replaced by null.
        const bool met = f.points > 0;
        list.push_back({{"surface", f.surface},
                        {"x", met ? Json::array({f.xMin, f.xMax}) : Json(nullptr)},
                        {"y", met ? Json::array({f.yMin, f.yMax}) : Json(nullptr)},
                        {"radius_from_vertex", met ? number(radiusFromVertex(f)) : Json(nullptr)}});
    }
    return list;
}

Json foldPoints(const std::vector<FoldPoint>& points) {
    Json list = Json::array();
    for (const FoldPoint& p : points) list.push_back(Json::array({number(p.x), number(p.z)}));
    return list;
}

// Per surface, its vertex and the direction of the axis after it, in the fold plane.
Json layout(const LayoutGeometry& geometry) {
    std::vector<FoldPoint> vertices;
    for (const FoldFrame& frame : geometry.frames) vertices.push_back(frame.origin);
    return {{"vertices", foldPoints(vertices)}, {"axes", foldPoints(geometry.axes)}};
}

Json mirrorSizes(const WorkshopFigures& figures) {
    Json list = Json::array();
    for (const MirrorSize& m : figures.mirrors)
        list.push_back({{"surface", m.surface},
                        {"diameter", number(m.diameter)},
                        {"minor_axis", number(m.minorAxis)},
                        {"major_axis", number(m.majorAxis)},
                        {"offset", number(m.offset)}});
    return list;
}

// The figures a maker asks for by name; null when the beam is wider than surface 1.
Json workshop(const DesignReport& report) {
    if (!report.workshop) return nullptr;
    const WorkshopFigures& w = *report.workshop;
    Json object = Json::object();
    object["mirrors"] = mirrorSizes(w);
    // Both arms must be Json for the conditional to compile; the nested braces of key and value
    // pairs build an object.
    object["obstruction"] = w.obstruction ? Json{{"diameter_fraction", number(w.obstruction->diameterFraction)},
                                                 {"area_fraction", number(w.obstruction->areaFraction)}}
                                          : Json(nullptr);
    object["clearance"] = number(w.clearance);
    object["fully_illuminated_field"] = number(w.fullyIlluminatedField);
    object["illuminated_75_field"] = number(w.illuminated75Field);
    object["focal_length_paraxial"] = number(w.focalLengthParaxial);
    object["focal_ratio_paraxial"] = number(w.focalRatioParaxial);
    object["focal_length_marginal"] = number(w.focalLengthMarginal);
    object["focal_ratio_marginal"] = number(w.focalRatioMarginal);
    Json stock = Json::array();
    // Entries are copied in list order without merging, so a surface listed twice appears twice.
    for (const StockMirror& m : report.stockMirrors) stock.push_back({{"surface", m.surface}, {"diameter", m.diameter}});
    object["stock_mirrors"] = stock;
    Json illumination = Json::array();
    for (const FieldIllumination& f : w.illumination)
        illumination.push_back({{"field", spotFieldLabel(f.field)},
                                {"fraction", number(f.fraction)},
                                {"light_loss_magnitudes", number(f.lightLossMagnitudes)}});
    object["illumination"] = illumination;
    return object;
}

}  // namespace

// The ordered Json type keeps insertion order, so the order of these assignments is the order
// printed. The caller sets report.units after computing the report and must do so before this
// call.
Json reportJson(const DesignReport& report) {
    const OpticalDesign& design = report.design;
    Json object = Json::object();
    // The name comes from a file path and may hold any bytes; dump throws on invalid UTF-8 by
    // default, so it is converted first.
    object["design"] = validUtf8Name(report.name);
    object["units"] = report.units;
    object["surfaces"] = surfaces(design);
    object["field"] = design.fieldAngleDeg;
    object["aperture"] = design.aperture;
    object["trace"] = trace(report.residuals);
    object["failure"] = failure(report.residuals);
    object["spots"] = spots(report);
    object["airy_radius"] = number(report.airyRadius);
    object["footprints"] = footprints(report);
    object["layout"] = layout(report.layout);
    object["workshop"] = workshop(report);
    object["wavelength"] = report.wavefront ? Json(report.wavefront->wavelength) : Json(nullptr);
    object["wavefront"] = wavefrontJson(report);
    return object;
}
