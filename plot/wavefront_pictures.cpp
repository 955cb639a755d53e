/*
 * Paints wavefront results pixel by pixel into an RGB image with one panel per field point, a
 * colour scale at the right and a footer line. Both public functions start from a black picture,
 * draw the titles, map each panel pixel back to a sample of the field's grid, and turn its value
 * into a level t from 0 to 1 for a colour function. The same function is then handed to drawScale,
 * which keeps the bar and the panels in agreement. A field with a failure keeps its title over a
 * black panel.
 */
#include "plot/wavefront_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/glyph_font.h"

namespace {

using namespace wavefront_picture;

constexpr int GLYPH_WIDTH = 8;
constexpr int GLYPH_HEIGHT = 14;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour WHITE = {255, 255, 255};
constexpr Colour GREY = {96, 96, 96};

// The picture's size for the field points: the panels, then the scale and its labels.
RgbImage blankPicture(size_t panels) {
    RgbImage image;
    // panelLeft(panels) is where a further panel would start, so it already includes the last gap.
    // Three panels give 800 + 16 + 56 = 872 by 20 + 256 + 20 = 296 pixels.
    image.width = panelLeft(static_cast<int>(panels)) + SCALE_WIDTH + SCALE_LABELS;
    image.height = TITLE_HEIGHT + PANEL + FOOTER_HEIGHT;
    // Zero bytes make the picture black, and whatever is not painted later stays so. The casts
    // come before the products so that these are not formed in int.
    image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 0);
    return image;
}

void setPixel(RgbImage& image, int x, int y, Colour colour) {
    // Clipping here lets drawText run over the picture's edges without checks of its own.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    image.rgb[at] = colour.r;
    image.rgb[at + 1] = colour.g;
    image.rgb[at + 2] = colour.b;
}

// ASCII text in the glyph font, its top left corner at (x, y).
void drawText(RgbImage& image, int x, int y, const std::string& text, Colour colour) {
    // The character is cast to uint8_t because a plain char may be signed and would give a
    // negative code. Pixels outside the glyph's strokes are left alone, so text lies over what is
    // there.
    for (size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < GLYPH_HEIGHT; ++row)
            for (int column = 0; column < GLYPH_WIDTH; ++column)
                if (glyphPixel(static_cast<uint8_t>(text[i]), column, row, GLYPH_HEIGHT))
                    setPixel(image, x + static_cast<int>(i) * GLYPH_WIDTH + column, y + row, colour);
}

// The panels' titles, centred above them.
void drawTitles(RgbImage& image, const std::vector<std::string>& titles) {
    for (size_t k = 0; k < titles.size(); ++k) {
        // Ten characters are 80 pixels wide and start 88 into the panel. Beyond 32 characters the
        // offset turns negative and the title spreads over its neighbours' space.
        const int width = static_cast<int>(titles[k].size()) * GLYPH_WIDTH;
        drawText(image, panelLeft(static_cast<int>(k)) + (PANEL - width) / 2, (TITLE_HEIGHT - GLYPH_HEIGHT) / 2,
                 titles[k], WHITE);
    }
}

// The scale right of the panels: a bar from 0 (bottom) to 1 (top) in the
// picture's colours, each label beside its level.
template <typename ColourOf>
void drawScale(RgbImage& image, int panels, ColourOf colourOf, const std::vector<std::pair<double, std::string>>& labels) {
    const int left = panelLeft(panels);
    for (int y = 0; y < PANEL; ++y) {
        // Dividing by PANEL - 1 makes both ends exact: the top row gets 1 and the bottom row 0.
        const Colour colour = colourOf(static_cast<double>(PANEL - 1 - y) / (PANEL - 1));
        for (int x = 0; x < SCALE_WIDTH; ++x) setPixel(image, left + x, PANEL_TOP + y, colour);
    }
    for (const auto& [level, text] : labels) {
        // Levels count upwards but rows downwards, hence 1 - level. Level 0.5 gives 127.5, rounded
        // to 128, so row 148 of the picture.
        const int y = PANEL_TOP + static_cast<int>(std::lround((1 - level) * (PANEL - 1)));
        // Half a glyph is taken off to centre the text on its level. For levels 0 and 1 the text
        // starts at rows 268 and 13, so the clamp comes into play only for levels outside that
        // range.
        drawText(image, left + SCALE_WIDTH + 6, std::clamp(y - GLYPH_HEIGHT / 2, 0, image.height - GLYPH_HEIGHT), text,
                 WHITE);
    }
}

// The clamp must come before the conversion, as a value outside 0 to 255 would wrap in a uint8_t.
// The ramps of falseColourOf go beyond both ends and depend on this.
uint8_t level255(double t) { return static_cast<uint8_t>(std::lround(255 * std::clamp(t, 0.0, 1.0))); }

Colour greyOf(double t) {
    const uint8_t v = level255(t);
    return {v, v, v};
}

// Blue through cyan, green and yellow to red as t goes from 0 to 1.
Colour falseColourOf(double t) {
    // Each channel is full while 4t is within 0.5 of its centre and fades to nothing at 1.5. At t
    // = 0.5 green is 255 and red and blue are 128; at t = 0 only blue is left, at 128, and at t =
    // 1 only red.
    const auto ramp = [t](double centre) { return level255(1.5 - std::fabs(4 * t - centre)); };
    return {ramp(3), ramp(2), ramp(1)};
}

