#include "analysis/wavefront_geometry.h"

#include "analysis/layout_geometry.h"
#include "design/optical_design.h"
#include "trace/frame_change.h"

std::vector<SurfaceFrame3> surfaceFrames(const OpticalDesign& design) {
    std::vector<SurfaceFrame3> frames;
    for (const FoldFrame& f : computeLayoutGeometry(design).frames)
        frames.push_back({{f.origin.x, 0, f.origin.z}, {f.xAxis.x, 0, f.xAxis.z}, {f.zAxis.x, 0, f.zAxis.z}});
    return frames;
}

SpacePoint incomingDirection(const OpticalDesign& design, const Ray& launched) {
    // The stored direction in front of surface 1 is along the layout's
    // incoming frame, whose x and z axes are travelSign(0) times those of
    // space; times travelSign(0) once more it is the direction of travel.
    const double t = travelSign(design, 0);
    return {launched.l, t * launched.m, launched.n};
}
