#include "analysis/spot_samples.h"

#include <array>

#include "analysis/pupil_samples.h"
#include "design/optical_design.h"
#include "trace/trace_loop.h"

namespace {

SpotSample tracedSample(const OpticalDesign& design, SpotPass pass, bool chief, double px, double py) {
    const Ray ray = traceSpotRay(design, fieldPointOf(pass), px, py);
    return {pass, chief, ray.x, ray.y};
}

using Visit = std::function<PlotStep(const SpotSample&)>;

// The pupil points a pass traces for one table entry (px, py), in order.
struct PupilPoints {
    std::array<std::array<double, 2>, 4> at;
    int count = 0;
    void add(double x, double y) { at[static_cast<size_t>(count++)] = {x, y}; }
};

PupilPoints pupilPointsOf(SpotPass pass, double px, double py) {
    PupilPoints points;
    points.add(px, py);
    if (pass != SpotPass::YField) {
        // The pupil half with y >= 0; the drawing mirrors each point in y.
        if (px != 0) points.add(-px, py);
        return points;
    }
    // The y field breaks the symmetry about the x-z plane: all four sign
    // combinations of each pupil point are traced.
    if (py != 0) points.add(px, -py);
    if (px == 0) return points;
    points.add(-px, py);
    if (py != 0) points.add(-px, -py);
    return points;
}

// One pass: its chief ray, then every table entry's pupil points.
PlotStep tracePass(const OpticalDesign& design, SpotPass pass, const Visit& visit) {
    if (visit(tracedSample(design, pass, true, 0, 0)) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    const double semiAperture = design.semiAperture;
    for (const PupilSample& sample : PUPIL_SAMPLES) {
        const PupilPoints points = pupilPointsOf(pass, sample.x * semiAperture, sample.y * semiAperture);
        for (int i = 0; i < points.count; ++i) {
            const auto [x, y] = points.at[static_cast<size_t>(i)];
            if (visit(tracedSample(design, pass, false, x, y)) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
        }
    }
    return PlotStep::Completed;
}

// Whether the system has a tilted surface, the focal plane included: its
// field spots need a pass of their own each.
bool anySurfaceTilted(const OpticalDesign& design) {
    for (int i = 1; i <= design.surfaceCount; ++i)
        if (design.surface(i).tiltDeg != 0) return true;
    return false;
}

}  // namespace

Ray traceSpotRay(const OpticalDesign& launchReady, FieldPoint field, double px, double py) {
    Ray ray = launchRayAt(launchReady, field, px, py);
    // The spot diagram reads only x and y on the focal plane.
    traceRay(launchReady, ray, TraceMode::LandingPosition);
    return ray;
}

FieldPoint fieldPointOf(SpotPass pass) {
    switch (pass) {
        case SpotPass::Centre: return FieldPoint::Centre;
        case SpotPass::MinusXField:
        case SpotPass::MirroredFields: return FieldPoint::MinusX;
        case SpotPass::PlusXField: return FieldPoint::PlusX;
        case SpotPass::YField: return FieldPoint::Y;
    }
    return FieldPoint::Centre;
}

PlotStep traceSpotSamples(const OpticalDesign& design, const Visit& visit) {
    // The launch offset is set on a copy: the plot leaves the design as it is.
    const OpticalDesign work = withLaunchPlane(design);
    if (tracePass(work, SpotPass::Centre, visit) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    if (work.fieldSin == 0) return PlotStep::Completed;
    // An untilted system is symmetric about its axis: one x-field pass stands for all four field spots.
    if (!anySurfaceTilted(work)) return tracePass(work, SpotPass::MirroredFields, visit);
    for (SpotPass pass : {SpotPass::MinusXField, SpotPass::PlusXField, SpotPass::YField})
        if (tracePass(work, pass, visit) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    return PlotStep::Completed;
}
