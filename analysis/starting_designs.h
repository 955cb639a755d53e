#pragma once
// Starting designs from a telescope maker's requirements: the first-order
// layout and the conics of each kind, built through the design's own changes
// so that the design saves as one typed in with the same values. Lengths are
// in the design's unit (inches).
#include <optional>
#include <string>
#include <string_view>

#include "design/optical_design.h"

enum class StartingDesignKind {
    Newtonian,
    Cassegrain,
    RitcheyChretien,
    DallKirkham,
    Gregorian,
    Herschelian,
    Schiefspiegler,
};

// Which field-centre aberration the two tilts of a Schiefspiegler cancel.
enum class SchiefspieglerCase { Anastigmatic, ComaFree };

// The kinds by the names the command line takes.
std::optional<StartingDesignKind> startingDesignKind(std::string_view name);

// What the maker asks for. Each kind reads only its own fields; a field
// left empty takes the kind's default.
struct StartingDesignRequest {
    StartingDesignKind kind = StartingDesignKind::Newtonian;
    double aperture = 0;
    double focalRatio = 0;  // of the whole telescope
    // Two-mirror kinds; for the Schiefspiegler, default half the focal ratio.
    std::optional<double> primaryFocalRatio;
    // Two-mirror kinds: the focus behind the primary's vertex (negative in front of it).
    double backFocus = 0;
    // Newtonian: the diameter of the field to be fully lit, default NEWTONIAN_LIT_FIELD,
    // and the distance from the diagonal (where the axis meets it) to the focus,
    // default the aperture.
    std::optional<double> litField;
    std::optional<double> diagonalToFocus;
    double tiltDeg = 0;  // Herschelian: the tilt of the paraboloid
    SchiefspieglerCase schiefspieglerCase = SchiefspieglerCase::Anastigmatic;
    // The field semi-angle in degrees; default for the Newtonian the angle of
    // the lit field, for the other kinds DEFAULT_FIELD_ANGLE.
    std::optional<double> fieldAngleDeg;
};

// Half an inch: the field stop of a low-power eyepiece.
constexpr double NEWTONIAN_LIT_FIELD = 0.5;
constexpr double DEFAULT_FIELD_ANGLE = 0.25;

struct StartingDesign {
    std::optional<OpticalDesign> design;
    std::string refusal;  // why there is no design: the requirement that cannot be met
};

// The design for the request, with the focal plane at the paraxial focus
// (for the tilted kinds at the best focus and tilt that Trace finds, as if
// Focus had been run). A request no telescope of the kind meets is refused.
StartingDesign startingDesign(const StartingDesignRequest& request);
