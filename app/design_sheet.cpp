/*
 * Turns a finished DesignReport into SVG drawings and into one HTML page that holds them.
 * designSheetFigures makes the list of drawings first; the caller hands that list to
 * designSheetHtml, or single entries to standaloneSvg, so nothing is drawn twice. The page puts
 * three tables ahead of the figures, and a table value that is missing or not finite appears as a
 * dash. The report's name and units are escaped where they enter the page's markup.
 */
#include "app/design_sheet.h"

#include <cmath>
#include <optional>

#include "analysis/design_report.h"
#include "analysis/field_footprints.h"
#include "analysis/ray_fans.h"
#include "analysis/spot_figures.h"
#include "app/report_words.h"
#include "plot/footprint_svg.h"
#include "plot/layout_svg.h"
#include "plot/ray_fan_svg.h"
#include "plot/spot_svg.h"
#include "plot/wavefront_svg.h"
#include "platform/cp437.h"

namespace {

// The drawings share this style, so they agree on name, unit and field labels. The name is made
// valid UTF-8 here but is not escaped yet.
FigureStyle styleOf(const DesignReport& report) {
    FigureStyle style;
    style.designName = validUtf8Name(report.name);
    style.unit = report.units;
    // Any unit other than "mm" is scaled as inches: a spot of 0.001 becomes 1 micrometre in mm and
    // 25.4 in inches.
    style.micrometresPerUnit = report.units == "mm" ? 1000 : 25400;
    const double angle = report.design.fieldAngleDeg;
    // The angle is captured by value because the label function is called after styleOf has
    // returned, when a reference to the local would dangle.
    style.fieldLabel = [angle](FieldPoint field) {
        if (field == FieldPoint::Centre) return std::string("centre");
        return std::string(spotFieldLabel(field)) + " field " + shortNumber(angle) + "°";
    };
    return style;
}

// Plain doubles convert to the optional, so they pass the same finite check. The 40 bytes hold a
// sign, 31 digits, the point, six decimals and the terminator.
std::string cell(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return "<td>-</td>";
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", *value);
    return std::string("<td>") + text + "</td>";
}

std::string designTable(const DesignReport& report) {
    const OpticalDesign& design = report.design;
    std::string html = "<table class=\"design\"><caption>Design (lengths in " + svgEscaped(report.units) +
                       ", angles in degrees)</caption>\n<tr><th>Surface</th><th>Radius</th><th>CC</th><th>Tilt</th><th>Separation</th></tr>\n";
    // Surfaces count from 1. The last row has words in place of a separation, so with three
    // surfaces only rows 1 and 2 show that number.
    for (int i = 1; i <= design.surfaceCount; ++i) {
        const Surface& s = design.surface(i);
        html += "<tr><td>" + std::to_string(i) + "</td>" + cell(s.radius) + cell(s.conicConstant) + cell(s.tiltDeg) +
                (i == design.surfaceCount ? std::string("<td>focal plane</td>") : cell(s.separation)) + "</tr>\n";
    }
    html += "<tr><td colspan=\"5\">Aperture " + shortNumber(design.aperture) + " " + svgEscaped(report.units) +
            ", field semi-angle " + shortNumber(design.fieldAngleDeg) + "°</td></tr>\n</table>\n";
    return html;
}

// The rows come from RESIDUAL_VALUES, whose entries hold a pointer to a member of the table, so a
// new residual is added there and not here.
std::string residualTable(const DesignReport& report) {
    const ResidualTable& table = report.residuals;
    std::string html = "<table class=\"residuals\"><caption>Residual aberrations (the Trace screen's values)</caption>\n";
    for (const ResidualValue& v : RESIDUAL_VALUES) {
        // Rows beyond the final step are left out, while rows up to it that the trace did not
        // reach stay with a dash. The comparison relies on the enumerators of ResidualStep
        // standing in step order.
        if (v.step > finalStep(table)) continue;
        html += "<tr><th>" + svgEscaped(v.label) + "</th>" + cell(reportedResidual(table, table.*(v.value), v.step)) + "</tr>\n";
    }
    if (table.hasFieldAngle) {
        html += "<tr><th></th>";
        // The heading and the value rows both walk FIELD_EDGE_SIDES, which keeps each number under
        // its own side.
        for (const FieldEdgeSide& side : FIELD_EDGE_SIDES) html += "<th>" + svgEscaped(side.label) + "</th>";
        html += "</tr>\n";
        for (const FieldEdgeValue& v : FIELD_EDGE_VALUES) {
            html += "<tr><th>" + svgEscaped(v.label) + "</th>";
            // Two member pointers are followed in turn: side.edge picks one edge of the field in
            // the table, then v.value picks the figure within it.
            for (const FieldEdgeSide& side : FIELD_EDGE_SIDES)
                html += cell(reportedResidual(table, (table.*(side.edge)).*(v.value), edgeValueStep(side, v)));
            html += "</tr>\n";
        }
    }
    // The reason for the dashes above, for example "stopped at -field coma: ray misses surface".
    if (table.failure)
        html += "<tr><td colspan=\"3\">stopped at " + svgEscaped(residualStepName(table.failure->step)) + ": " +
                svgEscaped(failureKindName(table.failure->kind)) + "</td></tr>\n";
    return html + "</table>\n";
}

std::string workshopTable(const DesignReport& report) {
    if (!report.workshop) return "<p>No workshop figures: the beam is wider than surface 1 or there is no mirror.</p>\n";
    const WorkshopFigures& w = *report.workshop;
    const std::string unit = svgEscaped(report.units);
    std::string html = "<table class=\"workshop\"><caption>Workshop figures (" + unit +
                       ")</caption>\n<tr><th>Surface</th><th>Diameter</th><th>Minor axis</th><th>Major axis</th><th>Centre offset</th></tr>\n";
    for (const MirrorSize& m : w.mirrors)
        html += "<tr><td>" + std::to_string(m.surface) + "</td>" + cell(m.diameter) + cell(m.minorAxis) + cell(m.majorAxis) +
                cell(m.offset) + "</tr>\n";
    // The name spans four columns so that the value lands in the fifth, the last column of the
    // mirror rows. The name goes in unescaped and must therefore be plain text without markup
    // characters.
    const auto row = [&html](const std::string& name, std::optional<double> value) {
        html += "<tr><th colspan=\"4\">" + name + "</th>" + cell(value) + "</tr>\n";
    };
    // Without an obstruction these two rows are dropped, whereas the values below keep their rows
    // and show a dash when absent.
    if (w.obstruction) {
        row("Obstruction, diameter fraction", w.obstruction->diameterFraction);
        row("Obstruction, area fraction", w.obstruction->areaFraction);
    }
    row("Clearance of the incoming beam", w.clearance);
    row("Fully illuminated field", w.fullyIlluminatedField);
    row("Field illuminated to 75 %", w.illuminated75Field);
    row("Focal length, paraxial", w.focalLengthParaxial);
    row("Focal ratio, paraxial", w.focalRatioParaxial);
    row("Focal length, marginal", w.focalLengthMarginal);
    row("Focal ratio, marginal", w.focalRatioMarginal);
    return html + "</table>\n";
}

// The rules address elements and not classes, so they hold for all three tables. As inline tables
// these stand side by side where the page is wide enough, and break-inside keeps a figure from
// being split between printed pages.
constexpr const char* STYLE = R"(body { font-family: sans-serif; margin: 1.5em; color: #111; }
h1 { font-size: 1.4em; }
table { border-collapse: collapse; margin: 0 2em 1.5em 0; display: inline-table; vertical-align: top; font-size: 0.85em; }
caption { font-weight: bold; text-align: left; padding-bottom: 0.3em; }
td, th { border: 1px solid #bbb; padding: 0.15em 0.5em; text-align: right; }
figure { margin: 0 0 1.5em 0; break-inside: avoid; page-break-inside: avoid; }
figure svg { max-width: 100%; height: auto; }
@media print { body { margin: 0; } figure { break-inside: avoid; } }
)";

}  // namespace

