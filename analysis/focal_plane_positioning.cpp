#include "analysis/focal_plane_positioning.h"

#include "design/optical_design.h"

void applyBestFocus(OpticalDesign& design) {
    const int focalPlane = design.surfaceCount;
    Surface& lastSpace = design.surface(focalPlane - 1);
    lastSpace.signedSeparation = design.bestFocus;
    lastSpace.separation = (-design.mediumSignAt(focalPlane - 1)) * design.bestFocus;
    lastSpace.separationDisplay = static_cast<float>(lastSpace.separation);
    design.surface(focalPlane).tiltDeg = design.bestTilt;
    deriveTilt(design, focalPlane);
}
