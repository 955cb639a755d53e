/*
 * Tests whether the derived values of a design still agree with the entered ones, and names the
 * first disagreement in a short text, empty when there is none. valueInvariantViolation tests one
 * value; designInvariantViolation tests the count and the direction signs, then calls it for the
 * values of each surface and of the pupil. Both only read the design, so they can run before and
 * after a change.
 */
#include "design/design_invariants.h"

#include <cmath>
#include <cstring>

namespace {

// Compares bits, not values: 0.0 and -0.0 differ here though == calls them equal, and a NaN
// matches a NaN of the same bits. A derived value must therefore come from the very same
// arithmetic as the check.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A display copy equals its double rounded to single precision, and both are finite.
bool displayCopyOf(float copy, double value) {
    // A double such as 1e39 is finite but beyond the range of a float, so the copy needs its own
    // test.
    return std::isfinite(value) && std::isfinite(copy) && same(copy, static_cast<float>(value));
}

std::string at(const char* what, int i) { return std::string(what) + " of surface " + std::to_string(i); }

// The trace form is the entered one under the sign rule, and back.
bool signRuleHolds(const OpticalDesign& design, int i, double entered, double traceForm) {
    return same(traceForm, applySignRule(design, i, entered)) && same(entered, applySignRule(design, i, traceForm));
}

constexpr DesignValue SURFACE_VALUES[] = {DesignValue::Radius, DesignValue::ConicConstant, DesignValue::Tilt,
                                          DesignValue::Separation};

}  // namespace

std::string valueInvariantViolation(const OpticalDesign& design, DesignValue value, int i) {
    switch (value) {
        case DesignValue::Radius: {
            const Surface& s = design.surface(i);
            if (!signRuleHolds(design, i, s.radius, s.signedRadius)) return at("signed radius", i);
            // A signed radius of zero stands for a flat surface and takes curvature 0.0, which
            // avoids a division by zero. Otherwise -200 must give exactly 1 / -200, or -0.005.
            if (!same(s.curvature, s.signedRadius == 0 ? 0.0 : 1 / s.signedRadius)) return at("curvature", i);
            if (!displayCopyOf(s.radiusDisplay, s.radius)) return at("radius display copy", i);
            return "";
        }
        // Either direction is enough, because rounding can spoil one of them: 1 - 0.1 gives 0.9,
        // but 1 - 0.9 gives 0.09999999999999998. Requiring both would refuse a sound design.
        case DesignValue::ConicConstant: {
            const Surface& s = design.surface(i);
            // One of the two is derived from the other, exactly; the other way holds up to rounding.
            if (!same(s.conicFactor, 1 - s.conicConstant) && !same(s.conicConstant, 1 - s.conicFactor))
                return at("conic factor", i);
            if (!displayCopyOf(s.conicConstantDisplay, s.conicConstant)) return at("conic display copy", i);
            return "";
        }
        // The tilt has no signed form, so its display copy is the one relation tested; the stored
        // sine and cosine are not compared.
        case DesignValue::Tilt:
            if (!displayCopyOf(design.surface(i).tiltDegDisplay, design.surface(i).tiltDeg))
                return at("tilt display copy", i);
            return "";
        case DesignValue::Separation: {
            const Surface& s = design.surface(i);
            if (!signRuleHolds(design, i, s.separation, s.signedSeparation)) return at("signed separation", i);
            if (!displayCopyOf(s.separationDisplay, s.separation)) return at("separation display copy", i);
            return "";
        }
        case DesignValue::FieldAngle:
            if (!displayCopyOf(design.fieldAngleDegDisplay, design.fieldAngleDeg)) return "field angle display copy";
            return "";
        case DesignValue::Aperture:
            if (!same(design.semiAperture, design.aperture / 2)) return "semi-aperture is not half the aperture";
            if (!displayCopyOf(design.apertureDisplay, design.aperture)) return "aperture display copy";
            return "";
    }
    return "";
}

std::string designInvariantViolation(const OpticalDesign& design) {
    const int count = design.surfaceCount;
    // Without a design only the count is tested, and the remaining values may hold anything.
    if (!design.designLoaded) return count == 0 ? "" : "a surface count without a design";
    // Must come before the loops, which use the count to index the signs and surfaces.
    if (count < 1 || count > MAX_SURFACES) return "surface count outside 1..18";
    // There is one more sign than there are surfaces, so three surfaces have signs 1 to 4.
    for (int i = 1; i <= count + 1; ++i) {
        const double sign = design.mediumSignAt(i);
        if (sign != 1 && sign != -1) return at("direction sign", i) + " is not +1 or -1";
    }
    for (int i = 1; i <= count; ++i) {
        for (const DesignValue value : SURFACE_VALUES) {
            if (value == DesignValue::Separation && i == count) continue;  // the focal plane's separation is never used
            std::string violation = valueInvariantViolation(design, value, i);
            if (!violation.empty()) return violation;
        }
    }
    for (const DesignValue value : {DesignValue::Aperture, DesignValue::FieldAngle}) {
        std::string violation = valueInvariantViolation(design, value, 0);
        if (!violation.empty()) return violation;
    }
    if (!std::isfinite(design.bestFocus) || !std::isfinite(design.bestTilt)) return "best focus or tilt not finite";
    return "";
}
