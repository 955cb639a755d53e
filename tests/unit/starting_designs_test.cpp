// The starting designs: the first-order layouts and conics against their
// closed forms, each kind's defining property by ray trace, and the files
// they save as.
#include "analysis/starting_designs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/residual_table.h"
#include "analysis/workshop_figures.h"
#include "design/design_changes.h"
#include "design/design_file.h"

namespace {

StartingDesignRequest twoMirror(StartingDesignKind kind, double aperture, double primaryRatio, double ratio,
                                double backFocus) {
    StartingDesignRequest request;
    request.kind = kind;
    request.aperture = aperture;
    request.primaryFocalRatio = primaryRatio;
    request.focalRatio = ratio;
    request.backFocus = backFocus;
    return request;
}

OpticalDesign made(const StartingDesignRequest& request) {
    const StartingDesign result = startingDesign(request);
    EXPECT_TRUE(result.design) << result.refusal;
    return result.design.value_or(OpticalDesign{});
}

// 8-inch f/4 primary, f/12 overall, focus 6 inches behind the primary: m = 3, f1 = 32, β = 6/32.
const StartingDesignRequest CASSEGRAIN = twoMirror(StartingDesignKind::Cassegrain, 8, 4, 12, 6);

TEST(StartingDesigns, TwoMirrorLayoutFromTheClosedForms) {
    // Cassegrain: d = (m·f1 − B)/(m + 1) = 22.5, p = f1 − d = 9.5, q = m·p = 28.5,
    // R2 = −2pq/(q − p) = −28.5; K2 = −((m + 1)/(m − 1))² = −4 (Schroeder,
    // Astronomical Optics, ch. 6): the layout of examples/cass8.qd.
    const OpticalDesign cassegrain = made(CASSEGRAIN);
    EXPECT_DOUBLE_EQ(cassegrain.surface(1).radius, 64);
    EXPECT_DOUBLE_EQ(cassegrain.surface(1).conicConstant, 1);
    EXPECT_DOUBLE_EQ(cassegrain.surface(1).separation, 22.5);
    EXPECT_DOUBLE_EQ(cassegrain.surface(2).radius, -28.5);
    EXPECT_DOUBLE_EQ(cassegrain.surface(2).conicConstant, 4);
    EXPECT_DOUBLE_EQ(cassegrain.surface(2).separation, 28.5);
    // Ritchey-Chrétien, Schroeder: K1 = −1 − 2(1 + β)/(m²(m − β)) = −1.0938272,
    // K2 = −((m + 1)/(m − 1))² − 2m(m + 1)/((m − β)(m − 1)³) = −5.0666667: the
    // conics of examples/rc8.qd, entered there to 7 digits.
    StartingDesignRequest rc = CASSEGRAIN;
    rc.kind = StartingDesignKind::RitcheyChretien;
    const OpticalDesign ritchey = made(rc);
    EXPECT_NEAR(ritchey.surface(1).conicConstant, 1.093827, 5e-7);
    EXPECT_NEAR(ritchey.surface(2).conicConstant, 5.066667, 5e-7);
    // Gregorian: d = (m·f1 + B)/(m − 1) = 51, p = d − f1 = 19, q = 57,
    // R2 = 2pq/(p + q) = 28.5 concave, K2 = −((m − 1)/(m + 1))² = −1/4.
    StartingDesignRequest gregorian = CASSEGRAIN;
    gregorian.kind = StartingDesignKind::Gregorian;
    const OpticalDesign greg = made(gregorian);
    EXPECT_DOUBLE_EQ(greg.surface(1).separation, 51);
    EXPECT_DOUBLE_EQ(greg.surface(2).radius, 28.5);
    EXPECT_DOUBLE_EQ(greg.surface(2).conicConstant, 0.25);
    EXPECT_DOUBLE_EQ(greg.surface(2).separation, 57);
    // Dall-Kirkham: a sphere for the secondary.
    StartingDesignRequest dk = CASSEGRAIN;
    dk.kind = StartingDesignKind::DallKirkham;
    EXPECT_EQ(made(dk).surface(2).conicConstant, 0);
}

TEST(StartingDesigns, ParaboloidAndFocusConicsLeaveNoSphericalAberration) {
    StartingDesignRequest newtonian;
    newtonian.aperture = 10;
    newtonian.focalRatio = 5;
    StartingDesignRequest gregorian = CASSEGRAIN;
    gregorian.kind = StartingDesignKind::Gregorian;
    for (const StartingDesignRequest& request : {newtonian, CASSEGRAIN, gregorian}) {
        SCOPED_TRACE(static_cast<int>(request.kind));
        const OpticalDesign design = made(request);
        const ResidualTable table = computeResidualTable(design);
        ASSERT_FALSE(table.failure);
        EXPECT_NEAR(table.longitudinalTangential, 0, 1e-9);
        EXPECT_NEAR(table.longitudinalSagittal, 0, 1e-9);
        // The focal ratio asked for, from the near-axis rays.
        const auto figures = computeWorkshopFigures(design);
        ASSERT_TRUE(figures && figures->focalRatioParaxial);
        EXPECT_NEAR(*figures->focalRatioParaxial, request.focalRatio, 1e-6 * request.focalRatio);
    }
    // A paraboloid's marginal ray meets the focus from f + h²/(4f) away, so
    // its focal ratio is N·(1 + 1/(16N²)): 5.0125 for f/5.
    EXPECT_NEAR(computeResidualTable(made(newtonian)).focalRatio, 5.0125, 1e-12);
}

TEST(StartingDesigns, RitcheyChretienFieldIsFreeOfComa) {
    StartingDesignRequest rc = CASSEGRAIN;
    rc.kind = StartingDesignKind::RitcheyChretien;
    const ResidualTable aplanat = computeResidualTable(made(rc));
    const ResidualTable classical = computeResidualTable(made(CASSEGRAIN));
    ASSERT_FALSE(aplanat.failure);
    // Coma grows linearly from the field centre: at the edge of the field the
    // classical Cassegrain's is 0.00055 inch, the aplanat's only the fifth-order remainder.
    EXPECT_GT(std::fabs(classical.minusField.comaTangential), 5e-4);
    EXPECT_LT(std::fabs(aplanat.minusField.comaTangential), 0.01 * std::fabs(classical.minusField.comaTangential));
    EXPECT_LT(std::fabs(aplanat.plusField.comaTangential), 0.01 * std::fabs(classical.plusField.comaTangential));
}

TEST(StartingDesigns, DallKirkhamPrimaryCancelsTheSphericalSecondary) {
    // A fast case, where the aberration is large: f/3 primary, f/15, focus 8 inches behind.
    StartingDesignRequest dk = twoMirror(StartingDesignKind::DallKirkham, 8, 3, 15, 8);
    const OpticalDesign design = made(dk);
    // The same spherical secondary with a paraboloid primary.
    OpticalDesign paraboloid = design;
    setConicConstant(paraboloid, 1, 1);
    const ResidualTable corrected = computeResidualTable(design);
    const ResidualTable uncorrected = computeResidualTable(paraboloid);
    ASSERT_FALSE(corrected.failure);
    EXPECT_GT(std::fabs(uncorrected.longitudinalTangential), 0.1);
    // Left: the fifth-order remainder, well inside the Rayleigh tolerance.
    EXPECT_LT(std::fabs(corrected.longitudinalTangential), 0.02 * std::fabs(uncorrected.longitudinalTangential));
    EXPECT_LT(std::fabs(corrected.longitudinalTangential), corrected.longitudinalTolerance / 10);
}

StartingDesignRequest schiefspiegler(SchiefspieglerCase which) {
    StartingDesignRequest request;
    request.kind = StartingDesignKind::Schiefspiegler;
    request.aperture = 6;
    request.focalRatio = 40;
    request.fieldAngleDeg = 0.2;
    request.schiefspieglerCase = which;
    return request;
}

TEST(StartingDesigns, SchiefspieglerCancelsOneFieldCentreAberrationAndClearsTheBeam) {
    const OpticalDesign anastigmat = made(schiefspiegler(SchiefspieglerCase::Anastigmatic));
    const OpticalDesign comaFree = made(schiefspiegler(SchiefspieglerCase::ComaFree));
    const ResidualTable a = computeResidualTable(anastigmat);
    const ResidualTable c = computeResidualTable(comaFree);
    ASSERT_FALSE(a.failure);
    ASSERT_FALSE(c.failure);
    // Equal and opposite spheres, m = 2, the secondary halfway to the primary's focus.
    EXPECT_DOUBLE_EQ(anastigmat.surface(1).radius, 240);
    EXPECT_DOUBLE_EQ(anastigmat.surface(2).radius, -240);
    EXPECT_DOUBLE_EQ(anastigmat.surface(1).separation, 60);
    // Anastigmatic: the paraxial foci meet (Coddington's equations solved for
    // the secondary's tilt) and the real rays' astigmatism is a remainder; coma is left.
    EXPECT_NEAR(a.paraxialAstigmatism, 0, 1e-9);
    EXPECT_LT(std::fabs(a.marginalAstigmatism), 1e-4);
    EXPECT_GT(std::fabs(a.comaTangential), 5e-4);
    // Coma-free: the reverse.
    EXPECT_NEAR(c.comaTangential, 0, 1e-9);
    EXPECT_GT(std::fabs(c.marginalAstigmatism), 0.1);
    // The two differ only in the secondary's tilt, of the same sense.
    EXPECT_EQ(anastigmat.surface(1).tiltDeg, comaFree.surface(1).tiltDeg);
    EXPECT_LT(comaFree.surface(2).tiltDeg, anastigmat.surface(2).tiltDeg);
    // The secondary stands beside the incoming beam over the whole field,
    // by about the tenth of the aperture the layout keeps.
    for (const OpticalDesign* design : {&anastigmat, &comaFree}) {
        const auto figures = computeWorkshopFigures(*design);
        ASSERT_TRUE(figures);
        EXPECT_FALSE(figures->obstruction);
        ASSERT_TRUE(figures->clearance);
        EXPECT_NEAR(*figures->clearance, 0.6, 0.1);
    }
}

TEST(StartingDesigns, HerschelianFocusStandsBesideTheBeam) {
    StartingDesignRequest request;
    request.kind = StartingDesignKind::Herschelian;
    request.aperture = 6;
    request.focalRatio = 10;
    request.tiltDeg = 3;
    const OpticalDesign design = made(request);
    const auto figures = computeWorkshopFigures(design);
    ASSERT_TRUE(figures);
    ASSERT_TRUE(figures->clearance);
    // The focus f·sin 2T = 60·sin 6° off the incoming axis, beside a beam of
    // radius 3; over the field of semi-angle a both the beam and the focal
    // surface's field (of radius f·tan a) come nearer by f·tan a.
    const double hand = 60 * std::sin(6 / DEG_PER_RAD) - 3 - 2 * 60 * std::tan(DEFAULT_FIELD_ANGLE / DEG_PER_RAD);
    EXPECT_NEAR(*figures->clearance, hand, 0.01);
}

TEST(StartingDesigns, EveryKindSavesLoadsAndTracesAsItWasMade) {
    StartingDesignRequest newtonian;
    newtonian.aperture = 200 / 25.4;
    newtonian.focalRatio = 4.5;
    newtonian.litField = 0.8;
    StartingDesignRequest herschelian;
    herschelian.kind = StartingDesignKind::Herschelian;
    herschelian.aperture = 4;
    herschelian.focalRatio = 12;
    herschelian.tiltDeg = -2.5;
    std::vector<StartingDesignRequest> requests = {newtonian, herschelian,
                                                   schiefspiegler(SchiefspieglerCase::Anastigmatic),
                                                   schiefspiegler(SchiefspieglerCase::ComaFree)};
    for (const StartingDesignKind kind : {StartingDesignKind::Cassegrain, StartingDesignKind::RitcheyChretien,
                                          StartingDesignKind::DallKirkham, StartingDesignKind::Gregorian})
        requests.push_back(twoMirror(kind, 12, 3, 10, 9));
    for (const StartingDesignRequest& request : requests) {
        SCOPED_TRACE(static_cast<int>(request.kind));
        const OpticalDesign design = made(request);
        const std::string text = designFileText(design);
        const auto loaded = parseDesignFile(text, OpticalDesign{});
        ASSERT_TRUE(loaded);
        EXPECT_EQ(designFileText(*loaded), text);
        const ResidualTable original = computeResidualTable(design);
        const ResidualTable reread = computeResidualTable(*loaded);
        EXPECT_FALSE(original.failure);
        EXPECT_FALSE(reread.failure);
        EXPECT_NEAR(reread.bestFocus, original.bestFocus, 1e-9 * std::fabs(original.bestFocus));
        EXPECT_NEAR(reread.focalRatio, original.focalRatio, 1e-9 * std::fabs(original.focalRatio));
        // Every ray of the field lands: the mirrors as large as their footprints light it fully.
        const auto figures = computeWorkshopFigures(*loaded);
        ASSERT_TRUE(figures);
        for (const FieldIllumination& point : figures->illumination) EXPECT_EQ(point.fraction, 1);
    }
}

TEST(StartingDesigns, RequestsNoTelescopeMeetsAreRefused) {
    StartingDesignRequest newtonian;
    newtonian.aperture = 8;
    newtonian.focalRatio = 6;
    StartingDesignRequest focusInBeam = newtonian;
    focusInBeam.diagonalToFocus = 3;  // the focus inside the 4-inch radius of the beam
    StartingDesignRequest behindFocus = newtonian;
    behindFocus.diagonalToFocus = 50;  // beyond the 48-inch focal length
    StartingDesignRequest wideField = newtonian;
    wideField.litField = 8;
    StartingDesignRequest noAperture = newtonian;
    noAperture.aperture = 0;
    StartingDesignRequest fastCassegrain = CASSEGRAIN;
    fastCassegrain.focalRatio = 3;  // faster than its primary
    StartingDesignRequest farBackFocus = CASSEGRAIN;
    farBackFocus.backFocus = 200;  // the secondary behind the primary
    StartingDesignRequest noPrimary = CASSEGRAIN;
    noPrimary.primaryFocalRatio.reset();
    StartingDesignRequest flatHerschelian;
    flatHerschelian.kind = StartingDesignKind::Herschelian;
    flatHerschelian.aperture = 6;
    flatHerschelian.focalRatio = 10;
    flatHerschelian.tiltDeg = 0.5;  // the focus 1 inch off the axis, inside the beam
    StartingDesignRequest squatSchiefspiegler = schiefspiegler(SchiefspieglerCase::Anastigmatic);
    squatSchiefspiegler.focalRatio = 3;  // the secondary 4.5 inches from the primary cannot stand beside it
    for (const StartingDesignRequest& request : {focusInBeam, behindFocus, wideField, noAperture, fastCassegrain,
                                                 farBackFocus, noPrimary, flatHerschelian, squatSchiefspiegler}) {
        const StartingDesign result = startingDesign(request);
        EXPECT_FALSE(result.design);
        EXPECT_FALSE(result.refusal.empty());
    }
}

}  // namespace
