#pragma once
#include <cstdint>

struct OpticalDesign;

// The one current ray: position and direction cosines.
struct Ray {
    double x = 0, y = 0, z = 0;
    double l = 0, m = 0, n = 0;
};

enum class TraceFailureKind { RayMissesSurface, ParallelLightExits };

// Thrown from any depth of a trace; the command is abandoned.
struct TraceFailure {
    TraceFailureKind kind;
};

// menuSelection value that marks Trace's field-diameter pass.
constexpr int16_t FIELD_PASS_MARKER = 14;
// menuSelection of the Plot item, which lets the trace skip work the plot never reads.
constexpr int16_t PLOT_MENU_ITEM = 7;

// Paraxial results and the collimation flag that persists between calls.
struct ParaxialState {
    double paraxialSagittal = 0;
    double paraxialTangential = 0;
    bool beamCollimated = false;
};

void setLaunchPlane(OpticalDesign& design);
void launchAxialRay(Ray& ray);
void launchFieldRayX(const OpticalDesign& design, Ray& ray, int side);
void launchFieldRayY(const OpticalDesign& design, Ray& ray);
// Traces through surfaces 1..surfaceCount; menuSelection is read as a mode marker.
void traceRay(const OpticalDesign& design, Ray& ray, int16_t menuSelection);
void intersectSurface(const OpticalDesign& design, Ray& ray, int i);
void paraxialFocus(const OpticalDesign& design, ParaxialState& paraxial);
void paraxialSurface(const OpticalDesign& design, ParaxialState& paraxial, int i, double& s, double& t);
