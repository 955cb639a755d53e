// The program on a web page: the design folder lives in the browser's
// storage, the example designs are copied into it, and the page's buttons
// and tests reach the running session through the functions below.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <emscripten.h>

#include "analysis/design_report.h"
#include "analysis/wavelength.h"
#include "app/design_sheet.h"
#include "app/menu_bar.h"
#include "app/shell.h"
#include "design/design_file.h"
#include "platform/browser/browser_backend.h"
#include "platform/cp437.h"
#include "platform/display_json.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"

namespace {

constexpr const char* DESIGN_FOLDER = "/designs";    // mounted on the browser's storage by the page
constexpr const char* EXAMPLE_FOLDER = "/examples";  // built into the program

// The session lives on after the program ends, so the page keeps its last screen.
std::unique_ptr<ProgramState> session;
std::unique_ptr<BrowserBackend> backEnd;

// clang-format off
EM_JS(void, reportEnd, (const char* message), {
    Module.page.ended(UTF8ToString(message));
});
// clang-format on

const char* designNameRefusal(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return "A design's name cannot hold a NUL character";
    if (name.find('/') != std::string_view::npos) return "A design's name cannot hold a /";
    if (name.find("..") != std::string_view::npos) return "A design's name cannot hold ..";
    for (std::string_view rest = name; !rest.empty();) {
        const Utf8Char c = utf8CharAt(rest);
        if (c.status != Utf8Char::Status::Complete) return "A design's name must be UTF-8 text";
        rest.remove_prefix(c.length);
    }
    // The longest name a directory entry holds, and so the longest Load lists.
    if (name.size() > NAME_MAX) return "A design's name longer than 255 bytes is never listed by Load";
    if (!hasExtension(name, DESIGN_EXTENSION)) return "Only design files (.qd) can be put in the design folder";
    return "";
}

// Copies in every example design the folder lacks; a design the user saved
// under an example's name is kept.
void copyMissingExamples() {
    const DirectoryListing examples = listMatching(std::string(EXAMPLE_FOLDER) + "/", DESIGN_EXTENSION);
    for (const DirectoryEntry& example : examples.entries) {
        const std::string name = example.baseName + std::string(DESIGN_EXTENSION);
        const std::string target = std::string(DESIGN_FOLDER) + "/" + name;
        if (access(target.c_str(), F_OK) == 0) continue;
        const FileText text =
            readFileUpTo(std::string(EXAMPLE_FOLDER) + "/" + name, MAX_DESIGN_FILE_BYTES, FileKind::RegularOnly);
        if (text.error == PlatformError::None) replaceFileAtomically(target, text.text);
    }
}

std::string runSession(DisplayAdapter adapter) {
    session = std::make_unique<ProgramState>(adapter);
    backEnd = std::make_unique<BrowserBackend>(session->display);
    session->platform = backEnd.get();
    std::string ending;
    try {
        ending = runProgram(*session) == EXIT_OK ? "QUANDOMETRIX has ended." : "No graphics mode is available.";
    } catch (const FatalRuntimeError& fatal) {
        session->display.setMode(PcDisplay::TEXT_MODE);
        ending = "QUANDOMETRIX: " + fatalErrorReport(fatal) + ".";
    }
    backEnd->repaint({});
    return ending + " Reload the page to start again.";
}

// The design sheet of the session's design as Save would write it, and so as
// `report --format=html` gives it for the saved file; "" while no design is
// loaded. The sheet is made again only when the design, its name, its unit or
// its wavelength changed; its version changes whenever its text does, so that
// the page, which asks each time the program is back at a menu bar, takes the
// text across only then.
struct DesignSheet {
    std::string html;
    int version = 0;
};

const DesignSheet& currentDesignSheet() {
    struct SheetSource {
        std::string text;
        std::string name;
        LengthUnit units;
        double wavelength;
        bool operator==(const SheetSource&) const = default;
    };
    static std::optional<SheetSource> madeFor;
    static DesignSheet sheet;
    const auto show = [](std::string html) {
        if (html == sheet.html) return;
        sheet.html = std::move(html);
        ++sheet.version;
    };
    if (session == nullptr || !session->design.designLoaded) {
        show("");
        madeFor.reset();
        return sheet;
    }
    const std::string text = designFileText(session->design);
    SheetSource source{text, session->design.designName, session->units, session->wavelength};
    if (source == madeFor) return sheet;
    std::optional<OpticalDesign> saved = parseDesignFile(text, OpticalDesign{});
    if (!saved) {
        show("");
        return sheet;
    }
    saved->designName = session->design.designName;
    saved->designLoaded = true;
    WavefrontSampling sampling;
    sampling.wavelength = session->wavelength;
    DesignReport report = computeDesignReport(*saved, saved->designName, {}, {}, sampling);
    report.units = lengthUnitName(session->units);
    show(designSheetHtml(report, designSheetFigures(report)));
    madeFor = std::move(source);
    return sheet;
}

}  // namespace

