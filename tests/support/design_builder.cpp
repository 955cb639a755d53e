/*
 * Replays entered values through the design's own setters: a reset to the surface count, then each
 * surface, then aperture and field angle.
 */
#include "tests/support/design_builder.h"

#include "design/design_changes.h"

void buildDesign(OpticalDesign& design, const std::vector<SurfaceValues>& surfaces, double aperture,
                 double fieldAngleDeg) {
    const int count = static_cast<int>(surfaces.size());
    resetForNewDesign(design, count);
    // The design counts surfaces from 1, the vector from 0.
    for (int i = 1; i <= count; ++i) {
        const SurfaceValues& v = surfaces[static_cast<size_t>(i - 1)];
        setSurfaceShape(design, i, v.radius, v.conicConstant);
        setTilt(design, i, v.tiltDeg);
        if (i < count) setSeparation(design, i, v.separation);
    }
    setAperture(design, aperture);
    setFieldAngle(design, fieldAngleDeg);
}
