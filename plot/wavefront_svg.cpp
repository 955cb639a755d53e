/*
 * Turns a WavefrontAnalysis into SVG text. Each of the four public functions first takes the field
 * points without a failure from traced(), sizes an SvgDocument, draws into it and returns what
 * finish() gives. The two map figures place one square panel per field point; drawMap asks a
 * callback for a fraction from 0 to 1, colourOf turns it into a colour, and colourBar closes the
 * figure with the same colours. The two curve figures scale a PlotArea by largestLast and draw
 * polylines on it. With no usable field point the heading and the colour bar or axes are still
 * drawn.
 */
#include "plot/wavefront_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Panel p starts at LEFT + p * (PANEL + GAP), so the first three stand at 20, 200 and 380.
constexpr double PANEL = 150;
constexpr double GAP = 30;
constexpr double TOP = 40;
constexpr double LEFT = 20;
constexpr int MAP_CELLS = 40;    // cells drawn across a map
constexpr double PSF_DECADES = 4;  // the log scale from 1e-4 of the peak to the peak

// A fraction of 0 gives #0000ff, 0.25 gives #8080ff, 0.5 gives #ffffff and 1 gives #ff0000. Values
// beyond either end take that end's colour.
std::string colourOf(double fraction) {
    // Blue through white to red.
    const double f = std::clamp(fraction, 0.0, 1.0);
    const int r = static_cast<int>(std::lround(f < 0.5 ? 255 * 2 * f : 255));
    const int b = static_cast<int>(std::lround(f > 0.5 ? 255 * 2 * (1 - f) : 255));
    const int g = static_cast<int>(std::lround(255 * (1 - 2 * std::fabs(f - 0.5))));
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    return text;
}

// The pointers refer into wavefront.fields, so they hold only while the analysis lives and its
// vector is unchanged. Failed field points leave no gap: a panel's number is its place in this
// list, not in wavefront.fields.
std::vector<const FieldWavefront*> traced(const WavefrontAnalysis& wavefront) {
    std::vector<const FieldWavefront*> fields;
    for (const FieldWavefront& f : wavefront.fields)
        if (!f.failure) fields.push_back(&f);
    return fields;
}

// The largest last entry of each field point's `values`: where an axis over them all ends; 0 when none has any.
double largestLast(const std::vector<const FieldWavefront*>& fields, std::vector<double> FieldWavefront::*values) {
    // Only the last entries are compared, so each list must ascend for the axis to cover all its
    // points.
    double largest = 0;
    for (const FieldWavefront* f : fields)
        if (!(f->*values).empty()) largest = std::max(largest, (f->*values).back());
    return largest;
}

std::string strokeOf(const FieldWavefront& f) { return std::string("stroke=\"") + fieldColour(f.field) + "\""; }

// A map of `cells`×`cells` values in panel p, each averaged from the grid of side n it covers.
template <typename ValueAt>
void drawMap(SvgDocument& svg, double left, double top, int n, ValueAt&& value) {
    // A grid finer than MAP_CELLS is thinned to 40 cells a side; a coarser one keeps its own
    // cells, drawn larger.
    const int cells = std::min(MAP_CELLS, n);
    const double size = PANEL / cells;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Each drawn cell takes its value from a single grid point. With n = 128 and 40 cells,
            // i = 1 reads column 3 and i = 39 reads column 124, so the index stays below n.
            const int gi = i * n / cells;
            const int gj = j * n / cells;
            const std::optional<double> fraction = value(gi, gj);
            // A cell without a value is left undrawn and the background shows through, as outside
            // the pupil.
            if (!fraction) continue;
            // SVG's y runs downwards, so the row is flipped to put j = 0 at the bottom. The extra
            // 0.3 makes neighbours overlap, which keeps hairline seams from showing between them.
            svg.rect(left + i * size, top + (cells - 1 - j) * size, size + 0.3, size + 0.3,
                     "fill=\"" + colourOf(*fraction) + "\"");
        }
    // The frame comes last so that it lies over the cells' edges.
    svg.rect(left, top, PANEL, PANEL, "fill=\"none\" stroke=\"#999999\"");
}

// Needs max > min, because the number positions divide by their difference. Both callers meet
// this: one passes -range and range with range above 0, the other -4 and 0.
void colourBar(SvgDocument& svg, double left, double top, double min, double max, const std::string& label) {
    constexpr int STEPS = 20;
    // Steps are stacked from the bottom up and coloured by their middle value: k = 0 takes 0.025
    // and k = 19 takes 0.975.
    for (int k = 0; k < STEPS; ++k)
        svg.rect(left, top + PANEL - (k + 1) * PANEL / STEPS, 14, PANEL / STEPS + 0.3,
                 "class=\"colour-bar\" fill=\"" + colourOf((k + 0.5) / STEPS) + "\"");
    svg.rect(left, top, 14, PANEL, "fill=\"none\" stroke=\"black\"");
    for (const double v : {min, (min + max) / 2, max}) {
        const double y = top + PANEL - (v - min) / (max - min) * PANEL;
        svg.text(left + 18, y + 4, shortNumber(v),
                 "class=\"axis-number\" data-axis=\"colour\" data-value=\"" + shortNumber(v) + "\" font-size=\"10\"");
    }
    svg.text(left, top + PANEL + 16, label, "class=\"axis-label\"");
}

