#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/surface_kind.h"

void setLaunchPlane(OpticalDesign& design) {
    // The launch plane passes through the rim of surface 1 at the pupil edge:
    // its offset is minus the sag there.
    const auto sag = surfaceSag(design.surface(1), design.semiAperture);
    if (!sag) rayMissesSurface();
    design.launchOffset() = -*sag;
}

OpticalDesign withLaunchPlane(const OpticalDesign& design) {
    OpticalDesign work = design;
    setLaunchPlane(work);
    return work;
}

std::optional<OpticalDesign> withLaunchPlanePlaced(const OpticalDesign& design) {
    try {
        return withLaunchPlane(design);
    } catch (const TraceFailure&) {
        return std::nullopt;
    }
}
