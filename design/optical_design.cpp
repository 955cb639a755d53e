/*
 * Keeps a design's entered values, their trace forms and the single-precision display copies in
 * step, all inside the caller's object. After an entry, the matching derive function works forward
 * from the entered double; after trace forms are stored, the two deriveFromStored functions work
 * back. The medium signs must be assigned before a radius or separation is converted in either
 * direction.
 */
#include "design/optical_design.h"

#include <cmath>

// A finite double can still fail: 1e39 exceeds the float range and becomes infinite. A tiny value
// that rounds to 0 passes.
bool fitsDisplayCopy(double value) { return std::isfinite(static_cast<float>(value)); }

double applySignRule(const OpticalDesign& design, int i, double value) { return -design.mediumSignAt(i) * value; }

// Entry 0 is chosen by parity so that entry count comes out +1: a count of 3 gives -1, +1, -1, +1.
// The alternation runs on through the last index.
void assignMediumSigns(OpticalDesign& design, int count) {
    // The focal plane's entry is +1 and the sign alternates with every reflection.
    design.mediumSign[0] = (count % 2 == 0) ? 1.0 : -1.0;
    for (int i = 1; i <= LAST_SURFACE_INDEX; ++i) {
        design.mediumSign[static_cast<size_t>(i)] = -design.mediumSign[static_cast<size_t>(i - 1)];
    }
}

// Trace forms keep their earlier values until the derive functions run. Surface 0, which holds the
// launch offset, is not touched.
void resetForNewDesign(OpticalDesign& design, int count) {
    design.surfaceCount = static_cast<int16_t>(count);
    design.designName = "NEW DESIGN";
    for (int i = 1; i <= count; ++i) {
        Surface& s = design.surface(i);
        s.conicConstant = 0;
        s.conicConstantDisplay = 0;
        s.radius = 0;
        s.radiusDisplay = 0;
        s.tiltDeg = 0;
        s.separation = 0;
    }
    design.fieldAngleDeg = 0;
    design.fieldAngleDegDisplay = 0;
    design.aperture = 0;
    design.apertureDisplay = 0;
    design.bestFocus = 0;
    design.bestTilt = 0;
    design.designLoaded = true;
    assignMediumSigns(design, count);
}

void deriveRadius(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    s.signedRadius = applySignRule(design, i, s.radius);
    s.radiusDisplay = static_cast<float>(s.radius);
}

void deriveConic(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    s.conicFactor = 1 - s.conicConstant;
    s.conicConstantDisplay = static_cast<float>(s.conicConstant);
}

// Reads signedRadius, so deriveRadius must run first. Radius 0 means flat and gets curvature 0
// instead of a division by zero; a negative zero from the sign rule also compares equal to 0.
void deriveCurvature(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    s.curvature = (s.signedRadius == 0) ? 0.0 : 1 / s.signedRadius;
}

void deriveTilt(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    s.tiltDegDisplay = static_cast<float>(s.tiltDeg);
    updateTiltSinCos(design, i);
}

void updateTiltSinCos(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    // An untilted surface gets exact values without a trigonometric call.
    if (s.tiltDeg == 0) {
        s.tiltSin = 0;
        s.tiltCos = 1;
        return;
    }
    const double t = s.tiltDeg / DEG_PER_RAD;
    s.tiltSin = std::sin(t);
    s.tiltCos = std::cos(t);
}

void deriveSeparation(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    s.signedSeparation = applySignRule(design, i, s.separation);
    s.separationDisplay = static_cast<float>(s.separation);
}

void deriveField(OpticalDesign& design) {
    design.fieldAngleDegDisplay = static_cast<float>(design.fieldAngleDeg);
    if (design.fieldAngleDeg == 0) {
        design.fieldCos = 1;
        design.fieldSin = 0;
        return;
    }
    const double a = design.fieldAngleDeg / DEG_PER_RAD;
    design.fieldCos = std::cos(a);
    design.fieldSin = std::sin(a);
}

void deriveAperture(OpticalDesign& design) {
    design.semiAperture = design.aperture / 2;
    design.apertureDisplay = static_cast<float>(design.aperture);
}

// The sign rule undoes itself: with medium sign +1, a stored -48 gives radius 48.
void deriveFromStoredSurface(OpticalDesign& design, int i) {
    Surface& s = design.surface(i);
    // The entered forms back from the trace forms; the stored sine and cosine stay.
    s.radius = applySignRule(design, i, s.signedRadius);
    s.conicConstant = 1 - s.conicFactor;
    s.separation = applySignRule(design, i, s.signedSeparation);
    s.radiusDisplay = static_cast<float>(s.radius);
    s.conicConstantDisplay = static_cast<float>(s.conicConstant);
    s.separationDisplay = static_cast<float>(s.separation);
    s.tiltDegDisplay = static_cast<float>(s.tiltDeg);
    // Curvature comes from the stored signed radius, not from the radius recovered above.
    deriveCurvature(design, i);
}

// The field sine and cosine stay as stored; only deriveField recomputes them.
void deriveFromStoredPupil(OpticalDesign& design) {
    design.aperture = design.semiAperture * 2;
    design.apertureDisplay = static_cast<float>(design.aperture);
    design.fieldAngleDegDisplay = static_cast<float>(design.fieldAngleDeg);
}
