#pragma once
// Which rays of the incoming beam the later mirrors shadow, and how far the
// beam passes from the mirrors that stand beside it. The incoming beam is
// every ray of a field point on its way to the launch plane (in front of
// surface 1), over the pupil; a mirror is taken as its outline on its
// tangent plane, which for a mirror met nearly along its axis differs from
// its curved face by its sag times the small angle to the axis.
#include <optional>
#include <vector>

#include "analysis/layout_geometry.h"
#include "analysis/pupil_samples.h"
#include "trace/ray_trace.h"

struct OpticalDesign;

// A mirror as it is made, in its own frame (x in the plane of the tilts, y
// across it): the ellipse of semi-axes semiAxisX and semiAxisY about
// (centreX, centreY). A round mirror has equal semi-axes; an elliptical flat
// is round seen along the axis that meets it.
struct MirrorOutline {
    int surface = 0;
    double centreX = 0;
    double centreY = 0;
    double semiAxisX = 0;
    double semiAxisY = 0;
};

// Whether the point (x, y) of the mirror's own frame lies on the mirror; a
// point on the rim, to a millionth of the size, is on it.
bool onMirror(const MirrorOutline& outline, double x, double y);

// For each pupil point (in units of the pupil radius) of the field point,
// whether the incoming ray crosses one of the outlines before it reaches the
// launch plane. `layout` gives the surfaces' frames (computeLayoutGeometry).
std::vector<bool> shadowedRays(const OpticalDesign& design, const LayoutGeometry& layout, FieldPoint field,
                               const std::vector<PupilSample>& pupil, const std::vector<MirrorOutline>& outlines);

// The width of the mirrors' shadow on the pupil of the field centre: the
// larger of its extents along x and y, as a length.
double shadowDiameter(const OpticalDesign& design, const LayoutGeometry& layout, const std::vector<MirrorOutline>& outlines);

// Whether the mirror stands in the incoming beam of the field centre: the
// centre of its outline lies in the beam's path in front of the launch plane.
bool standsInBeam(const OpticalDesign& design, const LayoutGeometry& layout, const MirrorOutline& outline);

// How finely a clearance is found: the field points whose incoming beams are
// checked, and the points taken around the beam's rim and around each
// mirror's rim. A sampled rim puts the nearest points at most half a step
// apart, so a coarse sampling finds the clearance a little too large.
struct ClearanceSampling {
    std::vector<FieldPoint> fields;
    int rimPoints = 360;
};

// The smallest distance, square to the beam, between the incoming beam of the
// field point and the rim of the mirror, over the part of the rim in front of
// the launch plane: negative by the depth the rim reaches into the beam;
// nothing when no part of the rim lies in front.
std::optional<double> beamClearance(const OpticalDesign& design, const LayoutGeometry& layout, FieldPoint field,
                                    const MirrorOutline& outline, int rimPoints);

// The smallest beamClearance over the sampling's field points and the outlines;
// nothing when no outline has a part in front of the launch plane.
std::optional<double> beamClearance(const OpticalDesign& design, const LayoutGeometry& layout,
                                    const std::vector<MirrorOutline>& outlines, const ClearanceSampling& sampling);
