/*
 * Maps trace failures, residual steps and field points to fixed words. The views point at string
 * literals, so callers may keep them. The JSON output uses the failure kinds and field labels as
 * well as the text, so rewording one changes the data that programs read.
 */
#include "app/report_words.h"

// Every kind other than RayMissesSurface gets the second wording, so a new kind needs a case of
// its own.
std::string_view failureKindName(TraceFailureKind kind) {
    return kind == TraceFailureKind::RayMissesSurface ? "ray misses surface" : "parallel light exits";
}

std::string_view residualStepName(ResidualStep step) {
    switch (step) {
        case ResidualStep::None: return "launch";
        case ResidualStep::MarginalRay: return "marginal ray";
        case ResidualStep::ParaxialFoci: return "paraxial foci";
        case ResidualStep::MarginalFoci: return "marginal foci";
        case ResidualStep::CentreComa: return "centre coma";
        case ResidualStep::FocalLengths: return "focal lengths";
        case ResidualStep::MinusEdgeSagittal: return "-field sagittal focus";
        case ResidualStep::MinusEdgeFoci: return "-field foci";
        case ResidualStep::MinusEdgeComa: return "-field coma";
        case ResidualStep::PlusEdgeSagittal: return "+field sagittal focus";
        case ResidualStep::PlusEdgeFoci: return "+field foci";
        case ResidualStep::PlusEdgeComa: return "+field coma";
        case ResidualStep::ImageTilt: return "image tilt";
        case ResidualStep::FieldDiameter: return "field diameter";
        case ResidualStep::Anamorphism: return "anamorphism";
    }
    // Reached only by a value outside the listed steps.
    return "launch";
}

// The text tables reserve six characters for these labels, the length of "centre".
std::string_view spotFieldLabel(FieldPoint field) {
    switch (field) {
        case FieldPoint::Centre: return "centre";
        case FieldPoint::MinusX: return "-x";
        case FieldPoint::PlusX: return "+x";
        case FieldPoint::Y: return "-y";
        case FieldPoint::MirroredY: return "+y";
    }
    return "centre";
}
