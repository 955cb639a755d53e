#pragma once
#include "design/optical_design.h"

// Changes to the entered values of a design, each deriving everything that
// depends on the value by the derivations the entry screens run, so a design
// changed here and saved gives the file of one typed in with the same values.
// The entry screens make their changes through these functions too.
//
// i is a surface index from 1 to surfaceCount: surface surfaceCount is the
// focal surface, and separation surfaceCount - 1 its distance from the last
// mirror. Every value must fit a display copy (fitsDisplayCopy). Debug builds
// check each change: the value changed keeps its relations
// (valueInvariantViolation), and a design that held every invariant before
// the change still holds them all.

// The radius and conic constant of surface i, as one row of the radius screen.
void setSurfaceShape(OpticalDesign& design, int i, double radius, double conicConstant);
void setRadius(OpticalDesign& design, int i, double radius);
void setConicConstant(OpticalDesign& design, int i, double conicConstant);
void setTilt(OpticalDesign& design, int i, double tiltDeg);
// The distance from surface i to the next, for i from 1 to surfaceCount - 1.
void setSeparation(OpticalDesign& design, int i, double separation);
// The same distance given in the trace's signed form, the entered value and
// its display copy derived from it. For a design that is only a focal plane,
// index 0 is the one below surfaceCount: its signed form is the launch
// offset, which the trace sets again before it launches rays.
void setSignedSeparation(OpticalDesign& design, int i, double signedSeparation);
void setFieldAngle(OpticalDesign& design, double fieldAngleDeg);
void setAperture(OpticalDesign& design, double aperture);

// Any entered value by its kind, for code that holds its variables as a list;
// i is ignored for the field angle and the aperture.
void setDesignValue(OpticalDesign& design, DesignValue value, int i, double newValue);