extern "C" {

// A keydown of the page (modifier bits as in keys::SHIFT ... keys::META); 1 when it gave a key.
EMSCRIPTEN_KEEPALIVE int qdx_key_event(const char* key, const char* code, int modifiers) {
    if (backEnd == nullptr) return 0;
    const auto bits = static_cast<unsigned>(modifiers);
    const DomKeyEvent event{key, code, (bits & keys::SHIFT) != 0, (bits & keys::CTRL) != 0, (bits & keys::ALT) != 0,
                            (bits & keys::META) != 0};
    return backEnd->takeKeyEvent(event) ? 1 : 0;
}

// Text pasted on the page (UTF-8, NUL characters and all); 1 when it typed characters.
EMSCRIPTEN_KEEPALIVE int qdx_paste(const char* text, int length) {
    return backEnd != nullptr && backEnd->takePaste(std::string_view(text, static_cast<size_t>(length))) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void qdx_repaint(int textVisible, int cursorVisible) {
    if (backEnd != nullptr) backEnd->repaint({textVisible != 0, cursorVisible != 0});
}

// A tap or click on the screen, at (x, y) as fractions of its width and
// height: on an item of the bar the program waits at, the keys that choose
// it are queued; 1 when they were.
EMSCRIPTEN_KEEPALIVE int qdx_menu_tap(double x, double y) {
    if (session == nullptr || !session->awaitingMenuKey || x < 0 || x >= 1 || y < 0 || y >= 1) return 0;
    const int row = static_cast<int>(y * PcDisplay::ROWS) + 1;
    const int column = static_cast<int>(x * PcDisplay::COLUMNS) + 1;
    const std::vector<Key> pressed = keysChoosing(*session, menuItemAt(session->activeBar, row, column));
    for (const Key& key : pressed) backEnd->takeKey(key);
    return pressed.empty() ? 0 : 1;
}

// The keys the menu bars take, for the page's help: a line each of the key's
// name, what it does and 1 when it needs a design, separated by tabs.
EMSCRIPTEN_KEEPALIVE const char* qdx_menu_keys() {
    static std::string listed;
    listed.clear();
    for (const MenuKey& key : menuKeys())
        listed += key.name + "\t" + key.action + "\t" + (key.needsDesign ? "1" : "0") + "\n";
    return listed.c_str();
}

// 1 when the program waits for a key at a menu bar, back from any command.
EMSCRIPTEN_KEEPALIVE int qdx_awaiting_menu_key() { return session != nullptr && session->awaitingMenuKey ? 1 : 0; }

// The name of the session's design, as Load and Save use it.
EMSCRIPTEN_KEEPALIVE const char* qdx_design_name() { return session != nullptr ? session->design.designName.c_str() : ""; }

EMSCRIPTEN_KEEPALIVE const char* qdx_design_sheet() { return currentDesignSheet().html.c_str(); }

EMSCRIPTEN_KEEPALIVE int qdx_design_sheet_version() { return currentDesignSheet().version; }

// The display as the scripted back end's snapshots give it, for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* qdx_display_json() {
    static std::string json;
    json = session != nullptr ? snapshotJson(session->display) : std::string();
    return json.c_str();
}

// Why a file of the design folder may not have this name (UTF-8, length
// bytes), or "" when it may: the page writes the name as it is given here, so
// it must name a file of the folder and no other, and Load must list it.
EMSCRIPTEN_KEEPALIVE const char* qdx_design_name_refusal(const char* name, int length) {
    return designNameRefusal(std::string_view(name, static_cast<size_t>(length)));
}

// Why a file from the user's disk may not go into the design folder, or ""
// when it may: Load must be able to list and read it. (The page stores it
// itself: the program's own writes wait for the storage, which must not
// happen while the program waits for a key.)
EMSCRIPTEN_KEEPALIVE const char* qdx_upload_refusal(const char* name, int nameLength, const char* data, int length) {
    const char* refusal = designNameRefusal(std::string_view(name, static_cast<size_t>(nameLength)));
    if (*refusal != '\0') return refusal;
    if (static_cast<size_t>(length) > MAX_DESIGN_FILE_BYTES ||
        !parseDesignFile(std::string_view(data, static_cast<size_t>(length)), OpticalDesign{}))
        return NOT_A_DESIGN_FILE.data();  // as Load would refuse it
    return "";
}

}  // extern "C"

int main(int argc, char** argv) {
    DisplayAdapter adapter = DisplayAdapter::Ega;
    const std::string_view option = "--display=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with(option)) continue;
        const auto named = displayAdapterNamed(arg.substr(option.size()));
        if (!named) {
            // The page ends with a sentence.
            std::string message = unknownDisplayError(arg.substr(option.size())) + ".";
            message[0] = 'U';
            reportEnd(message.c_str());
            return EXIT_USAGE;
        }
        adapter = *named;
    }
    // The runtime starts with a mask that would create files nobody may read.
    umask(022);
    copyMissingExamples();
    chdir(DESIGN_FOLDER);
    reportEnd(runSession(adapter).c_str());
    return 0;
}
