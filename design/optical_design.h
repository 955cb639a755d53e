#pragma once
#include <array>
#include <cstdint>
#include <string>

// Degrees per radian, exactly this decimal value.
constexpr double DEG_PER_RAD = 57.2957795131;
// 1e-8 rounded to single precision, held as a double.
constexpr double EPS = static_cast<double>(1e-8f);

constexpr int MAX_SURFACES = 18;
constexpr int LAST_SURFACE_INDEX = 20;  // storage runs over indices 0..20

// One surface: the values as entered, their trace forms and display copies.
struct Surface {
    double radius = 0;         // concave positive, convex negative, 0 flat
    double conicConstant = 0;  // 0 sphere, 1 paraboloid
    double tiltDeg = 0;        // clockwise positive
    double separation = 0;     // distance to the next surface
    double signedRadius = 0;
    double curvature = 0;
    double conicFactor = 0;  // 1 - conicConstant
    double tiltSin = 0;
    double tiltCos = 0;
    double signedSeparation = 0;
    float radiusDisplay = 0;
    float conicConstantDisplay = 0;
    float tiltDegDisplay = 0;
    float separationDisplay = 0;
};

// The one telescope design in memory.
struct OpticalDesign {
    int16_t surfaceCount = 0;  // surfaces including the focal plane, which is the last
    std::string designName;
    bool designLoaded = false;  // set by New and Load, never cleared
    double aperture = 0;
    double semiAperture = 0;
    float apertureDisplay = 0;
    double fieldAngleDeg = 0;
    float fieldAngleDegDisplay = 0;
    double fieldSin = 0;
    double fieldCos = 0;
    double bestFocus = 0;
    double bestTilt = 0;
    std::array<double, LAST_SURFACE_INDEX + 1> mediumSign{};
    std::array<Surface, LAST_SURFACE_INDEX + 1> surfaces{};

    Surface& surface(int i) { return surfaces[static_cast<size_t>(i)]; }
    const Surface& surface(int i) const { return surfaces[static_cast<size_t>(i)]; }
    double mediumSignAt(int i) const { return mediumSign[static_cast<size_t>(i)]; }
    // Where traced rays start, as the depth of surface 1's vertex beyond the
    // launch plane: a working value of the trace, never saved.
    double& launchOffset() { return surfaces[0].signedSeparation; }
    double launchOffset() const { return surfaces[0].signedSeparation; }
};

// The values of a design that are entered, each with the values derived from it.
enum class DesignValue { Radius, ConicConstant, Tilt, Separation, FieldAngle, Aperture };

// True when a value can be held as a design value: its single-precision
// copy is finite.
bool fitsDisplayCopy(double value);

// -mediumSign[i] x value: the trace form of an entered value of surface i or
// of the space after it, and, since the sign is +1 or -1, the entered form of
// a trace value.
double applySignRule(const OpticalDesign& design, int i, double value);

void assignMediumSigns(OpticalDesign& design, int count);
void resetForNewDesign(OpticalDesign& design, int count);
void deriveRadius(OpticalDesign& design, int i);
void deriveConic(OpticalDesign& design, int i);
void deriveCurvature(OpticalDesign& design, int i);
void deriveTilt(OpticalDesign& design, int i);
void updateTiltSinCos(OpticalDesign& design, int i);
void deriveSeparation(OpticalDesign& design, int i);
void deriveField(OpticalDesign& design);
void deriveAperture(OpticalDesign& design);
void deriveFromStoredSurface(OpticalDesign& design, int i);
void deriveFromStoredPupil(OpticalDesign& design);
