#include "design/optical_design.h"
#include "trace/ray_trace.h"
#include "trace/surface_kind.h"

namespace {

// A paraxial image on the next vertex, or a tangential beam that leaves parallel
// while the sagittal one does not, has no finite image distance to carry on with.
[[noreturn]] void paraxialTraceUndefined() { throw TraceFailure{TraceFailureKind::ParallelLightExits}; }

}  // namespace

void paraxialFocus(const OpticalDesign& design, ParaxialState& paraxial) {
    double s = 0;
    double t = 0;
    const int count = design.surfaceCount;
    for (int i = 1; i <= count; ++i) {
        paraxialSurface(design, paraxial, i, s, t);
        if (i != count) {
            // Transfer to the next vertex.
            const double separation = design.surface(i).signedSeparation;
            t = t - separation;
            s = s - separation;
        }
    }
    paraxial.paraxialSagittal = s;
    paraxial.paraxialTangential = t;
}

// Coddington's equations for a mirror met at an angle of incidence equal to its
// tilt: sagittal mu'/s' - mu/s = P, tangential mu'·cos²/t' - mu·cos²/t = P.
void paraxialSurface(const OpticalDesign& design, ParaxialState& paraxial, int i, double& s, double& t) {
    const Surface& surface = design.surface(i);
    const double c = surface.tiltCos;
    const double mu = design.mediumSignAt(i);
    const double muNext = design.mediumSignAt(i + 1);
    double vS = 0;
    double vT = 0;
    if (!(i == 1 || paraxial.beamCollimated)) {
        if (t == 0 || s == 0) paraxialTraceUndefined();
        vT = ((c * mu) * c) / t;
        vS = mu / s;
    }
    const double power = paraxialPower(surface, c, mu, muNext);
    // Only the sagittal section decides whether the beam leaves parallel; so
    // does a parallel beam on a mirror without power (a flat).
    if (power + vS == 0) {
        paraxial.beamCollimated = true;
        return;
    }
    paraxial.beamCollimated = false;
    if (power + vT == 0) paraxialTraceUndefined();
    t = ((c * muNext) * c) / (power + vT);
    s = muNext / (power + vS);
}
