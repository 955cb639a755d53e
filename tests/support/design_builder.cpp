#include "tests/support/design_builder.h"

void buildDesign(OpticalDesign& design, const std::vector<SurfaceValues>& surfaces, double aperture,
                 double fieldAngleDeg) {
    const int count = static_cast<int>(surfaces.size());
    resetForNewDesign(design, count);
    for (int i = 1; i <= count; ++i) {
        Surface& s = design.surface(i);
        const SurfaceValues& v = surfaces[static_cast<size_t>(i - 1)];
        s.radius = v.radius;
        s.conicConstant = v.conicConstant;
        s.tiltDeg = v.tiltDeg;
        s.separation = v.separation;
        deriveSurface(design, i);
    }
    design.aperture = aperture;
    deriveAperture(design);
    design.fieldAngleDeg = fieldAngleDeg;
    deriveField(design);
}
