// The workshop figures against hand-worked cases: a Newtonian's diagonal and
// obstruction, the clearance of an unobstructed design, a stock diagonal's
// vignetting, and the focal length of a tilted surface 1.
#include "analysis/workshop_figures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/starting_designs.h"
#include "tests/support/design_builder.h"

namespace {

// An 8-inch f/6 Newtonian with its diagonal 8 inches from the focus, sized for a lit field of 0.5 inch.
OpticalDesign newtonian() {
    StartingDesignRequest request;
    request.aperture = 8;
    request.focalRatio = 6;
    request.diagonalToFocus = 8;
    request.litField = 0.5;
    return *startingDesign(request).design;
}

TEST(WorkshopFigures, NewtonianDiagonalIsTheSmallestThatLightsTheField) {
    const OpticalDesign design = newtonian();
    const auto figures = computeWorkshopFigures(design);
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures->mirrors.size(), 2u);
    const MirrorSize& diagonal = figures->mirrors[1];
    EXPECT_TRUE(diagonal.ellipticalFlat);
    EXPECT_FALSE(figures->mirrors[0].ellipticalFlat);
    EXPECT_DOUBLE_EQ(figures->mirrors[0].diameter, 8);
    // Seen along the axis a 45° flat is round: its major axis is √2 times its minor.
    EXPECT_NEAR(diagonal.majorAxis, diagonal.minorAxis * std::sqrt(2.0), 1e-12);
    ASSERT_TRUE(figures->fullyIlluminatedField);
    EXPECT_NEAR(*figures->fullyIlluminatedField, 0.5, 1e-4);

    // The smallest stock diagonal (minor axis) that still lights the 0.5-inch
    // field fully, by bisection on the same rays.
    double lo = 0.5;
    double hi = 3;
    for (int step = 0; step < 40; ++step) {
        const double middle = (lo + hi) / 2;
        const auto stock = computeWorkshopFigures(design, {{2, middle}});
        const bool lit = stock->fullyIlluminatedField && *stock->fullyIlluminatedField >= 0.5 - 1e-6;
        (lit ? hi : lo) = middle;
    }
    EXPECT_NEAR(diagonal.minorAxis, hi, 1e-4);
    // The classical minor axis a + (D − a)·d/f (a the lit field, d the distance
    // to the focus, f the focal length): 0.5 + 7.5·8/48 = 1.75. The exact one is
    // larger: the flat's centre lies beyond where the axis meets it, toward
    // the primary, where the cone is wider, and the field's beams are cut
    // obliquely.
    const double classical = 0.5 + (8 - 0.5) * 8 / 48;
    EXPECT_GT(diagonal.minorAxis, classical);
    EXPECT_NEAR(diagonal.minorAxis, classical, 0.01 * classical);
    // The offset, from where the axis meets the flat to its centre.
    EXPECT_GT(diagonal.offset, 0.05);
    EXPECT_LT(diagonal.offset, 0.15);
}

TEST(WorkshopFigures, NewtonianObstructionIsTheDiagonalsRoundShadow) {
    const auto figures = computeWorkshopFigures(newtonian());
    ASSERT_TRUE(figures && figures->obstruction);
    EXPECT_FALSE(figures->clearance);
    const double minor = figures->mirrors[1].minorAxis;
    // The flat's shadow is round, of its minor axis: by area (minor/D)², to
    // the 0.99995 of the circle that the outline's 360 corners hold.
    EXPECT_NEAR(figures->obstruction->areaFraction, (minor / 8) * (minor / 8), 1e-4 * (minor / 8) * (minor / 8));
    EXPECT_NEAR(figures->obstruction->diameterFraction, minor / 8, 1e-4);
}

TEST(WorkshopFigures, UnobstructedDesignClearsTheBeamByTheHandFigure) {
    // The guide's tilted two-mirror telescope with no field: the axis, turned
    // by 2 × 2.5°, passes 60·sin 5° from the incoming beam's axis at the
    // secondary; the beam's radius is 3 and the converging beam's there 3·60/120
    // = 1.5, and the secondary's frame lies square to the incoming light again
    // after its −5°.
    OpticalDesign design;
    buildDesign(design, {{240, 0, 2.5, 60}, {-240, 0, -5, 120}, {0, 0, 0, 0}}, 6, 0);
    const auto figures = computeWorkshopFigures(design);
    ASSERT_TRUE(figures);
    EXPECT_FALSE(figures->obstruction);
    ASSERT_TRUE(figures->clearance);
    const double hand = 60 * std::sin(5 / DEG_PER_RAD) - 3 - 1.5;
    // The secondary's footprint differs from 1.5 by the primary's spherical aberration.
    EXPECT_NEAR(*figures->clearance, hand, 0.005);
    // The field of 0.2° takes 2·60·tan 0.2° = 0.42 inch of it.
    buildDesign(design, {{240, 0, 2.5, 60}, {-240, 0, -5, 120}, {0, 0, 0, 0}}, 6, 0.2);
    const auto wide = computeWorkshopFigures(design);
    EXPECT_NEAR(*wide->clearance, hand - 2 * 60 * std::tan(0.2 / DEG_PER_RAD), 0.01);
}