// The order of the push_back calls is the order of SHEET_FIGURE_NAMES, so a new figure has to be
// placed alike in both.
std::vector<SheetFigure> designSheetFigures(const DesignReport& report) {
    const FigureStyle style = styleOf(report);
    const OpticalDesign& design = report.design;
    std::vector<SheetFigure> figures;
    std::vector<SpotFigure> spots;
    // A field point that gives no spot is skipped, so the list may be shorter than the field
    // points. The diagram is drawn with what remains and dropped only when nothing does, or when
    // the report has no spot statistics.
    for (const FieldPoint field : reportFieldPoints(design))
        if (std::optional<SpotFigure> spot = spotFigure(design, field, 0)) spots.push_back(std::move(*spot));
    if (!spots.empty() && report.spots)
        figures.push_back({"spots", spotDiagramSvg(spots, report.spots->spots, report.airyRadius, style)});
    // The focus step is the size of the longitudinal tolerance, which exists only once the focal
    // lengths were reached. Its sign is dropped, so -0.002 gives steps of 0.002.
    const std::optional<double> step =
        reportedResidual(report.residuals, report.residuals.longitudinalTolerance, ResidualStep::FocalLengths);
    if (step)
        if (const std::optional<ThroughFocusSpots> through = throughFocusSpots(design, std::fabs(*step)))
            figures.push_back({"through_focus", throughFocusSvg(*through, report.airyRadius, style)});
    if (const std::optional<std::vector<RayFan>> fans = computeRayFans(design))
        figures.push_back({"ray_fans", rayFanSvg(*fans, style)});
    // The layout depends on no optional result, so the list always holds at least this figure.
    figures.push_back(layoutFigure(report));
    // The footprints are drawn against the mirror sizes, which only the workshop figures provide.
    if (report.workshop)
        if (const std::optional<std::vector<FieldFootprint>> footprints = computeFieldFootprints(design))
            figures.push_back({"footprints", footprintSvg(*footprints, report.workshop->mirrors, style)});
    if (report.wavefront) {
        figures.push_back({"wavefront", opdMapSvg(*report.wavefront, style)});
        figures.push_back({"psf", psfSvg(*report.wavefront, style)});
        figures.push_back({"mtf", mtfSvg(*report.wavefront, style)});
        // This drawing takes a plain number, so 0 stands for a missing Airy radius; the spot
        // drawings take the optional itself.
        figures.push_back({"encircled_energy", encircledEnergySvg(*report.wavefront, report.airyRadius.value_or(0), style)});
    }
    return figures;
}

