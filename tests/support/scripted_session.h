#pragma once
#include <memory>
#include <string>

#include "app/shell.h"
#include "platform/pc_display.h"
#include "platform/scripted/scripted_backend.h"

// A whole program session in the test process, fed by a key script.
class ScriptedSession {
public:
    explicit ScriptedSession(const std::string& script, DisplayAdapter adapter = DisplayAdapter::Ega)
        : state_(std::make_unique<ProgramState>(adapter)),
          backEnd_(std::make_unique<ScriptedBackend>(state_->display, parseKeyScript(script))) {
        state_->platform = backEnd_.get();
    }

    // Runs the program until Quit or the end of the script; returns the exit
    // status, or -N for a fatal run-time error N.
    int run() {
        try {
            return runProgram(*state_);
        } catch (const SessionEnded& ended) {
            return ended.status;
        } catch (const FatalRuntimeError& fatal) {
            return -errorNumber(fatal.error);
        }
    }

    ProgramState& state() { return *state_; }
    ScriptedBackend& backEnd() { return *backEnd_; }
    const PcDisplay& shot(const std::string& name) const { return backEnd_->snapshot(name); }

private:
    std::unique_ptr<ProgramState> state_;
    std::unique_ptr<ScriptedBackend> backEnd_;
};

// The whole screen as text with row numbers, for failure messages.
std::string screenDump(const PcDisplay& display);
// The text of columns first..last of a row (code page 437 bytes).
std::string textAt(const PcDisplay& display, int row, int first, int last);
