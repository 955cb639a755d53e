#pragma once
// The Trace command's residual aberrations as numbers: one function computes
// them from a design it leaves untouched, the Trace screen prints them, and
// any other reader (tests, a report) takes them from the same record.
#include <array>
#include <optional>
#include <string_view>

#include "analysis/wavelength.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// The steps of the computation, in the order the table fills. The values of
// a step are known once the step is reached.
enum class ResidualStep {
    None,                 // nothing yet: the launch plane or the first marginal ray failed
    MarginalRay,          // the first marginal ray leaves the last mirror converging
    ParaxialFoci,         // ast', l's, l't
    MarginalFoci,         // AST', L'S, L'T and bestFocus
    CentreComa,           // Coma'S, Coma'T, LA'S, LA'T
    FocalLengths,         // Focus'S, Focus'T, F/ratio, LA'toler: the end without a field angle
    MinusEdgeSagittal,    // the sagittal focus of the - field edge
    MinusEdgeFoci,        // its AST', X'S, X'T
    MinusEdgeComa,        // its Coma'S, Coma'T
    PlusEdgeSagittal,     // the same for the + field edge
    PlusEdgeFoci,
    PlusEdgeComa,
    ImageTilt,            // Tilt'S, Tilt'T and bestTilt
    FieldDiameter,        // the field diameter on the focal plane at the best focus and tilt
    Anamorphism,          // the end with a field angle
};

// The results of one field edge.
struct FieldEdgeResiduals {
    double astigmatism = 0;      // AST'
    double shiftSagittal = 0;    // X'S: focus shifts from the field centre
    double shiftTangential = 0;  // X'T
    double comaSagittal = 0;     // Coma'S: from the chief ray
    double comaTangential = 0;   // Coma'T
};

// What stopped the computation, and in which step.
struct ResidualFailure {
    TraceFailureKind kind;
    ResidualStep step;
};

struct ResidualTable {
    // Field centre: paraxial foci (lower case on the screen) and real-ray foci.
    double paraxialAstigmatism = 0;  // ast'
    double paraxialSagittal = 0;     // l's
    double paraxialTangential = 0;   // l't
    double marginalAstigmatism = 0;  // AST'
    double marginalSagittal = 0;     // L'S
    double marginalTangential = 0;   // L'T
    double comaSagittal = 0;         // Coma'S
    double comaTangential = 0;       // Coma'T
    double longitudinalSagittal = 0;    // LA'S
    double longitudinalTangential = 0;  // LA'T
    double focalLengthSagittal = 0;     // Focus'S
    double focalLengthTangential = 0;   // Focus'T
    double focalRatio = 0;              // F/ratio
    double longitudinalTolerance = 0;   // LA'toler
    double bestFocus = 0;               // B.F.L.
    // Field edges and the best image surface over both.
    FieldEdgeResiduals minusField;  // "- Field angle"
    FieldEdgeResiduals plusField;   // "+ Field angle"
    double tiltSagittal = 0;        // Tilt'S
    double tiltTangential = 0;      // Tilt'T
    double bestTilt = 0;            // TILT
    double fieldDiameter = 0;
    double anamorphism = 0;  // percent

    bool hasFieldAngle = false;  // the field steps follow the field centre
    // The last step whose values were computed. When a value of that step is
    // not finite, the failure names that step (and the screen prints the step
    // up to that value); when a trace failed, it names the step after it.
    ResidualStep reached = ResidualStep::None;
    std::optional<ResidualFailure> failure;
};

// Traces and computes the whole table for the design. The design is read
// only: the temporary changes of the computation (the focal plane left out,
// the launch offset, the focal plane at the best focus) are made on a copy.
// The wavelength, in design units, sets LA'toler alone.
ResidualTable computeResidualTable(const OpticalDesign& design, double wavelength = DEFAULT_WAVELENGTH_INCH);

// The step the computation ends with when nothing fails.
ResidualStep finalStep(const ResidualTable& table);

// Whether the values of a step were computed (they may still be not finite
// in the step that failed).
inline bool reachedStep(const ResidualTable& table, ResidualStep step) { return table.reached >= step; }

