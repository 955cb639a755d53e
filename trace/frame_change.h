#pragma once
// The change of frame at a surface: the one rule the trace turns its ray by
// and the layout follows the surfaces' frames through space by.
#include <cstddef>

#include "design/optical_design.h"

// Rotation by a tilt about y (c its cosine, s its sine): the components (a, b)
// of a point or vector along x and z become (c·a + s·b, c·b − s·a). The trace
// turns into a tilted surface and back out by this same rotation, so the exit
// frame follows the reflected axis. Always inlined, as the surface formulas
// are, so the trace keeps its ray in registers.
[[gnu::always_inline]] inline void rotateByTilt(double c, double s, double& a, double& b) {
    const double a0 = a;
    a = c * a + s * b;
    b = c * b - s * a0;
}

// Where surface i's vertex lies along the z axis of the exit frame of surface
// i - 1 (for i = 1: from the launch plane).
[[gnu::always_inline]] inline double vertexDepth(const OpticalDesign& design, int i) {
    return design.surface(i - 1).signedSeparation;
}

// The factor that turns the stored direction in the space after surface k
// (0: in front of surface 1) into the direction of travel: the trace keeps n
// positive near the axis in every space. Design files do not keep the sign of
// the space in front of surface 1; every reflection turns the sign over.
inline double travelSign(const OpticalDesign& design, int k) {
    return k == 0 ? design.mediumSign[1] : -design.mediumSignAt(k);
}
