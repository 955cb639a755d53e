/*
 * Turns a focal-plane position into the pixels that stand for it in the spot diagram. samplePixels
 * picks the mapping by pass; each mapping scales the offsets, floors them to whole pixels and adds
 * the centres. The caller must first set the centres, scale and reference of the pass in
 * PlotState. Just the y field measures y from referenceY; the other passes take it from zero.
 */
#include "plot/pixel_mapping.h"

#include <cmath>

namespace {

// floor of a scaled focal-plane offset as a pixel count. Offsets beyond any
// screen (far past 16 bits) and NaN become a count far outside it, so their
// pixels are skipped like any other off-screen point.
int64_t pixelOffset(double scaled) {
    // 2^31 is exact as a double and leaves ample room in 64 bits for the 16-bit centres and shifts
    // added later.
    constexpr double FAR_OUTSIDE = 2147483648.0;
    const double whole = std::floor(scaled);
    // Written as a negated comparison so that NaN is caught too, ending on the positive side.
    // Converting such values to an integer directly would be undefined.
    if (!(std::fabs(whole) < FAR_OUTSIDE)) return static_cast<int64_t>(whole < 0 ? -FAR_OUTSIDE : FAR_OUTSIDE);
    return static_cast<int64_t>(whole);
}

SamplePixels fieldYPixels(const DisplayProfile& profile, const PlotState& plot, double x, double y) {
    const int64_t column =
        plot.spotCentreX + pixelOffset((plot.referenceX - x) * static_cast<double>(plot.currentScaleX));
    // Floored once and then added and subtracted, so both rows lie equally far from spotCentreY;
    // flooring each sign separately would turn 2.5 into 2 and -3.
    const int64_t v = profile.plotShiftY + pixelOffset((y - plot.referenceY) * static_cast<double>(profile.plotScaleY));
    return {{{{column, plot.spotCentreY + v}, {column, plot.spotCentreY - v}}}, 2};
}

SamplePixels mirroredFieldsPixels(const DisplayProfile& profile, const PlotState& plot, double x, double y) {
    const double scaleX = static_cast<double>(plot.currentScaleX);
    const double scaleY = static_cast<double>(profile.plotScaleY);
    const int64_t dx = pixelOffset((plot.referenceX - x) * scaleX);
    const int64_t dy = pixelOffset(y * scaleY);
    // The upper and lower spots are the traced spot turned by a quarter turn.
    const int64_t ex = pixelOffset(y * scaleX);
    const int64_t ey = pixelOffset((plot.referenceX - x) * scaleY);
    // The two columns mirror each other about plotCentreX: with centre 320, shift 100 and dx 3
    // they are 223 and 417. The rows below pair up about plotCentreY in the same way.
    const int64_t leftColumn = profile.plotCentreX + dx - plot.currentShiftX;
    const int64_t rightColumn = profile.plotCentreX + plot.currentShiftX - dx;
    const int64_t upperRow = profile.plotCentreY + ey - profile.plotShiftY;
    const int64_t lowerRow = profile.plotCentreY + profile.plotShiftY - ey;
    return {{{
                {leftColumn, plot.spotCentreY + dy},
                {leftColumn, plot.spotCentreY - dy},
                {rightColumn, plot.spotCentreY + dy},
                {rightColumn, plot.spotCentreY - dy},
                {plot.spotCentreX - ex, upperRow},
                {plot.spotCentreX + ex, upperRow},
                {plot.spotCentreX - ex, lowerRow},
                {plot.spotCentreX + ex, lowerRow},
            }},
            8};
}

}  // namespace

SamplePixels mirroredPairPixels(const DisplayProfile& profile, const PlotState& plot, double x, double y) {
    const int64_t column = plot.spotCentreX + pixelOffset((plot.referenceX - x) * static_cast<double>(plot.currentScaleX));
    const int64_t d = pixelOffset(y * static_cast<double>(profile.plotScaleY));
    return {{{{column, plot.spotCentreY + d}, {column, plot.spotCentreY - d}}}, 2};
}

SamplePixels samplePixels(const DisplayProfile& profile, const PlotState& plot, SpotPass pass, double x, double y) {
    switch (pass) {
        case SpotPass::YField: return fieldYPixels(profile, plot, x, y);
        case SpotPass::MirroredFields: return mirroredFieldsPixels(profile, plot, x, y);
        case SpotPass::Centre:
        case SpotPass::MinusXField:
        case SpotPass::PlusXField: break;
    }
    return mirroredPairPixels(profile, plot, x, y);
}
