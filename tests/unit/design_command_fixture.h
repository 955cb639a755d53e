#pragma once
// Runs one design command on a fresh program state fed by a key script, and
// compares rows of the resulting screens.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/shell.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scripted_session.h"

class DesignCommandRun {
public:
    DesignCommandRun() : state_(std::make_unique<ProgramState>(DisplayAdapter::Ega)) {}

    // Feeds the script to the command; the script must hold every key it reads.
    MenuReturn run(MenuReturn (*command)(ProgramState&), const std::string& script) {
        backEnd_ = std::make_unique<ScriptedBackend>(state_->display, parseKeyScript(script));
        state_->platform = backEnd_.get();
        return command(*state_);
    }

    ProgramState& state() { return *state_; }
    OpticalDesign& design() { return state_->design; }
    const PcDisplay& display() const { return state_->display; }
    const PcDisplay& shot(const std::string& name) const { return backEnd_->snapshot(name); }
    int beeps() const { return backEnd_->beeps(); }

private:
    std::unique_ptr<ProgramState> state_;
    std::unique_ptr<ScriptedBackend> backEnd_;
};

// An 80-column row holding each text at its column, blanks elsewhere.
inline std::string rowWith(std::initializer_list<std::pair<int, std::string>> pieces) {
    std::string row(PcDisplay::COLUMNS, ' ');
    for (const auto& [column, text] : pieces) row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

// Expects the listed rows to hold exactly these texts; prints the screen otherwise.
inline void expectRows(const PcDisplay& d, std::initializer_list<std::pair<int, std::string>> rows) {
    for (const auto& [row, text] : rows) {
        EXPECT_EQ(d.rowText(row), text) << "row " << row << screenDump(d);
    }
}

inline void expectBlankRows(const PcDisplay& d, int first, int last) {
    for (int row = first; row <= last; ++row) EXPECT_EQ(d.rowText(row), std::string(80, ' ')) << "row " << row << screenDump(d);
}

// Expects the cells of text at (row, column) to carry the colours.
inline void expectColours(const PcDisplay& d, int row, int column, size_t length, int fg, int bg) {
    for (size_t i = 0; i < length; ++i) {
        const auto& cell = d.cell(row, column + static_cast<int>(i));
        ASSERT_EQ(cell.fg, fg) << "row " << row << " column " << column + static_cast<int>(i) << screenDump(d);
        ASSERT_EQ(cell.bg, bg) << "row " << row << " column " << column + static_cast<int>(i) << screenDump(d);
    }
}
