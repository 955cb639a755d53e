#pragma once
// Setting the pixels of focal-plane positions on the graphics screen.
#include "analysis/spot_samples.h"

struct ProgramState;

// Sets the mirrored pair of the position (x, y) (see mirroredPairPixels).
void plotMirroredPair(ProgramState& state, double x, double y);

// The Escape poll and the pixels of one traced pupil sample: reads one key
// without waiting (Escape gives PlotAbort and draws nothing, any other key is
// dropped), then sets the sample's pixels for its pass.
[[nodiscard]] PlotStep plotSpotSample(ProgramState& state, SpotPass pass, double x, double y);