// Without workshop figures the drawing gets an empty list of mirror sizes and is still made.
SheetFigure layoutFigure(const DesignReport& report) {
    const std::vector<MirrorSize> mirrors = report.workshop ? report.workshop->mirrors : std::vector<MirrorSize>{};
    return {"layout", layoutSvg(report.design, report.layout, mirrors, styleOf(report))};
}

std::string designSheetHtml(const DesignReport& report, const std::vector<SheetFigure>& figures) {
    // The page declares UTF-8, so the name is first made valid in that encoding and then escaped
    // for the title and the heading.
    const std::string name = svgEscaped(validUtf8Name(report.name));
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
                       ": design sheet</title>\n<style>\n" + STYLE + "</style>\n</head>\n<body>\n";
    html += "<h1>" + name + ": design sheet</h1>\n";
    html += "<section class=\"tables\">\n" + designTable(report) + residualTable(report) + workshopTable(report) + "</section>\n";
    // The SVG goes in unescaped because it is markup itself. The name becomes the anchor, such as
    // "figure-psf", and must be usable as an HTML id.
    for (const SheetFigure& figure : figures)
        html += "<figure id=\"figure-" + figure.name + "\">\n" + figure.svg + "</figure>\n";
    return html + "</body>\n</html>\n";
}

std::string standaloneSvg(const SheetFigure& figure) {
    // An XML declaration may stand only at the very start of a document, so it is added for a
    // separate file and kept out of the text that the HTML page embeds.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + figure.svg;
}
