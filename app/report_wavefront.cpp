/*
 * Gives the wavefront results two forms: a JSON list with every coefficient and curve, and a text
 * table with the main figures and the leading terms. Both walk the fields in their stored order,
 * and both give a failed field a short entry with its reason in place of the figures. When the
 * report has no wavefront, the JSON is null and the text is left unchanged.
 */
#include "app/report_wavefront.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "analysis/design_report.h"
#include "analysis/zernike_ranking.h"
#include "app/report_words.h"

namespace {

using Json = nlohmann::ordered_json;

// JSON has no notation for infinity or NaN, so such values become null.
Json number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value;
}

// A value that is not finite keeps its place as null. Dropping it would shift the later entries
// against the matching list, such as radius against diffraction.
Json numbers(const std::vector<double>& values) {
    Json list = Json::array();
    for (double v : values) list.push_back(number(v));
    return list;
}

// The value printed in the format; a value that prints as zero prints
// without a sign, so that a tiny negative term reads 0.0000, not -0.0000.
std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    // For example, -0.00003 in %9.4f prints as -0.0000: it has a minus sign and no digit from 1 to
    // 9, so zero is printed in its place, in the same format and width.
    const std::string_view printed(buffer);
    if (printed.find('-') != std::string_view::npos && printed.find_first_of("123456789") == std::string_view::npos)
        std::snprintf(buffer, sizeof buffer, format, 0.0);
    return buffer;
}

}  // namespace

Json wavefrontJson(const DesignReport& report) {
    if (!report.wavefront) return nullptr;
    // Made an array explicitly, so that without fields the result is an empty list and not null,
    // which means no wavefront at all.
    Json list = Json::array();
    for (const FieldWavefront& f : report.wavefront->fields) {
        if (f.failure) {
            // A failed field has these two keys only, so a reader must look for "failure" before
            // using the figures.
            list.push_back({{"field", spotFieldLabel(f.field)}, {"failure", failureKindName(*f.failure)}});
            continue;
        }
        Json zernike = Json::array();
        for (const ZernikeCoefficient& z : f.zernike)
            zernike.push_back({{"index", z.index}, {"name", z.name}, {"coefficient_waves", number(z.coefficientWaves)}});
        list.push_back({{"field", spotFieldLabel(f.field)},
                        {"rms_waves", number(f.rmsWaves)},
                        {"pv_waves", number(f.pvWaves)},
                        {"rms_waves_defocus_removed", number(f.rmsWavesDefocusRemoved)},
                        {"strehl", number(f.strehl)},
                        {"strehl_marechal", number(f.strehlMarechal)},
                        {"obstructed_fraction", number(f.obstructedFraction)},
                        {"zernike", zernike},
                        {"encircled_energy",
                         {{"radius", numbers(f.encircledRadius)},
                          {"diffraction", numbers(f.encircledDiffraction)},
                          {"geometric", numbers(f.encircledGeometric)}}},
                        {"mtf",
                         {{"frequency", numbers(f.mtfFrequency)},
                          {"sagittal", numbers(f.mtfSagittal)},
                          {"tangential", numbers(f.mtfTangential)},
                          {"diffraction_limit", numbers(f.mtfDiffractionLimit)}}}});
    }
    return list;
}

void appendWavefrontText(std::string& out, const DesignReport& report) {
    if (!report.wavefront) return;
    // Seven significant digits, in exponent form when small: 0.000022 prints as 2.2e-05.
    out += "\nWavefront (waves of " + formatted("%.7g", report.wavefront->wavelength) + " " + report.units +
           "; piston and tilt removed)\n";
    out += "  field       RMS      P-V   RMS-foc   Strehl  Marechal  obstructed  largest Zernike terms\n";
    for (const FieldWavefront& f : report.wavefront->fields) {
        std::string line = "  " + std::string(spotFieldLabel(f.field));
        // The margin and the longest label, "centre", take 8 characters, so 9 makes all rows start
        // their figures in the same column. A longer label would be cut here.
        line.resize(9, ' ');
        if (f.failure) {
            out += line + "  " + std::string(failureKindName(*f.failure)) + "\n";
            continue;
        }
        line += formatted("%9.4f", f.rmsWaves) + formatted("%9.4f", f.pvWaves) +
                formatted("%10.4f", f.rmsWavesDefocusRemoved) + formatted("%9.4f", f.strehl) +
                formatted("%10.4f", f.strehlMarechal) + formatted("%12.4f", f.obstructedFraction) + "  ";
        bool first = true;
        // The comma goes before each term but the first, so fewer than three terms leave no stray
        // separator. The coefficients keep their signs.
        for (const ZernikeCoefficient& z : largestAberrationTerms(f.zernike, 3)) {
            if (!first) line += ", ";
            line += std::string(z.name) + formatted(" %.4f", z.coefficientWaves);
            first = false;
        }
        out += line + "\n";
    }
}
