// Any key stream as a whole program session, in each display mode, over a
// directory of seeded design files. Whenever a menu bar waits for a key the
// design invariants hold, menuSelection is within 1..12 (and on an item that
// is offered), the bar highlights that item, and nothing on the screen reads
// "nan" or "inf"; a file that Load refuses leaves the design as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/shell.h"
#include "design/design_file.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/design_builder.h"
#include "tests/support/design_invariants.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const PcDisplay& display) {
    std::fprintf(stderr, "session fuzzer: %s\n", what.c_str());
    for (int row = 1; row <= PcDisplay::ROWS; ++row)
        std::fprintf(stderr, "%2d|%s|\n", row, display.rowText(row).c_str());
    std::abort();
}

// The file text of a design entered as on the entry screens.
std::string designText(const std::vector<SurfaceValues>& surfaces, double aperture, double fieldAngleDeg) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, fieldAngleDeg);
    return designFileText(design);
}

// The seeded design files: the designs of the project's tests, a tilted
// system, the largest count, and files that Load must refuse.
std::vector<std::pair<std::string, std::string>> seedFiles() {
    std::vector<SurfaceValues> eighteen;
    for (int i = 1; i < MAX_SURFACES; ++i) eighteen.push_back({i % 2 ? 400.0 : -300.0, 0, i % 3 ? 0.0 : 2.0, 50});
    eighteen.push_back({0, 0, 0, 0});
    return {
        {"MIRROR.qd",
         " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 , 0 , 1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 3 , 0 , 0 , 1 \r\n"},
        {"CASS.qd", designText({{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0.5)},
        {"TILTED.qd", designText({{200, 1, 6, 60}, {0, 0, -45, 40}, {0, 0, 1.5, 0}}, 8, 0.25)},
        {"PLANE.qd", designText({{0, 0, 0, 0}}, 4, 1)},
        {"EIGHTEEN.qd", designText(eighteen, 6, 0.1)},
        {"BROKEN.qd", " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 , 0 , 1 \r\n 0 , 1 \r\n"},
        {"TOOMANY.qd", " 19 \r\n"},
        {"WORDS.qd", " 2 \r\n-1 , one ,-1 \r\n"},
    };
}

// A directory of its own holding the seeds; put back before every session.
class SeededDirectory {
public:
    SeededDirectory() : seeds_(seedFiles()) {
        char pattern[] = "/dev/shm/quandometrix-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path_ = pattern;
        for (const auto& [name, text] : seeds_) names_.insert(name);
        names_.insert("FOLDER.qd");
    }
    ~SeededDirectory() { fs::remove_all(path_); }

    void restore() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(path_))
            if (!names_.count(entry.path().filename().string())) fs::remove_all(entry.path());
        for (const auto& [name, text] : seeds_)
            std::ofstream(path_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
        fs::create_directory(path_ + "/FOLDER.qd");
    }
    std::string prefix() const { return path_ + "/"; }

private:
    std::vector<std::pair<std::string, std::string>> seeds_;
    std::set<std::string> names_;
    std::string path_;
};

ScriptEvent keyEvent(Key key) { return {ScriptEvent::Kind::Key, key, {}, 0}; }

// Bytes to keys. Letters are typed in upper case (the seeded files have upper-case names), so "nan" or "inf" on the
// screen can only come from the program. "/" and F10 never reach the
// program: every file it names stays inside the seeded directory.
std::vector<ScriptEvent> keyEvents(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        switch (b) {
            case '\r':
            case '\n':
                events.push_back(keyEvent(Key::character(keys::RETURN)));
                break;
            case 0x1b:
                events.push_back(keyEvent(Key::character(keys::ESCAPE)));
                break;
            case 0x08:
            case 0x7f:
                events.push_back(keyEvent(Key::character(keys::BACKSPACE)));
                break;
            case 0x01:
                events.push_back(keyEvent(Key::extended(keys::SCAN_LEFT)));
                break;
            case 0x02:
                events.push_back(keyEvent(Key::extended(keys::SCAN_RIGHT)));
                break;
            case 0x03:
                events.push_back(keyEvent(Key::extended(keys::SCAN_ALT_P)));
                break;
            case 0x04:
                events.push_back(keyEvent(Key::extended(keys::SCAN_UP)));
                break;
            case 0x05:
                // The keys that follow arrive during the next non-blocking reads (Escape in a plot).
                events.push_back({ScriptEvent::Kind::Wait, {}, {}, i + 1 < size ? data[++i] : 0});
                break;
            case 0x00: {
                const uint8_t scan = i + 1 < size ? data[++i] : 0;
                if (scan != keys::SCAN_F10) events.push_back(keyEvent(Key::extended(scan)));
                break;
            }
            case '/':
                break;
            default:
                events.push_back(
                    keyEvent(Key::character(b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 'a' + 'A') : b)));
        }
    }
    return events;
}

constexpr int ITEM_COLUMNS[13] = {0, 5, 11, 16, 23, 30, 37, 43, 49, 55, 61, 67, 73};
constexpr const char* ITEM_LABELS[13] = {"",     "Load", "New",  "Enter", "Trace", "Focus", "Disp",
                                         "Plot", "Airy", "Call", "Save",  "Help",  "Quit"};