// With extra = 0 this is the left edge of the colour bar, just after the last panel's gap. Three
// panels give 560, and the 110 added for the document's width leaves room for the bar and its
// numbers.
double panelsWidth(size_t panels, double extra) { return LEFT + static_cast<double>(panels) * (PANEL + GAP) + extra; }

}  // namespace

std::string opdMapSvg(const WavefrontAnalysis& wavefront, const FigureStyle& style) {
    const auto fields = traced(wavefront);
    SvgDocument svg(panelsWidth(fields.size(), 110), TOP + PANEL + 60, style.designName + ": wavefront error", "opd-map");
    svg.heading(style.designName + ": wavefront error over the pupil (waves)");
    // One range serves all the panels, so equal colours mean equal errors across field points.
    // Only cells with light count, since the others are not drawn.
    double range = 0;
    for (const FieldWavefront* f : fields)
        for (size_t k = 0; k < f->pupil.opdWaves.size(); ++k)
            if (f->pupil.amplitude[k] > 0) range = std::max(range, std::fabs(f->pupil.opdWaves[k]));
    // A perfect wavefront, or an infinite error, falls back to 1 wave, which keeps the division by
    // 2 * range and the colour bar's scale usable.
    if (!(range > 0) || !std::isfinite(range)) range = 1;
    for (size_t p = 0; p < fields.size(); ++p) {
        const FieldWavefront& f = *fields[p];
        const int n = f.pupil.cellsAcross;
        const double left = LEFT + static_cast<double>(p) * (PANEL + GAP);
        drawMap(svg, left, TOP, n, [&](int i, int j) -> std::optional<double> {
            const auto k = static_cast<size_t>(j * n + i);
            if (k >= f.pupil.amplitude.size() || !(f.pupil.amplitude[k] > 0)) return std::nullopt;
            // Zero error lands on 0.5, which is white. With a range of 0.5 waves, an error of 0.25
            // gives 0.75, halfway to red.
            return (f.pupil.opdWaves[k] + range) / (2 * range);
        });
        svg.text(left + PANEL / 2, TOP + PANEL + 16, style.fieldLabel(f.field), "class=\"field-label\" text-anchor=\"middle\"");
        svg.text(left + PANEL / 2, TOP + PANEL + 32, "RMS " + shortNumber(f.rmsWaves) + " waves",
                 "class=\"rms\" text-anchor=\"middle\" data-value=\"" + shortNumber(f.rmsWaves) + "\"");
    }
    colourBar(svg, panelsWidth(fields.size(), 0), TOP, -range, range, "waves");
    return svg.finish();
}

std::string psfSvg(const WavefrontAnalysis& wavefront, const FigureStyle& style) {
    const auto fields = traced(wavefront);
    SvgDocument svg(panelsWidth(fields.size(), 110), TOP + PANEL + 60, style.designName + ": point-spread function", "psf");
    svg.heading(style.designName + ": point-spread function, log scale");
    for (size_t p = 0; p < fields.size(); ++p) {
        const FieldWavefront& f = *fields[p];
        const ImageFigures& image = f.image;
        const int n = image.gridSize;
        // The middle quarter of the grid's side: the core and its first rings.
        const int shown = std::max(n / 4, 1);
        // Centres the window on n / 2: a grid of 256 shows 64 samples, from 96 to 159. The
        // callback's i and j count from the window's corner, so first is added to both.
        const int first = n / 2 - shown / 2;
        const double left = LEFT + static_cast<double>(p) * (PANEL + GAP);
        drawMap(svg, left, TOP, shown, [&](int i, int j) -> std::optional<double> {
            const auto k = static_cast<size_t>((first + j) * n + first + i);
            if (k >= image.intensity.size()) return std::nullopt;
            // The floor keeps log10 finite for a zero intensity; it lies far below the scale's
            // lower end, so it still draws as full blue.
            const double value = std::max(image.intensity[k], 1e-12);
            // Maps the four decades onto 0 to 1: an intensity of 1 gives 1, 0.01 gives 0.5, and
            // 0.0001 or less gives 0.
            return std::clamp(1 + std::log10(value) / PSF_DECADES, 0.0, 1.0);
        });
        // The real width of the panel in micrometres. The bar is drawn in proportion to it, so a
        // bar of 10 in a side of 30 would be 50 wide.
        const double side = shown * image.sampleSpacing * style.micrometresPerUnit;
        const double bar = roundLength(side / 3);
        svg.scaleBar(left + 4, TOP + PANEL - 6, bar / side * PANEL, bar, "µm");
        svg.text(left + PANEL / 2, TOP + PANEL + 16, style.fieldLabel(f.field), "class=\"field-label\" text-anchor=\"middle\"");
        svg.text(left + PANEL / 2, TOP + PANEL + 32, "Strehl " + shortNumber(f.strehl),
                 "class=\"strehl\" text-anchor=\"middle\" data-value=\"" + shortNumber(f.strehl) + "\"");
    }
    colourBar(svg, panelsWidth(fields.size(), 0), TOP, -PSF_DECADES, 0, "log10 of peak");
    return svg.finish();
}

