#include "plot/spot_samples.h"

#include "design/optical_design.h"
#include "plot/pupil_samples.h"

namespace {

SpotSample tracedSample(const OpticalDesign& design, SpotPass pass, bool chief, double px, double py) {
    const Ray ray = traceSpotRay(design, fieldPointOf(pass), px, py);
    return {pass, chief, ray.x, ray.y};
}

using Visit = std::function<PlotStep(const SpotSample&)>;

PlotStep visitSample(const OpticalDesign& design, SpotPass pass, const Visit& visit, double px, double py) {
    return visit(tracedSample(design, pass, false, px, py));
}

// A spot from the pupil half with y >= 0; the drawing mirrors each point in y.
PlotStep traceHalfPupilPass(const OpticalDesign& design, SpotPass pass, const Visit& visit) {
    if (visit(tracedSample(design, pass, true, 0, 0)) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    const double semiAperture = design.semiAperture;
    for (const PupilSample& sample : PUPIL_SAMPLES) {
        const double px = sample.x * semiAperture;
        const double py = sample.y * semiAperture;
        if (visitSample(design, pass, visit, px, py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
        if (px != 0 && visitSample(design, pass, visit, -px, py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    }
    return PlotStep::Completed;
}

// The y field breaks the symmetry about the x-z plane: all four sign
// combinations of each pupil point are traced.
PlotStep traceYFieldPass(const OpticalDesign& design, const Visit& visit) {
    constexpr SpotPass pass = SpotPass::YField;
    if (visit(tracedSample(design, pass, true, 0, 0)) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    const double semiAperture = design.semiAperture;
    for (const PupilSample& sample : PUPIL_SAMPLES) {
        const double px = sample.x * semiAperture;
        const double py = sample.y * semiAperture;
        if (visitSample(design, pass, visit, px, py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
        if (py != 0 && visitSample(design, pass, visit, px, -py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
        if (px == 0) continue;
        if (visitSample(design, pass, visit, -px, py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
        if (py != 0 && visitSample(design, pass, visit, -px, -py) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    }
    return PlotStep::Completed;
}

}  // namespace

Ray launchSpotRay(const OpticalDesign& design, FieldPoint field, double px, double py) {
    Ray ray;
    switch (field) {
        case FieldPoint::Centre: launchAxialRay(ray); break;
        case FieldPoint::MinusX: launchFieldRayX(design, ray, -1); break;
        case FieldPoint::PlusX: launchFieldRayX(design, ray, +1); break;
        case FieldPoint::Y: launchFieldRayY(design, ray); break;
    }
    ray.x = px;
    ray.y = py;
    return ray;
}

Ray traceSpotRay(const OpticalDesign& launchReady, FieldPoint field, double px, double py) {
    Ray ray = launchSpotRay(launchReady, field, px, py);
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

bool anySurfaceTilted(const OpticalDesign& design) {
    for (int i = 1; i <= design.surfaceCount; ++i)
        if (design.surfaces[static_cast<size_t>(i)].tiltDeg != 0) return true;
    return false;
}

PlotStep traceSpotSamples(const OpticalDesign& design, const Visit& visit) {
    // The launch offset is set on a copy: the plot leaves the design as it is.
    const OpticalDesign work = withLaunchPlane(design);
    if (traceHalfPupilPass(work, SpotPass::Centre, visit) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    if (work.fieldSin == 0) return PlotStep::Completed;
    // An untilted system is symmetric about its axis: one x-field pass stands for all four field spots.
    if (!anySurfaceTilted(work)) return traceHalfPupilPass(work, SpotPass::MirroredFields, visit);
    if (traceHalfPupilPass(work, SpotPass::MinusXField, visit) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    if (traceHalfPupilPass(work, SpotPass::PlusXField, visit) == PlotStep::PlotAbort) return PlotStep::PlotAbort;
    return traceYFieldPass(work, visit);
}
