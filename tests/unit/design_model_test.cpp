/*
 * Checks the design model without a screen: signs are assigned or a design is reset, entered or
 * stored values are set on a surface, a derive function runs, and the dependent fields are
 * compared. The state shared between these calls is the sign table, so assignMediumSigns or
 * resetForNewDesign has to run before a radius or separation is derived. Entered values lead to
 * signed and display forms, and the stored-form functions go the opposite way. Many tests first
 * plant a wrong value in a field, so that its being overwritten or left alone can be seen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "design/optical_design.h"

namespace {

Surface& surface(OpticalDesign& d, int i) { return d.surface(i); }
double sign(const OpticalDesign& d, int i) { return d.mediumSignAt(i); }

TEST(DesignModelSigns, AlternateWithTheFocalPlanePositive) {
    for (int count : {1, 2, 4, 18}) {
        OpticalDesign d;
        assignMediumSigns(d, count);
        // The loop runs past count, because entries behind the focal plane keep alternating too.
        // For count 1 and entry 2 the remainder is -1 in C++, not 1, which is why the test
        // compares with 0.
        for (int i = 0; i <= LAST_SURFACE_INDEX; ++i) {
            const double expected = ((count - i) % 2 == 0) ? 1.0 : -1.0;
            EXPECT_EQ(sign(d, i), expected) << "count " << count << " entry " << i;
        }
        EXPECT_EQ(sign(d, count), 1.0);
    }
    OpticalDesign one;
    assignMediumSigns(one, 1);
    EXPECT_EQ(sign(one, 0), -1.0);
    EXPECT_EQ(sign(one, 1), 1.0);
    EXPECT_EQ(sign(one, 2), -1.0);
}

TEST(DesignModelReset, ClearsEnteredValuesAndKeepsDerivedOnes) {
    OpticalDesign d;
    // Entries beyond the new count are filled as well, so that entry 5 can show later that the
    // reset stops at surface 4.
    for (int i = 0; i <= LAST_SURFACE_INDEX; ++i) {
        Surface& s = surface(d, i);
        s.radius = 5;
        s.radiusDisplay = 5;
        s.conicConstant = 2;
        s.tiltDeg = 3;
        s.separation = 4;
        s.signedRadius = 7;
        s.tiltDegDisplay = 3;
    }
    d.aperture = 8;
    d.semiAperture = 4;
    d.fieldAngleDeg = 1;
    d.bestFocus = 9;
    d.bestTilt = 1;
    resetForNewDesign(d, 4);
    EXPECT_EQ(d.surfaceCount, 4);
    EXPECT_EQ(d.designName, "NEW DESIGN");
    EXPECT_TRUE(d.designLoaded);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(surface(d, i).radius, 0);
        EXPECT_EQ(surface(d, i).radiusDisplay, 0);
        EXPECT_EQ(surface(d, i).conicConstant, 0);
        EXPECT_EQ(surface(d, i).tiltDeg, 0);
        EXPECT_EQ(surface(d, i).separation, 0);
        EXPECT_EQ(surface(d, i).signedRadius, 7);  // derived values wait for the entry screens
        EXPECT_EQ(surface(d, i).tiltDegDisplay, 3);
    }
    EXPECT_EQ(surface(d, 5).radius, 5);  // beyond the count nothing changes
    EXPECT_EQ(d.aperture, 0);
    // The half aperture still belongs to the old value 8. It stays stale until deriveAperture
    // runs, just as signedRadius does until deriveRadius.
    EXPECT_EQ(d.semiAperture, 4);
    EXPECT_EQ(d.fieldAngleDeg, 0);
    EXPECT_EQ(d.bestFocus, 0);
    EXPECT_EQ(d.bestTilt, 0);
    EXPECT_EQ(sign(d, 4), 1.0);
    EXPECT_EQ(sign(d, 5), -1.0);
}

TEST(DesignModelDerivations, RadiusTakesTheSurfaceSign) {
    OpticalDesign d;
    resetForNewDesign(d, 4);
    // Equal radii on neighbouring surfaces must come out with opposite signs. The rule is minus
    // the surface's sign times the radius: with four surfaces entry 3 has -1 and gives 48, entry 2
    // has +1 and gives -48.
    surface(d, 3).radius = 48;
    surface(d, 2).radius = 48;
    surface(d, 4).radius = 0;
    for (int i = 2; i <= 4; ++i) {
        // The radius goes first, since the curvature comes out as the reciprocal of the signed
        // radius. A radius of 0 means flat and gives curvature 0 instead of a division by zero.
        deriveRadius(d, i);
        deriveCurvature(d, i);
    }
    EXPECT_EQ(surface(d, 3).signedRadius, 48);
    EXPECT_EQ(surface(d, 3).curvature, 1.0 / 48);
    EXPECT_EQ(surface(d, 2).signedRadius, -48);
    EXPECT_EQ(surface(d, 2).curvature, -1.0 / 48);
    EXPECT_EQ(surface(d, 4).curvature, 0);  // a flat focal plane

    OpticalDesign two;
    resetForNewDesign(two, 2);
    surface(two, 1).radius = -48;
    deriveRadius(two, 1);
    EXPECT_EQ(surface(two, 1).signedRadius, -48);

    OpticalDesign large;
    resetForNewDesign(large, 18);
    surface(large, 1).radius = 10;
    surface(large, 1).separation = 20;
    deriveRadius(large, 1);
    deriveSeparation(large, 1);
    EXPECT_EQ(surface(large, 1).signedRadius, 10);  // (-1)^17 makes the first sign -1
    EXPECT_EQ(surface(large, 1).signedSeparation, 20);
}

TEST(DesignModelDerivations, ConicTiltSeparationAndDisplayCopies) {
    OpticalDesign d;
    resetForNewDesign(d, 2);
    Surface& s = surface(d, 1);
    // The factor is one minus the conic constant. Spelling out std::pair in the first element lets
    // the compiler deduce the list's type for the others.
    for (auto [conic, factor] : {std::pair{1.0, 0.0}, {0.0, 1.0}, {-1.0, 2.0}}) {
        s.conicConstant = conic;
        deriveConic(d, 1);
        EXPECT_EQ(s.conicFactor, factor);
    }
    s.radius = 48.1;
    deriveRadius(d, 1);
    EXPECT_EQ(s.radiusDisplay, 48.1f);

    s.tiltDeg = 0;
    // Impossible sine and cosine values show that a zero tilt writes exactly 0 and 1 and does not
    // skip the update.
    s.tiltSin = 0.3;
    s.tiltCos = 0.3;
    deriveTilt(d, 1);
    EXPECT_EQ(s.tiltSin, 0.0);
    EXPECT_EQ(s.tiltCos, 1.0);
    s.tiltDeg = 90;
    deriveTilt(d, 1);
    EXPECT_EQ(s.tiltSin, std::sin(90 / 57.2957795131));
    EXPECT_EQ(s.tiltCos, std::cos(90 / 57.2957795131));
    EXPECT_EQ(s.tiltDegDisplay, 90.0f);

    s.separation = 24;
    deriveSeparation(d, 1);
    EXPECT_EQ(s.signedSeparation, 24);  // mediumSign[1] is -1 for two surfaces
    EXPECT_EQ(s.separationDisplay, 24.0f);
}

TEST(DesignModelDerivations, FieldAndAperture) {
    OpticalDesign d;
    d.fieldAngleDeg = 0;
    d.fieldSin = 0.5;
    deriveField(d);
    EXPECT_EQ(d.fieldSin, 0.0);
    EXPECT_EQ(d.fieldCos, 1.0);
    d.fieldAngleDeg = 0.5;
    deriveField(d);
    EXPECT_EQ(d.fieldSin, std::sin(0.5 / 57.2957795131));
    EXPECT_EQ(d.fieldCos, std::cos(0.5 / 57.2957795131));
    EXPECT_EQ(d.fieldAngleDegDisplay, 0.5f);
    d.aperture = 6.1;
    deriveAperture(d);
    EXPECT_EQ(d.semiAperture, 3.05);
    EXPECT_EQ(d.apertureDisplay, 6.1f);
}

TEST(DesignModelDerivations, StoredFormsGiveBackTheEnteredOnes) {
    OpticalDesign d;
    // Signs come first because the stored radius is turned back with them: entry 1 of two has -1,
    // so 48 gives 48 again.
    assignMediumSigns(d, 2);
    Surface& s = surface(d, 1);
    s.signedRadius = 48;
    s.conicFactor = 0;
    s.signedSeparation = 24;
    s.tiltDeg = 1;
    s.tiltSin = 0.25;  // disagrees with the angle and must stay
    s.tiltCos = 0.75;
    deriveFromStoredSurface(d, 1);
    EXPECT_EQ(s.radius, 48);
    EXPECT_EQ(s.conicConstant, 1);
    EXPECT_EQ(s.separation, 24);
    EXPECT_EQ(s.radiusDisplay, 48.0f);
    EXPECT_EQ(s.conicConstantDisplay, 1.0f);
    EXPECT_EQ(s.separationDisplay, 24.0f);
    EXPECT_EQ(s.tiltDegDisplay, 1.0f);
    EXPECT_EQ(s.curvature, 1.0 / 48);
    EXPECT_EQ(s.tiltSin, 0.25);
    EXPECT_EQ(s.tiltCos, 0.75);

    d.semiAperture = 3;
    d.fieldAngleDeg = 0.5;
    d.fieldSin = 0.1;
    deriveFromStoredPupil(d);
    EXPECT_EQ(d.aperture, 6);
    EXPECT_EQ(d.apertureDisplay, 6.0f);
    EXPECT_EQ(d.fieldAngleDegDisplay, 0.5f);
    EXPECT_EQ(d.fieldSin, 0.1);
}

}  // namespace