std::string mtfSvg(const WavefrontAnalysis& wavefront, const FigureStyle& style) {
    const auto fields = traced(wavefront);
    SvgDocument svg(640, 380, style.designName + ": MTF", "mtf");
    svg.heading(style.designName + ": MTF, tangential solid, sagittal dashed, diffraction limit black");
    const double cutoff = largestLast(fields, &FieldWavefront::mtfFrequency);
    // Dividing a frequency in cycles per design unit by this gives cycles per millimetre. For a
    // unit of 25400 µm it is 25.4, and 2540 cycles per unit become 100 cycles/mm.
    const double perMm = style.micrometresPerUnit / 1000;  // design units per millimetre
    const PlotArea area{80, 50, 500, 260, {0, cutoff > 0 ? cutoff / perMm : 1, "spatial frequency (cycles/mm)"}, {0, 1, "modulation"}};
    svg.axes(area);
    // A curve stops at the shorter of its values and the frequencies, so a missing set of values
    // gives no points.
    auto curve = [&](const FieldWavefront& f, const std::vector<double>& values, const std::string& attributes) {
        std::vector<SvgPoint> points;
        for (size_t k = 0; k < values.size() && k < f.mtfFrequency.size(); ++k)
            points.push_back({area.toX(f.mtfFrequency[k] / perMm), area.toY(std::clamp(values[k], 0.0, 1.0))});
        svg.polyline(points, attributes);
    };
    for (const FieldWavefront* f : fields) {
        const std::string colour = strokeOf(*f);
        curve(*f, f->mtfTangential, "class=\"mtf\" " + colour);
        curve(*f, f->mtfSagittal, "class=\"mtf\" stroke-dasharray=\"5 3\" " + colour);
    }
    // The limit is drawn once, from the first usable field point and against that point's own
    // frequencies. Coming after the field curves, it lies on top of them.
    if (!fields.empty()) curve(*fields.front(), fields.front()->mtfDiffractionLimit, "class=\"mtf-limit\" stroke=\"black\"");
    double legendY = 70;
    for (const FieldWavefront* f : fields) {
        svg.text(area.left + area.width - 110, legendY, style.fieldLabel(f->field), std::string("fill=\"") + fieldColour(f->field) + "\"");
        legendY += 14;
    }
    return svg.finish();
}

// airyRadius is in design units, like encircledRadius; both are multiplied by um for the axis.
std::string encircledEnergySvg(const WavefrontAnalysis& wavefront, double airyRadius, const FigureStyle& style) {
    const auto fields = traced(wavefront);
    SvgDocument svg(640, 380, style.designName + ": encircled energy", "encircled-energy");
    svg.heading(style.designName + ": encircled energy, diffraction solid, geometric dashed");
    const double largest = largestLast(fields, &FieldWavefront::encircledRadius);
    const double um = style.micrometresPerUnit;
    const PlotArea area{80, 50, 500, 260, {0, largest > 0 ? largest * um : 1, "radius (µm)"}, {0, 1, "energy fraction"}};
    svg.axes(area);
    for (const FieldWavefront* f : fields) {
        const std::string colour = strokeOf(*f);
        // Iterating over addresses lets the dash test below recognise the geometric curve by its
        // pointer.
        for (const auto* values : {&f->encircledDiffraction, &f->encircledGeometric}) {
            std::vector<SvgPoint> points;
            for (size_t k = 0; k < values->size() && k < f->encircledRadius.size(); ++k)
                points.push_back({area.toX(f->encircledRadius[k] * um), area.toY(std::clamp((*values)[k], 0.0, 1.0))});
            svg.polyline(points, "class=\"encircled\" " + colour + (values == &f->encircledGeometric ? " stroke-dasharray=\"5 3\"" : ""));
        }
    }
    // The marker is left out when there is no positive radius or when it would fall to the right
    // of the plot.
    if (airyRadius > 0 && airyRadius * um <= area.x.max) {
        const double x = area.toX(airyRadius * um);
        svg.line({x, area.top}, {x, area.top + area.height}, "class=\"airy\" stroke=\"#c0392b\" stroke-dasharray=\"2 2\"");
        svg.text(x + 4, area.top + 14, "Airy radius", "fill=\"#c0392b\" font-size=\"10\"");
    }
    return svg.finish();
}
