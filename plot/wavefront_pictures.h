#pragma once
// The report's pictures of the wavefront analysis: the image of each field
// point (its point-spread function on a log scale) and the wavefront error
// over its pupil in false colour, one panel a field point side by side, each
// with its title and one labelled scale for all. Text is drawn in the
// program's glyph font (8x14 cells).
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/wavefront.h"

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width·height·3, row by row from the top
};

// The panels' size and place, for the pictures and for whoever reads them.
namespace wavefront_picture {
constexpr int PANEL = 256;         // pixels along each side of a panel
constexpr int MARGIN = 8;          // around and between the panels
constexpr int TITLE_HEIGHT = 20;   // above the panels: each panel's title
constexpr int FOOTER_HEIGHT = 20;  // below them: what the picture shows
constexpr int SCALE_WIDTH = 16;    // the scale's bar, right of the panels
constexpr int SCALE_LABELS = 56;   // its labels, right of the bar
// The PSF panels show the middle PSF_CROP samples of the grid, each
// PANEL / PSF_CROP pixels wide, +y up.
constexpr int PSF_CROP = 64;
// The left edge of panel k.
constexpr int panelLeft(int k) { return MARGIN + k * (PANEL + MARGIN); }
constexpr int PANEL_TOP = TITLE_HEIGHT;
}  // namespace wavefront_picture

// The lowest intensity the PSF's log scale shows: six decades below the
// unaberrated peak.
constexpr double PSF_FLOOR = 1e-6;

// The PSF panels: grey log10(intensity / unaberrated peak) from PSF_FLOOR
// (black) to 1 (white), with the scale's decades labelled. `titles` names the
// field points in the analysis' order; `unit` the design's unit.
RgbImage psfPicture(const WavefrontAnalysis& analysis, const std::vector<std::string>& titles,
                    const std::string& unit);

// The wavefront error (piston and tilt removed) over each pupil, +y up, in
// one false-colour scale symmetric about 0 for all field points, labelled in
// waves; stopped and obstructed parts of the pupil are black.
RgbImage wavefrontMapPicture(const WavefrontAnalysis& analysis, const std::vector<std::string>& titles,
                             const std::string& unit);
