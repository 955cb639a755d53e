#pragma once
// A program state ready for plotting in one graphics mode, a keyboard that
// hands out keys at chosen polls, and small designs built in code.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "tests/support/design_builder.h"
#include "tests/support/scripted_session.h"

// Counts the non-blocking reads and hands out a key at chosen read numbers.
class PollCountingPlatform : public Platform {
public:
    std::optional<Key> pollKey() override {
        ++polls;
        const auto key = keysAtPoll.find(polls);
        if (key == keysAtPoll.end()) return std::nullopt;
        return key->second;
    }
    Key waitKey() override { throw SessionEnded{0}; }
    void beep() override { ++beeps; }

    std::map<long, Key> keysAtPoll;  // 1 for the first read
    long polls = 0;
    int beeps = 0;
};

// An f/8 paraboloid of aperture 6 and focal length 48; the focal plane may be
// moved by `defocus` and tilted.
inline void buildNewtonian(OpticalDesign& design, double fieldAngleDeg, double focalTiltDeg = 0, double defocus = 0,
                           double aperture = 6) {
    buildDesign(design, {{96, 1, 0, 48 + defocus}, {0, 0, focalTiltDeg, 0}}, aperture, fieldAngleDeg);
}

inline int16_t firstModeOf(DisplayAdapter adapter) {
    for (int16_t mode : {int16_t{10}, int16_t{9}, int16_t{3}, int16_t{2}})
        if (adapterAcceptsMode(adapter, mode)) return mode;
    return 0;
}

// The state after start-up for an adapter, with the Plot item highlighted.
class PlotRun {
public:
    explicit PlotRun(DisplayAdapter adapter = DisplayAdapter::EgaMono) : state_(std::make_unique<ProgramState>(adapter)) {
        ProgramState& s = *state_;
        s.platform = &platform;
        s.screenMode = firstModeOf(adapter);
        s.menuSelection = menu_item::PLOT;
        s.profile = displayProfileFor(s.screenMode);
        s.plot.currentScaleX = s.profile.plotScaleX;
        s.plotCapture = blankPlotCapture();
    }

    ProgramState& state() { return *state_; }
    OpticalDesign& design() { return state_->design; }
    const PcDisplay& display() const { return state_->display; }
    const DisplayProfile& profile() const { return state_->profile; }

    PollCountingPlatform platform;

private:
    std::unique_ptr<ProgramState> state_;
};

using Pixel = std::pair<int, int>;  // column, row
using PixelSet = std::set<Pixel>;

// The lit pixels inside the rectangle, corners included.
inline PixelSet litPixels(const PcDisplay& d, int left, int top, int right, int bottom) {
    PixelSet lit;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (d.pixel(x, y)) lit.insert({x, y});
    return lit;
}

// The lit pixels inside the frame, away from its border cells.
inline PixelSet litPixelsInsideFrame(const PcDisplay& d) {
    return litPixels(d, d.cellWidth(), d.cellHeight(), 79 * d.cellWidth() - 1, 22 * d.cellHeight() - 1);
}

inline PixelSet litPixels(const PcDisplay& d) { return litPixels(d, 0, 0, d.pixelWidth() - 1, d.pixelHeight() - 1); }

// The lit pixels of the spot around (cx, cy), within the given half sizes, relative to that centre.
inline PixelSet spotAround(const PcDisplay& d, int cx, int cy, int halfWidth, int halfHeight) {
    PixelSet spot;
    for (const auto& [x, y] : litPixels(d, cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight))
        spot.insert({x - cx, y - cy});
    return spot;
}

struct Extent {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

inline Extent extentOf(const PixelSet& pixels) {
    Extent e{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const auto& [x, y] : pixels) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
    }
    return e;
}

// The pixels as a printable list, for failure messages.
inline std::string describe(const PixelSet& pixels) {
    std::string text;
    for (const auto& [x, y] : pixels) text += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return text;
}
