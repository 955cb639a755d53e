/*
 * Builds the whole text report in one string: reportText starts it and hands it to one append
 * function per section, so the call order is the page order. Sections without data add nothing or
 * a line saying why. Most numbers go through field(), which takes both the format and the column
 * width from a picture string and keeps that width even for a missing value. Most headings are
 * aligned with the same picture lengths, so a changed picture moves heading and column together;
 * the design heading and the illumination heading are literal text and must be changed by hand.
 */
#include "app/report_text.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "analysis/design_report.h"
#include "analysis/print_using.h"
#include "app/report_wavefront.h"
#include "app/report_words.h"
#include "design/free_number_format.h"
#include "platform/cp437.h"

namespace {

// Fields of the columns: lengths and angles to the Trace screen's six
// decimals, spot sizes to a hundred-millionth of an inch.
constexpr std::string_view VALUE = "#######.######";
constexpr std::string_view SPOT = "###.########";
// The length of a picture is also its column's width: 14 for VALUE, 12 for SPOT, 8 for RATIO.
constexpr std::string_view RATIO = "####.###";
// Used for its length only; the ray counts themselves are printed with std::to_string.
constexpr std::string_view COUNT = "######";

constexpr int LABEL_WIDTH = 16;
constexpr size_t RADIUS_COLUMN = 20;

// Pads on the right and never cuts: a text longer than the width comes back whole and pushes the
// rest of its row along.
std::string padded(std::string_view text, size_t width) {
    std::string out(text);
    if (out.size() < width) out.resize(width, ' ');
    return out;
}

// The size test comes first because the subtraction is unsigned: a text longer than the width
// would otherwise ask for a huge run of blanks.
std::string rightAligned(std::string_view text, size_t width) {
    return text.size() >= width ? std::string(text) : std::string(width - text.size(), ' ') + std::string(text);
}

// A value in its field, or a dash where it was not computed.
std::string field(std::optional<double> value, std::string_view picture) {
    // Infinities and NaN count as not computed too. The dash takes the full picture width, so the
    // columns after it stay in place.
    if (!value || !std::isfinite(*value)) return rightAligned("-", picture.size());
    return printUsing(*value, picture);
}

// Surfaces are numbered from 1, and the one numbered surfaceCount is the focal plane. Each row is
// a 9-character number and then 14-character fields, which the literal heading matches.
void appendDesign(std::string& out, const OpticalDesign& design) {
    out += "Design (lengths in inches, angles in degrees)\n";
    out += "  Surface        Radius            CC          Tilt    Separation\n";
    for (int i = 1; i <= design.surfaceCount; ++i) {
        const Surface& s = design.surface(i);
        const bool focalPlane = i == design.surfaceCount;
        out += rightAligned(std::to_string(i), 9);
        for (const double value : {s.radius, s.conicConstant, s.tiltDeg}) out += field(value, VALUE);
        // The focal plane has no separation.
        out += focalPlane ? "    focal plane" : field(s.separation, VALUE);
        out += '\n';
    }
    // These two use the free format with 16 digits, so they are not rounded to the six decimals of
    // the columns above.
    out += "  Aperture" + formatFreeNumber(design.aperture, 16) + "inches     Field semi-angle" +
           formatFreeNumber(design.fieldAngleDeg, 16) + "degrees\n";
}

void appendResiduals(std::string& out, const ResidualTable& table) {
    out += "\nResidual aberrations (the Trace screen's values)\n";
    for (const ResidualValue& v : RESIDUAL_VALUES) {
        // Steps compare in the order of the ResidualStep enumerators, so rows that belong to steps
        // after the table's final one are left out altogether. Reordering the enumerators would
        // change which rows appear.
        if (v.step > finalStep(table)) continue;
        // The row holds a pointer to a member, which picks its value out of this table.
        const std::optional<double> value = reportedResidual(table, table.*(v.value), v.step);
        out += "  " + padded(v.label, LABEL_WIDTH) + field(value, VALUE) + '\n';
    }
    // Without a field angle there are no edge values, so the second block and its heading are
    // dropped.
    if (!table.hasFieldAngle) return;
    out += "  " + std::string(LABEL_WIDTH, ' ');
    for (const FieldEdgeSide& side : FIELD_EDGE_SIDES) out += rightAligned(side.label, VALUE.size());
    out += '\n';
    for (const FieldEdgeValue& v : FIELD_EDGE_VALUES) {
        out += "  " + padded(v.label, LABEL_WIDTH);
        // One quantity a row, one side a column. The step depends on both, and no row is skipped
        // here: a value that reportedResidual does not give shows as a dash.
        for (const FieldEdgeSide& side : FIELD_EDGE_SIDES)
            out += field(reportedResidual(table, (table.*(side.edge)).*(v.value), edgeValueStep(side, v)), VALUE);
        out += '\n';
    }
}

void appendSpots(std::string& out, const DesignReport& report) {
    out += "\nSpots on the focal surface, in its own frame (inches)\n";
    if (!report.spots) {
        out += "  none: the beam is wider than surface 1\n";
        return;
    }
    // The extra character keeps a blank between columns even when a count fills all six digits.
    out += "  " + padded("Field", 6) + rightAligned("Rays", COUNT.size() + 1) + rightAligned("Lost", COUNT.size() + 1);
    for (const std::string_view name : {"Centroid x", "Centroid y", "RMS", "Geometric"})
        out += rightAligned(name, SPOT.size()) + " ";
    out += rightAligned("RMS/Airy", RATIO.size()) + '\n';
    for (const FieldSpot& spot : report.spots->spots) {
        const SpotStatistics& s = spot.statistics;
        // When no ray landed, the centroid and the sizes have no meaning and print as dashes,
        // while the ray counts still show what happened.
        const bool landed = anyLanded(s);
        out += "  " + padded(spotFieldLabel(spot.field), 6) + rightAligned(std::to_string(s.rays), COUNT.size() + 1) +
               rightAligned(std::to_string(s.lost), COUNT.size() + 1);
        for (const double value : {s.centroidX, s.centroidY, s.rms, s.geo})
            out += field(landed ? std::optional<double>(value) : std::nullopt, SPOT) + " ";
        out += field(rmsOverAiry(report, s), RATIO) + '\n';
    }
    out += "  Airy radius " + field(report.airyRadius, SPOT) + '\n';
}

void appendFootprints(std::string& out, const DesignReport& report) {
    if (!report.spots || report.spots->footprints.empty()) return;
    out += "\nMirror footprints, in each mirror's own frame (inches)\n";
    out += "  Surface";
    for (const std::string_view name : {"x min", "x max", "y min", "y max"}) out += rightAligned(name, VALUE.size());
    out += rightAligned("Radius from vertex", RADIUS_COLUMN) + '\n';
    for (const MirrorFootprint& f : report.spots->footprints) {
        // A mirror that no ray met has no extremes, so its row stays in the table with dashes
        // instead of numbers.
        const bool met = f.points > 0;
        const auto ifMet = [met](double value) { return met ? std::optional<double>(value) : std::nullopt; };
        // The radius is formatted in 14 characters and then moved right to 20, because its
        // heading, at 18 characters, is wider than the field.
        out += rightAligned(std::to_string(f.surface), 9) + field(ifMet(f.xMin), VALUE) + field(ifMet(f.xMax), VALUE) +
               field(ifMet(f.yMin), VALUE) + field(ifMet(f.yMax), VALUE) +
               rightAligned(field(ifMet(radiusFromVertex(f)), VALUE), RADIUS_COLUMN) + '\n';
    }
}

// Takes a fraction, not a percentage: 0.25 becomes 25.00 %.
std::string percent(double fraction) { return printUsing(fraction * 100, "###.##") + " %"; }

void appendWorkshop(std::string& out, const DesignReport& report) {
    if (!report.workshop) return;
    const WorkshopFigures& w = *report.workshop;
    out += "\nWorkshop figures (inches)\n";
    out += "  Surface";
    for (const std::string_view name : {"Diameter", "Minor axis", "Major axis", "Offset"}) out += rightAligned(name, VALUE.size());
    out += '\n';
    for (const MirrorSize& m : w.mirrors) {
        out += rightAligned(std::to_string(m.surface), 9);
        for (const double value : {m.diameter, m.minorAxis, m.majorAxis, m.offset}) out += field(value, VALUE);
        if (m.ellipticalFlat) out += "  elliptical flat";
        // The stock size is matched by surface number, not by position in the list, so mirrors
        // without a stock entry simply get no remark.
        for (const StockMirror& stock : report.stockMirrors)
            if (stock.surface == m.surface) out += "  made " + printUsing(stock.diameter, "##.######");
        out += '\n';
    }
    if (w.obstruction)
        out += "  " + padded("Obstruction", 26) + percent(w.obstruction->diameterFraction) + " by diameter, " +
               percent(w.obstruction->areaFraction) + " by area\n";
    else
        out += "  " + padded("Obstruction", 26) + "none: no mirror stands in the incoming beam\n";
    out += "  " + padded("Clearance", 26) + field(w.clearance, VALUE) + '\n';
    out += "  " + padded("Fully illuminated field", 26) + field(w.fullyIlluminatedField, VALUE) + '\n';
    out += "  " + padded("75 % illuminated field", 26) + field(w.illuminated75Field, VALUE) + '\n';
    out += "  " + padded("Focal length, paraxial", 26) + field(w.focalLengthParaxial, VALUE) + "   focal ratio" +
           field(w.focalRatioParaxial, VALUE) + '\n';
    out += "  " + padded("Focal length, marginal", 26) + field(w.focalLengthMarginal, VALUE) + "   focal ratio" +
           field(w.focalRatioMarginal, VALUE) + '\n';
    out += "  Illumination  Field   Fraction   Light loss (magnitudes)\n";
    // The 16 blanks stand under the word Illumination and its margins, so the field labels start
    // under Field.
    for (const FieldIllumination& f : w.illumination)
        out += std::string(16, ' ') + padded(spotFieldLabel(f.field), 6) + field(f.fraction, "###.######") +
               field(f.lightLossMagnitudes, "#######.######") + '\n';
}

}  // namespace

std::string reportText(const DesignReport& report) {
    std::string out = "QUANDOMETRIX design report: " + printableUtf8Name(report.name) + "\n\n";
    appendDesign(out, report.design);
    appendResiduals(out, report.residuals);
    // A stopped trace does not end the report: the reason follows the residuals reached so far,
    // and each later section decides for itself whether it has data.
    if (report.residuals.failure) {
        out += "  The trace stopped: " + std::string(failureKindName(report.residuals.failure->kind)) + ", at " +
               std::string(residualStepName(report.residuals.failure->step)) + "\n";
    }
    appendSpots(out, report);
    appendFootprints(out, report);
    appendWorkshop(out, report);
    appendWavefrontText(out, report);
    return out;
}