// The labels of a bar at their columns; the graphics bar puts its arrows around the same columns.
std::string barRow() {
    std::string row(PcDisplay::COLUMNS, ' ');
    for (int item = 1; item <= 12; ++item) {
        const std::string label = ITEM_LABELS[item];
        row.replace(static_cast<size_t>(ITEM_COLUMNS[item] - 1), label.size(), label);
    }
    return row;
}

enum class Bar { None, Text, Graphics };

// Which bar, if any, is waiting: its row exactly as drawn and the cursor where drawing it leaves it.
Bar waitingBar(const PcDisplay& d) {
    static const std::string labels = barRow();
    if (!d.inGraphicsMode() && d.cursorRow() == 23 && d.cursorColumn() == 77 && d.rowText(23) == labels)
        return Bar::Text;
    if (!d.inGraphicsMode() || d.cursorRow() != 1 || d.cursorColumn() != 1) return Bar::None;
    std::string row = d.rowText(25);
    for (char& c : row)
        if (c == 26 || c == 27) c = ' ';
    return row == labels ? Bar::Graphics : Bar::None;
}

// The item the bar on the screen highlights, 0 when it shows none or several.
int highlightedItem(const PcDisplay& d, Bar bar) {
    int found = 0;
    for (int item = 1; item <= 12; ++item) {
        const bool lit =
            bar == Bar::Text ? d.cell(23, ITEM_COLUMNS[item]).bg == 7 : d.cell(25, ITEM_COLUMNS[item] - 1).ch == 26;
        if (!lit) continue;
        if (found != 0) return 0;
        found = item;
    }
    return found;
}

// Scanned at every wait, so kept out of the coverage the fuzzer steers by.
__attribute__((no_sanitize("coverage"))) bool showsNotANumber(const PcDisplay& d) {
    for (int row = 1; row <= PcDisplay::ROWS; ++row) {
        char text[PcDisplay::COLUMNS + 1] = {};
        for (int column = 1; column <= PcDisplay::COLUMNS; ++column)
            text[column - 1] = static_cast<char>(d.cell(row, column).ch);
        if (std::strstr(text, "nan") != nullptr || std::strstr(text, "inf") != nullptr) return true;
    }
    return false;
}

// The scripted keyboard, with the checks made whenever the program waits for a key.
class CheckingPlatform : public Platform {
public:
    CheckingPlatform(ProgramState& state, std::vector<ScriptEvent> script)
        : state_(state), keys_(state.display, std::move(script)) {}

    std::optional<Key> pollKey() override { return keys_.pollKey(); }
    void beep() override { keys_.beep(); }

    Key waitKey() override {
        const PcDisplay& d = state_.display;
        const Bar bar = waitingBar(d);
        // Characters echoed on the row being typed need no new look at the screen.
        if (d.revision() != scannedRevision_ && (bar != Bar::None || d.cursorRow() != scannedRow_)) {
            if (showsNotANumber(d)) fail("the screen shows nan or inf", d);
            scannedRevision_ = d.revision();
            scannedRow_ = d.cursorRow();
        }
        if (bar != Bar::None) checkBar(bar);
        const Key key = keys_.waitKey();
        if (bar != Bar::None) {
            const bool load =
                (!key.isExtended() && (key.code == 'L' || (key.code == keys::RETURN && state_.menuSelection == 1)));
            beforeLoad_ = load ? std::optional<OpticalDesign>(state_.design) : std::nullopt;
        }
        return key;
    }

private:
    void checkBar(Bar bar) {
        const PcDisplay& d = state_.display;
        const int selection = state_.menuSelection;
        if (selection < 1 || selection > 12) fail("menuSelection " + std::to_string(selection) + " under a bar", d);
        if (!state_.design.designLoaded && !(selection <= 2 || selection >= 11))
            fail("an item that needs a design is highlighted without one", d);
        if (highlightedItem(d, bar) != selection) fail("the bar does not highlight menuSelection", d);
        const std::string violation = designInvariantViolation(state_.design);
        if (!violation.empty()) fail("design invariant broken: " + violation, d);
        if (beforeLoad_ && d.rowText(24).starts_with("    Not a valid design file") &&
            !sameDesign(*beforeLoad_, state_.design))
            fail("a refused file changed the design", d);
        beforeLoad_.reset();
    }

    ProgramState& state_;
    ScriptedBackend keys_;
    std::optional<OpticalDesign> beforeLoad_;  // the design when the last bar key started Load
    uint64_t scannedRevision_ = ~uint64_t{0};
    int scannedRow_ = 0;
};

constexpr DisplayAdapter ADAPTERS[] = {DisplayAdapter::Ega, DisplayAdapter::EgaMono, DisplayAdapter::Hercules,
                                       DisplayAdapter::Cga, DisplayAdapter::None};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SeededDirectory directory;
    if (size == 0) return 0;
    directory.restore();
    ProgramState state(ADAPTERS[data[0] % 5]);
    CheckingPlatform platform(state, keyEvents(data + 1, size - 1));
    state.platform = &platform;
    state.designPathPrefix = directory.prefix();
    try {
        runProgram(state);
    } catch (const SessionEnded&) {
        // The keys ran out.
    } catch (const FatalRuntimeError& fatal) {
        fail("fatal run-time error " + std::to_string(errorNumber(fatal.error)), state.display);
    }
    return 0;
}
