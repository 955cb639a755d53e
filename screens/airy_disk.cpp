#include "analysis/airy_radius.h"
#include "plot/airy_ring_positions.h"
#include "screens/commands.h"
#include "screens/spot_drawing.h"

MenuReturn plotAiryDisk(ProgramState& state) {
    // The mode already on keeps its picture, so the ring goes over the spot diagram.
    state.display.setMode(state.screenMode);
    state.plot.spotCentreX = state.profile.plotCentreX;
    state.plot.spotCentreY = state.profile.plotCentreY;
    state.plot.referenceX = 0;
    const std::optional<double> radius = airyRadius(state.design, state.wavelength);
    if (!radius) return MenuReturn::Graphics;
    for (const RingPosition& position : airyRingPositions(*radius)) plotMirroredPair(state, position.x, position.y);
    return MenuReturn::Graphics;
}
