#pragma once
// A program state for the Trace and Focus commands: a text screen, a keyboard
// that counts reads and beeps, and designs built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell.h"
#include "tests/support/scripted_session.h"
#include "tests/unit/plot_fixture.h"

constexpr int16_t TRACE_ITEM = 4;

class TraceRun {
public:
    TraceRun() : state_(std::make_unique<ProgramState>(DisplayAdapter::Ega)) {
        state_->platform = &platform;
        state_->screenMode = 9;
        state_->menuSelection = TRACE_ITEM;
    }

    ProgramState& state() { return *state_; }
    OpticalDesign& design() { return state_->design; }
    const PcDisplay& display() const { return state_->display; }
    std::string screen() const { return screenDump(state_->display); }

    // Runs a command as the menu dispatcher does: a trace failure ends in its report.
    template <typename Command>
    MenuReturn dispatch(Command command) {
        try {
            return command(*state_);
        } catch (const TraceFailure& failure) {
            return showTraceFailure(*state_, failure.kind);
        }
    }
    MenuReturn trace() { return dispatch(runTraceCommand); }

    // The printed field of a row: text of columns first..last with the blanks around it removed.
    std::string field(int row, int first, int last) const {
        const std::string text = textAt(state_->display, row, first, last);
        const size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) return "";
        return text.substr(start, text.find_last_not_of(' ') - start + 1);
    }
    double number(int row, int first, int last) const { return std::stod(field(row, first, last)); }

    PollCountingPlatform platform;

private:
    std::unique_ptr<ProgramState> state_;
};

// The two-mirror system free of spherical aberration: a paraboloid of radius
// 100 and a convex hyperboloid of radius 60 (conic 4), 30 apart, the focal
// plane 60 behind the secondary, aperture 10, field 0.5 degrees.
inline void buildCassegrain(OpticalDesign& design, double fieldAngleDeg = 0.5) {
    buildDesign(design, {{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, fieldAngleDeg);
}
