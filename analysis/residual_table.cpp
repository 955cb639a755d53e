#include "analysis/residual_table.h"

#include <cmath>
#include <initializer_list>

#include "analysis/ray_crossings.h"
#include "analysis/wavelength.h"
#include "design/optical_design.h"
#include "trace/trace_loop.h"

namespace {

// A value of the step just reached is infinite or undefined: the screen prints
// the step up to it, and the computation stops as if the light left parallel.
struct ValueNotFinite {};

ResidualStep stepAfter(ResidualStep step) { return static_cast<ResidualStep>(static_cast<int>(step) + 1); }

void reach(ResidualTable& table, ResidualStep step, std::initializer_list<double> printed = {}) {
    table.reached = step;
    for (double value : printed)
        if (!std::isfinite(value)) throw ValueNotFinite{};
}

// Focus copies the best focus into the design, whose values all have a
// finite single-precision copy: a focus farther off leaves the light parallel.
double requireDesignValue(double value) {
    if (!fitsDisplayCopy(value)) throw TraceFailure{TraceFailureKind::ParallelLightExits};
    return value;
}

double requireFinite(double value) {
    if (!std::isfinite(value)) throw TraceFailure{TraceFailureKind::ParallelLightExits};
    return value;
}

// The ray of the field point started at pupil (x, y), traced.
Ray tracedFrom(const OpticalDesign& design, FieldPoint field, double x, double y) {
    Ray ray = launchRayAt(design, field, x, y);
    traceRay(design, ray);
    return ray;
}

// The heights of one field edge's foci, which the image-surface tilt compares.
struct EdgeHeights {
    double xS, xT;
};

struct EdgeSteps {
    ResidualStep sagittal, foci, coma;
};

// One field edge: MinusX is the "- Field angle" box, PlusX the "+ Field angle" box.
EdgeHeights computeFieldEdge(OpticalDesign& work, ResidualTable& table, FieldPoint launch, FieldEdgeResiduals& edge,
                             EdgeSteps steps) {
    const double h = work.semiAperture;

    const Ray rayS = tracedFrom(work, launch, 0, h);
    const double xS = yCrossingX(rayS);
    const double zS = yCrossingDepth(rayS);
    reach(table, steps.sagittal);

    const TangentialRay rayA = tangentialRay(tracedFrom(work, launch, h, 0));
    const TangentialRay rayB = tangentialRay(tracedFrom(work, launch, -h, 0));
    const Crossing tangential = tangentialCrossing(rayA, rayB);
    const double xT = tangential.x;
    const double zT = tangential.depth;
    edge.astigmatism = zS - zT;
    edge.shiftSagittal = zS - table.marginalSagittal;
    edge.shiftTangential = zT - table.marginalTangential;
    reach(table, steps.foci, {edge.astigmatism, edge.shiftSagittal, edge.shiftTangential});

    // The chief ray starts at the vertex plane of surface 1.
    work.launchOffset() = 0;
    Ray chief = tracedFrom(work, launch, 0, 0);
    // A chief ray parallel to the axis is carried on with a tiny slope so its crossing stays finite.
    if (chief.l == 0) chief.l = EPS;
    const double zC = xCrossingDepth(chief);
    edge.comaSagittal = chiefRayComa(chief, zC, zS, xS);
    edge.comaTangential = chiefRayComa(chief, zC, zT, xT);
    reach(table, steps.coma, {edge.comaSagittal, edge.comaTangential});
    return {xS, xT};
}

void computeInto(OpticalDesign& work, ResidualTable& table, double wavelength) {
    const double h = work.semiAperture;
    constexpr FieldPoint axial = FieldPoint::Centre;

    // The focal plane is left out: the traces end after the last mirror.
    --work.surfaceCount;
    setLaunchPlane(work);
    const Ray marginalA = tracedFrom(work, axial, h, 0);
    if (marginalA.l == 0) throw TraceFailure{TraceFailureKind::ParallelLightExits};
    reach(table, ResidualStep::MarginalRay);

    // Field centre.
    ParaxialState paraxial;
    paraxialFocus(work, paraxial);
    const double paraxialS = paraxial.paraxialSagittal;
    const double paraxialT = paraxial.paraxialTangential;
    table.paraxialAstigmatism = paraxialS - paraxialT;
    table.paraxialSagittal = paraxialS;
    table.paraxialTangential = paraxialT;
    reach(table, ResidualStep::ParaxialFoci, {table.paraxialAstigmatism, paraxialS, paraxialT});

    const TangentialRay rayA = tangentialRay(marginalA);
    const TangentialRay rayB = tangentialRay(tracedFrom(work, axial, -h, 0));
    const Ray rayS = tracedFrom(work, axial, 0, h);
    const double marginalLS = yCrossingDepth(rayS);
    const double comaS = yCrossingX(rayS);
    const double mS = rayS.m;

    const Crossing tangential = tangentialCrossing(rayA, rayB);
    const double comaT = tangential.x;
    const double marginalLT = tangential.depth;

    // The best focus weights the marginal mean three times as much as the paraxial mean.
    const double marginalMean = (marginalLT + marginalLS) / 2;
    const double paraxialMean = (paraxialT + paraxialS) / 2;
    table.bestFocus = requireDesignValue(((paraxialMean - marginalMean) / 4) + marginalMean);
    table.marginalAstigmatism = marginalLS - marginalLT;
    table.marginalSagittal = marginalLS;
    table.marginalTangential = marginalLT;
    reach(table, ResidualStep::MarginalFoci,
          {table.marginalAstigmatism, marginalLS, marginalLT, table.bestFocus});

    table.comaSagittal = comaS;
    table.comaTangential = comaT;
    table.longitudinalSagittal = marginalLS - paraxialS;
    table.longitudinalTangential = marginalLT - paraxialT;
    reach(table, ResidualStep::CentreComa,
          {comaS, comaT, table.longitudinalSagittal, table.longitudinalTangential});

    // mS is not zero: ray S's crossing above divides by it.
    table.focalLengthSagittal = h / (-mS);
    table.focalLengthTangential = parallelQuotient(h * 2, rayA.p - rayB.p);
    table.focalRatio = parallelQuotient(table.focalLengthTangential + table.focalLengthSagittal, h * 4);
    // Rayleigh's longitudinal tolerance, four wavelengths in single precision
    // over the sines of the marginal rays: 8.8e-05 for the program's 0.000022 inch.
    const double toleranceWaves = singlePrecisionWaves(4, wavelength);
    table.longitudinalTolerance = std::fabs(parallelQuotient(toleranceWaves, rayB.p * rayA.p));
    reach(table, ResidualStep::FocalLengths,
          {table.focalLengthSagittal, table.focalLengthTangential, table.focalRatio, table.longitudinalTolerance});
    if (!table.hasFieldAngle) return;

    // Field edges.
    const EdgeHeights minus =
        computeFieldEdge(work, table, FieldPoint::MinusX, table.minusField,
                         {ResidualStep::MinusEdgeSagittal, ResidualStep::MinusEdgeFoci, ResidualStep::MinusEdgeComa});
    // The chief ray of side -1 left the launch offset at 0.
    setLaunchPlane(work);
    const EdgeHeights plus =
        computeFieldEdge(work, table, FieldPoint::PlusX, table.plusField,
                         {ResidualStep::PlusEdgeSagittal, ResidualStep::PlusEdgeFoci, ResidualStep::PlusEdgeComa});

    table.tiltSagittal = imageTilt(table.minusField.shiftSagittal, table.plusField.shiftSagittal, minus.xS, plus.xS);
    table.tiltTangential =
        imageTilt(table.minusField.shiftTangential, table.plusField.shiftTangential, minus.xT, plus.xT);
    table.bestTilt = requireFinite((table.tiltTangential + table.tiltSagittal) / 2);
    reach(table, ResidualStep::ImageTilt, {table.bestTilt, table.tiltSagittal, table.tiltTangential});

    // Field diameter and anamorphism, on the focal plane at the best focus and
    // tilt, read in the plane's own tilted frame. The launch offset is still 0:
    // these chief rays start at the vertex plane of surface 1.
    ++work.surfaceCount;
    const int focalPlane = work.surfaceCount;
    work.surface(focalPlane - 1).signedSeparation = table.bestFocus;
    work.surface(focalPlane).tiltDeg = table.bestTilt;
    updateTiltSinCos(work, focalPlane);

    Ray ray = launchRayAt(work, FieldPoint::Y, 0, 0);
    traceRay(work, ray, TraceMode::LastSurfaceFrame);
    const double diameter = ray.y * 2;
    table.fieldDiameter = diameter;
    reach(table, ResidualStep::FieldDiameter, {diameter});

    ray = launchRayAt(work, FieldPoint::MinusX, 0, 0);
    traceRay(work, ray, TraceMode::LastSurfaceFrame);
    const double x1 = ray.x;
    ray = launchRayAt(work, FieldPoint::PlusX, 0, 0);
    traceRay(work, ray, TraceMode::LastSurfaceFrame);
    const double x2 = ray.x;
    table.anamorphism = ((parallelQuotient(x1 - x2, diameter)) - 1) * 100;
    reach(table, ResidualStep::Anamorphism, {table.anamorphism});
}

}  // namespace

ResidualTable computeResidualTable(const OpticalDesign& design, double wavelength) {
    ResidualTable table;
    table.hasFieldAngle = design.fieldSin != 0;
    OpticalDesign work = design;
    try {
        computeInto(work, table, wavelength);
    } catch (const ValueNotFinite&) {
        table.failure = ResidualFailure{TraceFailureKind::ParallelLightExits, table.reached};
    } catch (const TraceFailure& failure) {
        table.failure = ResidualFailure{failure.kind, stepAfter(table.reached)};
    }
    return table;
}

ResidualStep finalStep(const ResidualTable& table) {
    return table.hasFieldAngle ? ResidualStep::Anamorphism : ResidualStep::FocalLengths;
}
