#include "tests/support/design_invariants.h"

#include <cmath>
#include <cstring>

namespace {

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

namespace {

// A display copy equals its double rounded to single precision, and both are finite.
bool displayCopyOf(float copy, double value) {
    return std::isfinite(value) && std::isfinite(copy) && same(copy, static_cast<float>(value));
}

std::string at(const char* what, int i) { return std::string(what) + " of surface " + std::to_string(i); }

}  // namespace

std::string designInvariantViolation(const OpticalDesign& design) {
    const int count = design.surfaceCount;
    if (!design.designLoaded) return count == 0 ? "" : "a surface count without a design";
    if (count < 1 || count > MAX_SURFACES) return "surface count outside 1..18";
    for (int i = 1; i <= count + 1; ++i) {
        const double sign = design.mediumSignAt(i);
        if (sign != 1 && sign != -1) return at("direction sign", i) + " is not +1 or -1";
    }
    for (int i = 1; i <= count; ++i) {
        const Surface& s = design.surface(i);
        const double sign = design.mediumSignAt(i);
        if (!same(s.signedRadius, -sign * s.radius) || !same(s.radius, -sign * s.signedRadius))
            return at("signed radius", i);
        // One of the two is derived from the other, exactly; the other way holds up to rounding.
        if (!same(s.conicFactor, 1 - s.conicConstant) && !same(s.conicConstant, 1 - s.conicFactor))
            return at("conic factor", i);
        if (!same(s.curvature, s.signedRadius == 0 ? 0.0 : 1 / s.signedRadius)) return at("curvature", i);
        if (!displayCopyOf(s.radiusDisplay, s.radius)) return at("radius display copy", i);
        if (!displayCopyOf(s.conicConstantDisplay, s.conicConstant)) return at("conic display copy", i);
        if (!displayCopyOf(s.tiltDegDisplay, s.tiltDeg)) return at("tilt display copy", i);
        if (i == count) continue;  // the focal plane's separation is never used
        if (!same(s.signedSeparation, -sign * s.separation) || !same(s.separation, -sign * s.signedSeparation))
            return at("signed separation", i);
        if (!displayCopyOf(s.separationDisplay, s.separation)) return at("separation display copy", i);
    }
    if (!same(design.semiAperture, design.aperture / 2)) return "semi-aperture is not half the aperture";
    if (!displayCopyOf(design.apertureDisplay, design.aperture)) return "aperture display copy";
    if (!displayCopyOf(design.fieldAngleDegDisplay, design.fieldAngleDeg)) return "field angle display copy";
    if (!std::isfinite(design.bestFocus) || !std::isfinite(design.bestTilt)) return "best focus or tilt not finite";
    return "";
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
    for (size_t i = 0; i < a.surfaces.size(); ++i)
        if (!sameSurface(a.surfaces[i], b.surfaces[i])) return false;
    return true;
}
