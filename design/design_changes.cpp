/*
 * Stores a new value in a design and brings what is derived from it up to date in one step. The
 * setters pass that step as a lambda to checkedChange, which in Debug builds tests the design
 * before and after, so the checks never see a half-updated value. setSignedSeparation works
 * backwards, from the trace's form to the entered one, and setDesignValue only picks the setter
 * for a kind of value.
 */
#include "design/design_changes.h"

#include <cassert>

#include "design/design_invariants.h"

namespace {

// Runs one change; in Debug builds the value changed must keep its relations,
// and a design that held every invariant must still hold them. A design just
// reset by New holds them only once every value has been entered.
template <typename Change>
void checkedChange([[maybe_unused]] OpticalDesign& design, [[maybe_unused]] DesignValue value, [[maybe_unused]] int i,
                   Change change) {
#ifndef NDEBUG
    // Taken before the change runs, since afterwards nothing tells whether a broken relation was
    // already there. The guard leaves out this walk over the design in builds where the asserts
    // vanish.
    const bool wasSound = designInvariantViolation(design).empty();
#endif
    change();
    assert(valueInvariantViolation(design, value, i).empty());
    assert(!wasSound || designInvariantViolation(design).empty());
}

[[maybe_unused]] bool isSurface(const OpticalDesign& design, int i) { return i >= 1 && i <= design.surfaceCount; }

}  // namespace

// Only the radius is named to checkedChange, so the conic constant needs its own assert after the
// call. Both values are in place before any check runs.
void setSurfaceShape(OpticalDesign& design, int i, double radius, double conicConstant) {
    assert(isSurface(design, i));
    checkedChange(design, DesignValue::Radius, i, [&] {
        Surface& s = design.surface(i);
        s.radius = radius;
        deriveRadius(design, i);
        s.conicConstant = conicConstant;
        deriveConic(design, i);
        deriveCurvature(design, i);
    });
    assert(valueInvariantViolation(design, DesignValue::ConicConstant, i).empty());
}

void setRadius(OpticalDesign& design, int i, double radius) {
    assert(isSurface(design, i));
    // A new radius needs both derivations: the check compares the curvature with 1 / signedRadius,
    // so a radius going from 100 to 200 with the old curvature kept would fail it.
    checkedChange(design, DesignValue::Radius, i, [&] {
        design.surface(i).radius = radius;
        deriveRadius(design, i);
        deriveCurvature(design, i);
    });
}

void setConicConstant(OpticalDesign& design, int i, double conicConstant) {
    assert(isSurface(design, i));
    checkedChange(design, DesignValue::ConicConstant, i, [&] {
        design.surface(i).conicConstant = conicConstant;
        deriveConic(design, i);
    });
}

void setTilt(OpticalDesign& design, int i, double tiltDeg) {
    assert(isSurface(design, i));
    checkedChange(design, DesignValue::Tilt, i, [&] {
        design.surface(i).tiltDeg = tiltDeg;
        deriveTilt(design, i);
    });
}

void setSeparation(OpticalDesign& design, int i, double separation) {
    assert(i >= 1 && i < design.surfaceCount);
    checkedChange(design, DesignValue::Separation, i, [&] {
        design.surface(i).separation = separation;
        deriveSeparation(design, i);
    });
}

void setSignedSeparation(OpticalDesign& design, int i, double signedSeparation) {
    // With three surfaces, 1 and 2 pass; with one surface, only 0 does.
    assert(i >= 0 && i < design.surfaceCount && (i > 0 || design.surfaceCount == 1));
    checkedChange(design, DesignValue::Separation, i, [&] {
        Surface& s = design.surface(i);
        s.signedSeparation = signedSeparation;
        // The sign rule must undo itself: the function that turns an entered value into its signed
        // form also turns it back, and signRuleHolds tests both directions.
        s.separation = applySignRule(design, i, signedSeparation);
        s.separationDisplay = static_cast<float>(s.separation);
    });
}

void setFieldAngle(OpticalDesign& design, double fieldAngleDeg) {
    checkedChange(design, DesignValue::FieldAngle, 0, [&] {
        design.fieldAngleDeg = fieldAngleDeg;
        deriveField(design);
    });
}

void setAperture(OpticalDesign& design, double aperture) {
    checkedChange(design, DesignValue::Aperture, 0, [&] {
        design.aperture = aperture;
        deriveAperture(design);
    });
}

void setDesignValue(OpticalDesign& design, DesignValue value, int i, double newValue) {
    switch (value) {
        case DesignValue::Radius: setRadius(design, i, newValue); return;
        case DesignValue::ConicConstant: setConicConstant(design, i, newValue); return;
        case DesignValue::Tilt: setTilt(design, i, newValue); return;
        case DesignValue::Separation: setSeparation(design, i, newValue); return;
        case DesignValue::FieldAngle: setFieldAngle(design, newValue); return;
        case DesignValue::Aperture: setAperture(design, newValue); return;
    }
}
