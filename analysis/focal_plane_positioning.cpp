#include "analysis/focal_plane_positioning.h"

#include "analysis/residual_table.h"
#include "design/design_changes.h"
#include "design/optical_design.h"

void keepBestFocus(OpticalDesign& design, const ResidualTable& table) {
    if (reachedStep(table, ResidualStep::MarginalFoci)) design.bestFocus = table.bestFocus;
    if (reachedStep(table, ResidualStep::ImageTilt)) design.bestTilt = table.bestTilt;
}

void applyBestFocus(OpticalDesign& design) {
    const int focalPlane = design.surfaceCount;
    // bestFocus is in the trace's signed form. A design that is only a focal
    // plane has no back focal space: index 0 takes it, whose signed form is
    // the launch offset that every trace sets again.
    setSignedSeparation(design, focalPlane - 1, design.bestFocus);
    setTilt(design, focalPlane, design.bestTilt);
}
