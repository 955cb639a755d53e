#include "analysis/starting_designs.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "analysis/residual_table.h"
#include "design/design_changes.h"

// The two-mirror relations follow D. J. Schroeder, "Astronomical Optics"
// (2nd ed., Academic Press 2000), chapters 2 and 6, on two-mirror telescopes: the
// secondary's magnification m, the back focus β·f1 behind the primary, the
// secondary's object at k·f1 (k the ratio of the marginal ray's heights on
// the two mirrors), and Schwarzschild constants K. The program's conic
// constant is -K (1 a paraboloid).

namespace {

struct Mirror {
    double radius;  // concave positive
    double conicConstant;
    double tiltDeg;
    double separation;  // to the next surface
};

// A design of the mirrors and a flat, untilted focal plane, every value set
// through the design's changes as the entry screens set it.
OpticalDesign designOf(const std::vector<Mirror>& mirrors, double aperture, double fieldAngleDeg) {
    OpticalDesign design;
    const int count = static_cast<int>(mirrors.size()) + 1;
    resetForNewDesign(design, count);
    for (int i = 1; i < count; ++i) {
        const Mirror& mirror = mirrors[static_cast<size_t>(i - 1)];
        setSurfaceShape(design, i, mirror.radius, mirror.conicConstant);
        setTilt(design, i, mirror.tiltDeg);
        setSeparation(design, i, mirror.separation);
    }
    setSurfaceShape(design, count, 0, 0);
    setTilt(design, count, 0);
    setAperture(design, aperture);
    setFieldAngle(design, fieldAngleDeg);
    return design;
}

// Moves the focal plane to the best focus and tilt of the Trace table, as
// Focus does; false when the design does not trace.
bool focusAtBest(OpticalDesign& design) {
    const ResidualTable table = computeResidualTable(design);
    if (table.failure) return false;
    const int last = design.surfaceCount;
    setSignedSeparation(design, last - 1, table.bestFocus);
    if (table.hasFieldAngle) setTilt(design, last, table.bestTilt);
    return true;
}

StartingDesign refused(std::string why) { return {std::nullopt, std::move(why)}; }

double fieldOr(const StartingDesignRequest& request, double fallback) {
    return request.fieldAngleDeg.value_or(fallback);
}

StartingDesign newtonian(const StartingDesignRequest& request) {
    const double aperture = request.aperture;
    const double focalLength = request.focalRatio * aperture;
    const double toFocus = request.diagonalToFocus.value_or(aperture);
    const double litField = request.litField.value_or(NEWTONIAN_LIT_FIELD);
    if (!(toFocus > aperture / 2)) return refused("the focus must lie outside the incoming beam: diagonal-to-focus above half the aperture");
    if (!(toFocus < focalLength)) return refused("the diagonal must stand in front of the focus: diagonal-to-focus below the focal length");
    if (!(litField >= 0 && litField < aperture)) return refused("the lit field must be smaller than the aperture");
    // The field semi-angle whose image fills the lit field: the footprints of
    // that field give the diagonal that lights it fully.
    const double litAngle = std::atan((litField / 2) / focalLength) * DEG_PER_RAD;
    return {designOf({{2 * focalLength, 1, 0, focalLength - toFocus}, {0, 0, 45, toFocus}}, aperture,
                     fieldOr(request, litAngle)),
            {}};
}

// The layout of a Cassegrain (convex secondary inside the primary's focus)
// or a Gregorian (concave secondary beyond it) from f1 = N1·D, m = N/N1 and
// the back focus B: q = m·p, the secondary at d = (m·f1 − B)/(m + 1) for the
// Cassegrain and d = (m·f1 + B)/(m − 1) for the Gregorian.
struct TwoMirrorLayout {
    double primaryFocalLength;  // f1
    double separation;          // d
    double objectDistance;      // p, the primary's image from the secondary
    double imageDistance;       // q, the final focus from the secondary
    double magnification;       // m, as a positive number
};

TwoMirrorLayout twoMirrorLayout(const StartingDesignRequest& request, bool gregorian) {
    TwoMirrorLayout layout{};
    layout.primaryFocalLength = *request.primaryFocalRatio * request.aperture;
    layout.magnification = request.focalRatio / *request.primaryFocalRatio;
    const double f1 = layout.primaryFocalLength;
    const double m = layout.magnification;
    const double b = request.backFocus;
    layout.separation = gregorian ? ((m * f1) + b) / (m - 1) : ((m * f1) - b) / (m + 1);
    layout.objectDistance = gregorian ? layout.separation - f1 : f1 - layout.separation;
    layout.imageDistance = layout.separation + b;
    return layout;
}

StartingDesign twoMirror(const StartingDesignRequest& request) {
    if (!request.primaryFocalRatio || !(*request.primaryFocalRatio > 0))
        return refused("a two-mirror telescope needs --primary-f-ratio");
    if (!(request.focalRatio > *request.primaryFocalRatio))
        return refused("the focal ratio must be slower than the primary's");
    const bool gregorian = request.kind == StartingDesignKind::Gregorian;
    const TwoMirrorLayout layout = twoMirrorLayout(request, gregorian);
    const double f1 = layout.primaryFocalLength;
    const double m = layout.magnification;
    const double p = layout.objectDistance;
    const double q = layout.imageDistance;
    if (!(layout.separation > 0 && p > 0 && q > 0)) return refused("the back focus puts the secondary outside the telescope");
    // The secondary's radius from its conjugates: convex 2pq/(q − p), concave 2pq/(p + q).
    const double secondaryRadius = gregorian ? (2 * p * q) / (p + q) : -(2 * p * q) / (q - p);
    // k, the marginal ray's height on the secondary over that on the primary; β = B/f1.
    const double k = p / f1;
    const double beta = request.backFocus / f1;
    double primaryK = -1;
    double secondaryK = 0;
    switch (request.kind) {
        case StartingDesignKind::Cassegrain:
            // Schroeder: a paraboloid, and a hyperboloid with its foci at the two images.
            secondaryK = -std::pow((m + 1) / (m - 1), 2);
            break;
        case StartingDesignKind::Gregorian:
            // An ellipsoid with its foci at the two images.
            secondaryK = -std::pow((m - 1) / (m + 1), 2);
            break;
        case StartingDesignKind::RitcheyChretien:
            // Schroeder: free of third-order spherical aberration and coma.
            primaryK = -1 - (2 * (1 + beta)) / ((m * m) * (m - beta));
            secondaryK = -std::pow((m + 1) / (m - 1), 2) - (2 * m * (m + 1)) / ((m - beta) * std::pow(m - 1, 3));
            break;
        default:
            // Dall-Kirkham: a spherical secondary, the primary's spherical
            // aberration cancelling the secondary's to third order (Schroeder):
            // 1 + K1 = k (m − 1)(m + 1)² / m³.
            primaryK = -1 + (k * (m - 1) * ((m + 1) * (m + 1))) / ((m * m) * m);
            secondaryK = 0;
            break;
    }
    return {designOf({{2 * f1, -primaryK, 0, layout.separation}, {secondaryRadius, -secondaryK, 0, q}}, request.aperture,
                     fieldOr(request, DEFAULT_FIELD_ANGLE)),
            {}};
}

StartingDesign herschelian(const StartingDesignRequest& request) {
    const double focalLength = request.focalRatio * request.aperture;
    const double tilt = request.tiltDeg;
    // The focus, 2·tilt off the incoming axis, must stand beside the beam.
    if (!(std::fabs(focalLength * std::sin(2 * tilt / DEG_PER_RAD)) > request.aperture / 2))
        return refused("the tilt is too small for the focus to clear the incoming beam");
    if (!(std::fabs(tilt) < 45)) return refused("the tilt must be below 45 degrees");
    OpticalDesign design = designOf({{2 * focalLength, 1, tilt, focalLength}}, request.aperture,
                                    fieldOr(request, DEFAULT_FIELD_ANGLE));
    if (!focusAtBest(design)) return refused("the tilted paraboloid does not trace");
    return {std::move(design), {}};
}

// The field-centre Coma'T of the Trace table; NaN when it does not trace.
double centreComa(const OpticalDesign& design) {
    const ResidualTable table = computeResidualTable(design);
    if (!reachedStep(table, ResidualStep::CentreComa)) return NAN;
    return table.comaTangential;
}

// A Kutter Schiefspiegler of two spheres of equal and opposite radius (a
// flat Petzval field): the secondary at d = f1/m, the final focus
// q = f1·(m − 1) behind it. The primary's tilt θ1 sets the secondary beside
// the incoming beam: the axis, turned by 2·θ1, passes d·sin 2θ1 from the
// beam's axis, which must hold the beam's radius D/2, the secondary's
// footprint radius (D/2)·(p/f1), and a margin of a tenth of the aperture
// plus what the field takes from both sides, 2·d·tan(field).
StartingDesign schiefspiegler(const StartingDesignRequest& request) {
    const double aperture = request.aperture;
    const double primaryRatio = request.primaryFocalRatio.value_or(request.focalRatio / 2);
    const double m = request.focalRatio / primaryRatio;
    if (!(m > 1)) return refused("the focal ratio must be slower than the primary's");
    const double f1 = primaryRatio * aperture;
    const double d = f1 / m;
    const double p = f1 - d;
    const double q = f1 * (m - 1);
    const double field = fieldOr(request, DEFAULT_FIELD_ANGLE);
    const double margin = aperture / 10 + 2 * d * std::tan(field / DEG_PER_RAD);
    const double offAxis = aperture / 2 + (aperture / 2) * (p / f1) + margin;
    if (!(offAxis < d)) return refused("the secondary is too near the primary to stand beside the beam");
    const double theta1 = std::asin(offAxis / d) / 2;
    // Coddington's equations for a tilted mirror (W. J. Smith, "Modern Optical
    // Engineering"; for the Schiefspiegler A. Kutter, "Der Schiefspiegler",
    // 1953, and Rutten & van Venrooij, "Telescope Optics", 1988): the
    // primary's tangential and sagittal images at f1·cos θ1 and f1/cos θ1; the
    // secondary (radius R2) brings them together when
    // 2 sin²θ2 / (R2 cos θ2) = 1/(f1/cos θ1 − d) − 1/(f1·cos θ1 − d),
    // that is cos θ2 = (√(C² + 4) − C)/2 with C = (R2/2)·(the right side).
    const double secondaryRadius = -2 * f1;
    const double c1 = std::cos(theta1);
    const double difference = 1 / (f1 / c1 - d) - 1 / (f1 * c1 - d);
    const double cc = (secondaryRadius / 2) * difference;
    const double theta2 = std::acos((std::sqrt(cc * cc + 4) - cc) / 2);
    const double primaryTilt = theta1 * DEG_PER_RAD;
    // The secondary turned the other way, so the beam returns beside the primary.
    double secondaryTilt = -theta2 * DEG_PER_RAD;
    auto withSecondaryTilt = [&](double tilt) {
        return designOf({{2 * f1, 0, primaryTilt, d}, {secondaryRadius, 0, tilt, q}}, aperture, field);
    };
    if (request.schiefspieglerCase == SchiefspieglerCase::ComaFree) {
        // The secondary tilt at which the field centre's coma vanishes, found on
        // the Trace table's own Coma'T: bracketed beyond the anastigmatic tilt
        // and halved down to the last bit that changes it.
        double a = secondaryTilt;
        double comaA = centreComa(withSecondaryTilt(a));
        double b = a;
        double comaB = comaA;
        for (int step = 0; step < 8 && comaA * comaB > 0; ++step) {
            b *= 1.5;
            comaB = centreComa(withSecondaryTilt(b));
        }
        if (!(comaA * comaB <= 0)) return refused("no secondary tilt cancels the field centre's coma");
        for (int step = 0; step < 60; ++step) {
            const double middle = (a + b) / 2;
            const double comaMiddle = centreComa(withSecondaryTilt(middle));
            if (!std::isfinite(comaMiddle)) return refused("no secondary tilt cancels the field centre's coma");
            if ((comaMiddle > 0) == (comaA > 0)) {
                a = middle;
                comaA = comaMiddle;
            } else {
                b = middle;
            }
        }
        secondaryTilt = (a + b) / 2;
    }
    OpticalDesign design = withSecondaryTilt(secondaryTilt);
    if (!focusAtBest(design)) return refused("the tilted spheres do not trace");
    return {std::move(design), {}};
}

constexpr std::array<std::pair<std::string_view, StartingDesignKind>, 7> KIND_NAMES = {{
    {"newtonian", StartingDesignKind::Newtonian},
    {"cassegrain", StartingDesignKind::Cassegrain},
    {"ritchey-chretien", StartingDesignKind::RitcheyChretien},
    {"dall-kirkham", StartingDesignKind::DallKirkham},
    {"gregorian", StartingDesignKind::Gregorian},
    {"herschelian", StartingDesignKind::Herschelian},
    {"schiefspiegler", StartingDesignKind::Schiefspiegler},
}};

}  // namespace

std::optional<StartingDesignKind> startingDesignKind(std::string_view name) {
    for (const auto& [kindName, kind] : KIND_NAMES)
        if (kindName == name) return kind;
    return std::nullopt;
}

StartingDesign startingDesign(const StartingDesignRequest& request) {
    if (!(request.aperture > 0)) return refused("the aperture must be positive");
    if (!(request.focalRatio > 0)) return refused("the focal ratio must be positive");
    if (request.fieldAngleDeg && !(*request.fieldAngleDeg >= 0 && *request.fieldAngleDeg < 10))
        return refused("the field semi-angle must lie from 0 to 10 degrees");
    switch (request.kind) {
        case StartingDesignKind::Newtonian: return newtonian(request);
        case StartingDesignKind::Herschelian: return herschelian(request);
        case StartingDesignKind::Schiefspiegler: return schiefspiegler(request);
        default: return twoMirror(request);
    }
}
