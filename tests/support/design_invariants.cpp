/*
 * Compares designs field by field through same(), which looks at the stored bytes. sameDesign()
 * checks the plain members first, then the medium signs, then each surface through sameSurface(),
 * and stops at the first difference. The fields are listed by hand, so a new one takes part only
 * once it is added here.
 */
#include "tests/support/design_invariants.h"

#include <cstring>

namespace {

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to one with the same bits.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool sameSurface(const Surface& a, const Surface& b) {
    return same(a.radius, b.radius) && same(a.conicConstant, b.conicConstant) && same(a.tiltDeg, b.tiltDeg) &&
           same(a.separation, b.separation) && same(a.signedRadius, b.signedRadius) && same(a.curvature, b.curvature) &&
           same(a.conicFactor, b.conicFactor) && same(a.tiltSin, b.tiltSin) && same(a.tiltCos, b.tiltCos) &&
           same(a.signedSeparation, b.signedSeparation) && same(a.radiusDisplay, b.radiusDisplay) &&
           same(a.conicConstantDisplay, b.conicConstantDisplay) && same(a.tiltDegDisplay, b.tiltDegDisplay) &&
           same(a.separationDisplay, b.separationDisplay);
}

bool sameDesign(const OpticalDesign& a, const OpticalDesign& b) {
    if (a.surfaceCount != b.surfaceCount || a.designName != b.designName || a.designLoaded != b.designLoaded)
        return false;
    if (!same(a.aperture, b.aperture) || !same(a.semiAperture, b.semiAperture) ||
        !same(a.apertureDisplay, b.apertureDisplay) || !same(a.fieldAngleDeg, b.fieldAngleDeg) ||
        !same(a.fieldAngleDegDisplay, b.fieldAngleDegDisplay) || !same(a.fieldSin, b.fieldSin) ||
        !same(a.fieldCos, b.fieldCos) || !same(a.bestFocus, b.bestFocus) || !same(a.bestTilt, b.bestTilt))
        return false;
    for (size_t i = 0; i < a.mediumSign.size(); ++i)
        if (!same(a.mediumSign[i], b.mediumSign[i])) return false;
    // Covers the whole array and not just surfaceCount entries, so values left in unused slots
    // count too.
    for (size_t i = 0; i < a.surfaces.size(); ++i)
        if (!sameSurface(a.surfaces[i], b.surfaces[i])) return false;
    return true;
}
