#pragma once
// The shadow of a later mirror on the incoming light: a mirror that stands in
// the beam before the light reaches it (a Newtonian's diagonal, a
// Cassegrain's secondary) stops the rays that cross it on the way in. The
// mirror is its outline as made (analysis/workshop_figures.h: round or an
// elliptical flat, large enough for every ray of the field, or a stock
// mirror), a convex polygon in its own frame. On the way in the light is
// parallel, so a mirror's shadow is its outline, lifted onto its face by the
// sag there, carried along the light onto the launch plane: each pupil cell
// loses the exact share of its area that the shadow covers, whatever the
// field angle or the tilts. Between two mirrors a ray is stopped where it
// crosses a later mirror's surface (one step from the tangent plane to the
// sag there) inside its outline.
#include <vector>

#include "analysis/wavefront_geometry.h"

struct OpticalDesign;
struct MirrorOutline;
struct PupilGrid;

// A mirror's outline in the surface's own x and y, counter-clockwise, with its bounds.
struct OutlinePolygon {
    int surface = 0;
    std::vector<SpacePoint> corners;  // z unused
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The rim of a mirror as made (an ellipse in its own frame), a degree apart.
OutlinePolygon outlinePolygon(const MirrorOutline& outline);

// A mirror's shadow on the launch plane, in units of the pupil radius
// (x and y of surface 1's frame), counter-clockwise.
struct PupilShadow {
    int surface = 0;
    std::vector<SpacePoint> corners;  // z unused
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The shadows of the mirrors that stand in front of the launch plane in the
// light coming in along `incoming`.
std::vector<PupilShadow> incomingShadows(const OpticalDesign& launchReady, const std::vector<SurfaceFrame3>& frames,
                                         const std::vector<OutlinePolygon>& outlines, const SpacePoint& incoming);

// A mirror's outline lifted onto its face by the sag there, in surface 1's
// own frame: the part of its shadow that is the same for every direction of
// the light, found once for all the field points.
struct LiftedOutline {
    int surface = 0;
    std::vector<SpacePoint> corners;
};
std::vector<LiftedOutline> liftedOutlines(const std::vector<SurfaceFrame3>& frames, const OpticalDesign& launchReady,
                                          const std::vector<OutlinePolygon>& outlines);

// The same shadows from the outlines lifted once; `first` is surface 1's frame.
std::vector<PupilShadow> incomingShadows(const OpticalDesign& launchReady, const SurfaceFrame3& first,
                                         const std::vector<LiftedOutline>& lifted, const SpacePoint& incoming);

// Whether the centroid of the shadow lies inside the pupil: the mirror
// stands in the beam rather than beside it.
bool centredInPupil(const PupilShadow& shadow);

// The larger of the extents along x and y of the shadows together, in units
// of the pupil radius.
double shadowWidth(const std::vector<PupilShadow>& shadows);

// The share of each cell of the grid (as grid.cells) that the shadows cover:
// the largest over the shadows, as they do not overlap in a design that works.
std::vector<double> shadowedShares(const std::vector<PupilShadow>& shadows, const PupilGrid& grid);

// The share of the pupil's area that the shadows cover, each cell of the
// area-exact grid by its shadowed share.
double shadowedFraction(const std::vector<PupilShadow>& shadows, const PupilGrid& grid);

// Whether the ray, through the points it met in space (surface 1 .. last),
// crosses a mirror's outline between two surfaces it meets before that mirror.
bool stoppedBetweenMirrors(const OpticalDesign& design, const std::vector<SurfaceFrame3>& frames,
                           const std::vector<OutlinePolygon>& outlines, const std::vector<SpacePoint>& globalPoints);