// The format must take exactly one double. Results longer than 31 characters are cut off.
std::string formatted(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

RgbImage psfPicture(const WavefrontAnalysis& analysis, const std::vector<std::string>& titles, const std::string& unit) {
    RgbImage image = blankPicture(analysis.fields.size());
    drawTitles(image, titles);
    const double decades = -std::log10(PSF_FLOOR);
    // PANEL must be a multiple of PSF_CROP: 256 / 64 gives blocks of 4 by 4 pixels. With a
    // remainder, the last pixels would reach samples beyond the crop.
    const int magnification = PANEL / PSF_CROP;
    // Holds the width of the last field drawn, for the footer, and stays 0 when every field has
    // failed.
    double panelWidth = 0;
    for (size_t k = 0; k < analysis.fields.size(); ++k) {
        const FieldWavefront& field = analysis.fields[k];
        if (field.failure) continue;
        const ImageFigures& psf = field.image;
        const int p = psf.gridSize;
        // Centres the crop on sample p / 2. A grid of 256 shows samples 96 to 159. The grid must
        // be at least PSF_CROP wide, or the first index is negative.
        const int first = p / 2 - PSF_CROP / 2;
        panelWidth = PSF_CROP * psf.sampleSpacing;
        for (int py = 0; py < PANEL; ++py)
            for (int px = 0; px < PANEL; ++px) {
                // Picture rows run downwards while grid rows run towards +y, so the top pixel row
                // reads sample first + 63 and the bottom one reads first.
                const int row = first + (PANEL - 1 - py) / magnification;
                const int column = first + px / magnification;
                const double intensity = psf.intensity[static_cast<size_t>(row) * static_cast<size_t>(p) +
                                                       static_cast<size_t>(column)];
                // The floor keeps log10 away from zero and maps to t = 0. An intensity of 0.001
                // gives (-3 + 6) / 6 = 0.5, a middle grey.
                const double t = (std::log10(std::max(intensity, PSF_FLOOR)) + decades) / decades;
                setPixel(image, panelLeft(static_cast<int>(k)) + px, PANEL_TOP + py, greyOf(t));
            }
    }
    std::vector<std::pair<double, std::string>> labels;
    // The levels follow the same mapping as t above, so 1e-3 stands at 1 - 3/6 = 0.5. Changing one
    // formula means changing the other.
    for (int d = 0; d <= static_cast<int>(decades); ++d)
        labels.emplace_back(1 - d / decades, d == 0 ? std::string("1") : "1e-" + std::to_string(d));
    drawScale(image, static_cast<int>(analysis.fields.size()), greyOf, labels);
    drawText(image, MARGIN, TITLE_HEIGHT + PANEL + (FOOTER_HEIGHT - GLYPH_HEIGHT) / 2,
             "log PSF; panels " + formatted("%.4g", panelWidth) + " " + unit + " wide",
             GREY);
    return image;
}

RgbImage wavefrontMapPicture(const WavefrontAnalysis& analysis, const std::vector<std::string>& titles,
                             const std::string& unit) {
    RgbImage image = blankPicture(analysis.fields.size());
    drawTitles(image, titles);
    // One scale for all: symmetric about 0, up to the largest error of any passing ray.
    double largest = 0;
    // Only cells with some amplitude and a finite error count, so values stored for blocked cells
    // cannot stretch the scale.
    for (const FieldWavefront& field : analysis.fields)
        for (size_t i = 0; i < field.pupil.opdWaves.size(); ++i)
            if (field.pupil.amplitude[i] > 0 && std::isfinite(field.pupil.opdWaves[i]))
                largest = std::max(largest, std::fabs(field.pupil.opdWaves[i]));
    // Without any error the division below would be 0 / 0. With 1 instead, a perfect wavefront
    // appears in the middle green, between labels of +1 and -1.
    if (largest == 0) largest = 1;
    for (size_t k = 0; k < analysis.fields.size(); ++k) {
        const PupilFunction& pupil = analysis.fields[k].pupil;
        const int m = pupil.cellsAcross;
        // The test for m == 0 also guards the next step, which dereferences the largest element
        // and needs a pupil with cells.
        if (analysis.fields[k].failure || m == 0) continue;
        // Cells the circle only grazes carry the rounding residue of their
        // area (1e-13 of a cell) and show nothing.
        const double shown = *std::max_element(pupil.amplitude.begin(), pupil.amplitude.end()) * 1e-6;
        for (int py = 0; py < PANEL; ++py)
            for (int px = 0; px < PANEL; ++px) {
                // Multiplying before dividing keeps the index below m for any cell count: with m =
                // 100, pixel 255 gives 25500 / 256 = 99. Cells may differ by a pixel in width when
                // m does not divide PANEL.
                const int row = (PANEL - 1 - py) * m / PANEL;
                const int column = px * m / PANEL;
                const size_t at = static_cast<size_t>(row) * static_cast<size_t>(m) + static_cast<size_t>(column);
                // Skipped pixels keep the black background.
                if (!(pupil.amplitude[at] > shown)) continue;
                // Shifts the signed error to 0 to 1 with zero error at 0.5. If the largest is 0.2
                // waves, an error of 0.1 gives 0.75, which is orange.
                const double t = (pupil.opdWaves[at] / largest + 1) / 2;
                setPixel(image, panelLeft(static_cast<int>(k)) + px, PANEL_TOP + py, falseColourOf(t));
            }
    }
    // The levels 1, 0.5 and 0 are where the mapping above puts the largest error, zero and its
    // negative. The plus in the format gives the upper label its sign.
    drawScale(image, static_cast<int>(analysis.fields.size()), falseColourOf,
              {{1, formatted("%+.3g", largest)}, {0.5, "0"}, {0, formatted("%+.3g", -largest)}});
    drawText(image, MARGIN, TITLE_HEIGHT + PANEL + (FOOTER_HEIGHT - GLYPH_HEIGHT) / 2,
             "OPD in waves of " + formatted("%.4g", analysis.wavelength) + " " + unit,
             GREY);
    return image;
}