// Every value of the record with its label on the Trace screen and the step
// that computes it. The screen and the report take every label from here.
struct ResidualValue {
    std::string_view label;
    double ResidualTable::*value;
    ResidualStep step;
};
inline constexpr std::array<ResidualValue, 20> RESIDUAL_VALUES = {{
    {"ast'", &ResidualTable::paraxialAstigmatism, ResidualStep::ParaxialFoci},
    {"l's", &ResidualTable::paraxialSagittal, ResidualStep::ParaxialFoci},
    {"l't", &ResidualTable::paraxialTangential, ResidualStep::ParaxialFoci},
    {"AST'", &ResidualTable::marginalAstigmatism, ResidualStep::MarginalFoci},
    {"L'S", &ResidualTable::marginalSagittal, ResidualStep::MarginalFoci},
    {"L'T", &ResidualTable::marginalTangential, ResidualStep::MarginalFoci},
    {"Coma'S", &ResidualTable::comaSagittal, ResidualStep::CentreComa},
    {"Coma'T", &ResidualTable::comaTangential, ResidualStep::CentreComa},
    {"LA'S", &ResidualTable::longitudinalSagittal, ResidualStep::CentreComa},
    {"LA'T", &ResidualTable::longitudinalTangential, ResidualStep::CentreComa},
    {"Focus'S", &ResidualTable::focalLengthSagittal, ResidualStep::FocalLengths},
    {"Focus'T", &ResidualTable::focalLengthTangential, ResidualStep::FocalLengths},
    {"F/ratio", &ResidualTable::focalRatio, ResidualStep::FocalLengths},
    {"LA'toler", &ResidualTable::longitudinalTolerance, ResidualStep::FocalLengths},
    {"B.F.L.", &ResidualTable::bestFocus, ResidualStep::MarginalFoci},
    {"TILT", &ResidualTable::bestTilt, ResidualStep::ImageTilt},
    {"Tilt'S", &ResidualTable::tiltSagittal, ResidualStep::ImageTilt},
    {"Tilt'T", &ResidualTable::tiltTangential, ResidualStep::ImageTilt},
    {"Field diameter", &ResidualTable::fieldDiameter, ResidualStep::FieldDiameter},
    {"Anamorphism", &ResidualTable::anamorphism, ResidualStep::Anamorphism},
}};

// The values of a field edge with their labels; chiefRay marks those of the
// edge's coma step, the others belong to its foci step.
struct FieldEdgeValue {
    std::string_view label;
    double FieldEdgeResiduals::*value;
    bool chiefRay;
};
inline constexpr std::array<FieldEdgeValue, 5> FIELD_EDGE_VALUES = {{
    {"AST'", &FieldEdgeResiduals::astigmatism, false},
    {"X'S", &FieldEdgeResiduals::shiftSagittal, false},
    {"X'T", &FieldEdgeResiduals::shiftTangential, false},
    {"Coma'S", &FieldEdgeResiduals::comaSagittal, true},
    {"Coma'T", &FieldEdgeResiduals::comaTangential, true},
}};

// The two field edges, "-field" and "+field", with the steps of their values.
struct FieldEdgeSide {
    std::string_view label;
    FieldEdgeResiduals ResidualTable::*edge;
    ResidualStep fociStep;
    ResidualStep comaStep;
};
inline constexpr std::array<FieldEdgeSide, 2> FIELD_EDGE_SIDES = {{
    {"-field", &ResidualTable::minusField, ResidualStep::MinusEdgeFoci, ResidualStep::MinusEdgeComa},
    {"+field", &ResidualTable::plusField, ResidualStep::PlusEdgeFoci, ResidualStep::PlusEdgeComa},
}};

// The label of a value, looked up while compiling: a value missing from the
// tables above does not compile.
consteval std::string_view residualLabel(double ResidualTable::*value) {
    for (const ResidualValue& v : RESIDUAL_VALUES)
        if (v.value == value) return v.label;
    throw "a value of the residual table without a label";
}

consteval std::string_view fieldEdgeLabel(double FieldEdgeResiduals::*value) {
    for (const FieldEdgeValue& v : FIELD_EDGE_VALUES)
        if (v.value == value) return v.label;
    throw "a value of a field edge without a label";
}