TEST(WorkshopFigures, StockDiagonalVignettesTheFieldEdgeAndNotTheCentre) {
    const OpticalDesign design = newtonian();
    const auto full = computeWorkshopFigures(design);
    const auto stock = computeWorkshopFigures(design, {{2, 1.5}});
    ASSERT_TRUE(stock);
    ASSERT_EQ(stock->illumination.size(), 5u);
    EXPECT_EQ(stock->illumination[0].field, FieldPoint::Centre);
    EXPECT_EQ(stock->illumination[0].fraction, 1);
    EXPECT_EQ(*stock->illumination[0].lightLossMagnitudes, 0);
    for (size_t k = 1; k < stock->illumination.size(); ++k) {
        const FieldIllumination& edge = stock->illumination[k];
        EXPECT_LT(edge.fraction, 1);
        EXPECT_GT(edge.fraction, 0.75);
        EXPECT_DOUBLE_EQ(*edge.lightLossMagnitudes, -2.5 * std::log10(edge.fraction));
    }
    // The lit field shrinks, the obstruction with it; the sizes the light needs stay.
    EXPECT_LT(*stock->fullyIlluminatedField, *full->fullyIlluminatedField);
    EXPECT_LT(*stock->illuminated75Field, *full->illuminated75Field);
    EXPECT_NEAR(stock->obstruction->diameterFraction, 1.5 / 8, 1e-4);
    EXPECT_EQ(stock->mirrors[1].minorAxis, full->mirrors[1].minorAxis);
}

TEST(WorkshopFigures, TiltedSurfaceOneNarrowsTheBeamInThePlaneOfTheTilts) {
    // A 45° flat in front of an f/6 paraboloid: the pupil is a circle on the
    // flat's plane, so the beam is 8·cos 45° = 5.657 inches wide in the plane
    // of the tilts. The focal length is the paraboloid's, 48, from either ray.
    OpticalDesign design;
    buildDesign(design, {{0, 0, 45, 40}, {96, 1, 0, 48}, {0, 0, 0, 0}}, 8, 0);
    const auto figures = computeWorkshopFigures(design);
    ASSERT_TRUE(figures && figures->focalLengthParaxial);
    EXPECT_NEAR(*figures->focalLengthParaxial, 48, 1e-6);
    EXPECT_NEAR(*figures->focalRatioParaxial, 6, 1e-7);
    // The flat holds the round pupil on its own plane: a round flat of 8
    // inches. The paraboloid is used over 5.657 × 8 inches: a round mirror of 8.
    EXPECT_FALSE(figures->mirrors[0].ellipticalFlat);
    EXPECT_NEAR(figures->mirrors[0].diameter, 8, 1e-9);
    EXPECT_NEAR(figures->mirrors[1].diameter, 8, 1e-9);
}

TEST(WorkshopFigures, SingleMirrorLimitsNoFieldAndItsFocusStandsInTheBeam) {
    OpticalDesign design;
    buildDesign(design, {{96, 1, 0, 48}, {0, 0, 0, 0}}, 8, 0.25);
    const auto figures = computeWorkshopFigures(design);
    ASSERT_TRUE(figures);
    EXPECT_FALSE(figures->obstruction);
    // The prime focus lies in the middle of the beam: at the field's edge the
    // rim of its field (radius 48·tan 0.25°) crosses the axis of the beam,
    // as deep in it as its radius, 4.
    ASSERT_TRUE(figures->clearance);
    EXPECT_NEAR(*figures->clearance, -4, 0.01);
    EXPECT_FALSE(figures->fullyIlluminatedField);
    // Nothing for a focal plane alone.
    buildDesign(design, {{0, 0, 0, 0}}, 8, 0);
    EXPECT_FALSE(computeWorkshopFigures(design));
}

}  // namespace

// The figures come out bit for bit the same on one thread and on many: a
// vignetted obstructed design (shares below 1, split over the threads) and an
// unobstructed one with a clearance.
TEST(WorkshopFigures, SameFiguresOnAnyNumberOfThreads) {
    OpticalDesign unobstructed;
    buildDesign(unobstructed, {{240, 0, 2.5, 60}, {-240, 0, -5, 120}, {0, 0, 0, 0}}, 6, 0.2);
    const struct {
        OpticalDesign design;
        std::vector<StockMirror> stock;
    } cases[] = {{newtonian(), {{2, 1.5}}}, {unobstructed, {}}};
    for (const auto& [design, stock] : cases) {
        const auto one = computeWorkshopFigures(design, stock, 1);
        const auto many = computeWorkshopFigures(design, stock, 8);
        ASSERT_TRUE(one && many);
        ASSERT_EQ(one->mirrors.size(), many->mirrors.size());
        for (size_t i = 0; i < one->mirrors.size(); ++i) {
            EXPECT_EQ(one->mirrors[i].diameter, many->mirrors[i].diameter);
            EXPECT_EQ(one->mirrors[i].minorAxis, many->mirrors[i].minorAxis);
            EXPECT_EQ(one->mirrors[i].offset, many->mirrors[i].offset);
        }
        ASSERT_EQ(one->illumination.size(), many->illumination.size());
        for (size_t k = 0; k < one->illumination.size(); ++k)
            EXPECT_EQ(one->illumination[k].fraction, many->illumination[k].fraction);
        EXPECT_EQ(one->obstruction.has_value(), many->obstruction.has_value());
        if (one->obstruction) {
            EXPECT_EQ(one->obstruction->areaFraction, many->obstruction->areaFraction);
        }
        EXPECT_EQ(one->clearance, many->clearance);
        EXPECT_EQ(one->fullyIlluminatedField, many->fullyIlluminatedField);
        EXPECT_EQ(one->illuminated75Field, many->illuminated75Field);
    }
}
