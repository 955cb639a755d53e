#pragma once
// A mirror as it is made, and how far the incoming beam passes from the
// mirrors that stand beside it. The incoming beam is every ray of a field
// point on its way to the launch plane (in front of surface 1), over the
// pupil. The shadow of a mirror that stands in the beam is
// analysis/mirror_shadows.h's.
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
