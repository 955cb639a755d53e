#pragma once

struct ProgramState;

// How a trace-and-plot step ended: drawn, or Escape stopped the plot.
enum class PlotStep { Completed, PlotAbort };

// Sets the two pixels of the focal-plane position (x, y): the column from
// referenceX at the horizontal scale, the rows y·plotScaleY above and below
// spotCentreY.
void plotMirroredPair(ProgramState& state, double x, double y);

// Each traces the launched ray through the whole design, polls the keyboard
// once (Escape gives PlotAbort and draws nothing), then sets its pixels:
// the mirrored pair of the ray's landing point,
[[nodiscard]] PlotStep traceAndPlotSample(ProgramState& state);
// the eight pixels of the four field spots of an untilted system, from one
// ray of the side -1 x field,
[[nodiscard]] PlotStep traceAndPlotSymmetric(ProgramState& state);
// or the lower y-field spot, plotShiftY below spotCentreY, with its mirror image above.
[[nodiscard]] PlotStep traceAndPlotFieldY(ProgramState& state);
