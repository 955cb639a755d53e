#include <string>

#include "design/design_file.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/text_colours.h"
#include "screens/commands.h"
#include "screens/line_input.h"
#include "screens/runtime_errors.h"

namespace {

constexpr int FIELD_WIDTH = 18;
constexpr int FIELDS_PER_ROW = 4;
constexpr int FIRST_LIST_ROW = 3;
constexpr int LAST_LIST_ROW = 22;  // row 23 holds the question
constexpr size_t NAME_WIDTH = 8;
constexpr size_t DIR_MARK_OFFSET = 12;  // "<DIR>" in the field's columns 13 to 17

// Names are typed and shown in code page 437 and kept on the disk in UTF-8.
std::string pathOnDisk(const ProgramState& state, const std::string& name) {
    return cp437NameToUtf8(state.designPathPrefix + name);
}

// A refused file operation: the beep and one line under the question.
void reportFileFailure(ProgramState& state, std::string_view message) {
    state.platform->beep();
    showNotice(state, ("    " + std::string(message)).c_str());
}

// The text of one listed entry: the base name left-aligned in 8 columns and,
// for a directory, "<DIR>" in columns 13 to 17. A longer name is shown whole
// and takes as many fields as it needs.
std::string entryText(const DirectoryEntry& entry) {
    std::string text = utf8NameToCp437(entry.baseName);
    if (text.size() < NAME_WIDTH) text.resize(NAME_WIDTH, ' ');
    if (entry.isDirectory) {
        text += (text.size() < DIR_MARK_OFFSET) ? std::string(DIR_MARK_OFFSET - text.size(), ' ') : " ";
        text += "<DIR>";
    }
    const size_t widest = FIELD_WIDTH * FIELDS_PER_ROW - 1;
    if (text.size() > widest) text.resize(widest);
    return text;
}

// Four fields a row from row 3; when the rows above the question are full,
// a key shows the next page of names.
void showEntries(ProgramState& state, const std::vector<DirectoryEntry>& entries) {
    PcDisplay& d = state.display;
    int row = FIRST_LIST_ROW;
    int field = 0;
    for (const DirectoryEntry& entry : entries) {
        const std::string text = entryText(entry);
        const int fields = static_cast<int>(text.size()) / FIELD_WIDTH + 1;
        if (field + fields > FIELDS_PER_ROW) {
            ++row;
            field = 0;
        }
        if (row > LAST_LIST_ROW) {
            clearTextBarRow(state);
            d.print("    More files follow: press any key");
            state.platform->waitKey();
            for (int r = FIRST_LIST_ROW; r <= LAST_LIST_ROW; ++r) clearRow(state, r);
            row = FIRST_LIST_ROW;
        }
        d.locate(row, 1 + FIELD_WIDTH * field);
        d.print(text);
        field += fields;
    }
}

MenuReturn showPathNotFound(ProgramState& state) {
    PcDisplay& d = state.display;
    state.platform->beep();
    d.clearScreen();
    d.locate(21, 37);
    d.setColours(colour::BLACK, colour::LIGHT_GREY);
    d.print("Path not found");
    d.lineEnd();
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    return runPathPrompt(state);
}

MenuReturn showDiskNotReady(ProgramState& state) {
    PcDisplay& d = state.display;
    state.platform->beep();
    d.clearScreen();
    d.locate(21, 35);
    d.setForeground(colour::LIGHT_GREY + colour::BLINK);
    d.print("Disk not ready");
    d.lineEnd();
    d.setForeground(colour::LIGHT_GREY);
    return MenuReturn::Text;
}

// Asks a file-name question; the answer is the first field of the line.
std::string askFileName(ProgramState& state, const char* question) {
    clearTextBarRow(state);
    state.display.print(question);
    state.display.print("? ");
    return readTextAnswer(state);
}

}  // namespace

MenuReturn runLoadCommand(ProgramState& state) {
    PcDisplay& d = state.display;
    for (;;) {
        d.setMode(PcDisplay::TEXT_MODE);
        d.clearScreen();
        d.locate(1, 23);
        d.setColours(colour::BLACK, colour::LIGHT_GREY);
        d.print("          AVAILABLE FILES          ");
        d.lineEnd();
        d.setColours(colour::LIGHT_GREY, colour::BLACK);

        const DirectoryListing listing = listMatching(pathOnDisk(state, ""), DESIGN_EXTENSION);
        if (listing.error != PlatformError::None) {
            trapRuntimeError(state, listing.error);
            if (listing.error == PlatformError::DriveNotReady) return showDiskNotReady(state);
            if (listing.error != PlatformError::FileNotFound) return showPathNotFound(state);
            d.locate(4, 1);
            d.print("No files in this directory");
            return MenuReturn::Text;
        }
        showEntries(state, listing.entries);

        const std::string name = askFileName(state, "    Which file do you wish to load");
        if (name.empty()) return MenuReturn::Text;

        DesignFileRead file = readDesignFile(pathOnDisk(state, name), state.design);
        if (file.error == PlatformError::FileNotFound) {
            trapRuntimeError(state, file.error);
            state.platform->beep();
            continue;
        }
        if (file.error != PlatformError::None) {
            trapRuntimeError(state, file.error);
            reportFileFailure(state, "The file could not be read");
            return MenuReturn::Text;
        }
        // The design changes only when the whole file has been read as a design.
        if (!file.design) {
            reportFileFailure(state, NOT_A_DESIGN_FILE);
            return MenuReturn::Text;
        }
        state.design = std::move(*file.design);
        state.design.designName = name;
        state.design.designLoaded = true;
        return runDisplayCommand(state);
    }
}

MenuReturn runSaveCommand(ProgramState& state) {
    state.display.setMode(PcDisplay::TEXT_MODE);
    const std::string name = askFileName(state, "    What will be the file name (8 characters max.)");
    if (name.empty()) return MenuReturn::Text;

    const std::string path = pathOnDisk(state, name + std::string(DESIGN_EXTENSION));
    const PlatformError error = replaceFileAtomically(path, designFileText(state.design));
    if (error != PlatformError::None) {
        // The old file, the design's name and the highlighted item stay as they were.
        trapRuntimeError(state, error);
        reportFileFailure(state, "The design was not saved");
        return MenuReturn::Text;
    }
    state.design.designName = name;
    clearTextBarRow(state);
    state.menuSelection = menu_item::LOAD;
    return MenuReturn::Text;
}

MenuReturn runPathPrompt(ProgramState& state) {
    PcDisplay& d = state.display;
    d.setMode(PcDisplay::TEXT_MODE);
    clearGraphicsBarRow(state);
    const std::string lead = "       Present file path is > ";
    d.print(lead);
    // Row 25 never scrolls: a prefix too long for it shows its last characters.
    const size_t room = PcDisplay::COLUMNS - lead.size();
    const std::string& prefix = state.designPathPrefix;
    if (prefix.size() <= room) {
        d.print(prefix);
    } else {
        d.print("..." + prefix.substr(prefix.size() - (room - 3)));
    }

    clearTextBarRow(state);
    d.print("    Enter new path to files > ");
    // The answer does not end its line: a path typed onto row 24 does not scroll the screen.
    state.designPathPrefix = readTextAnswer(state, AfterReturn::StayOnLine);
    clearTextBarRow(state);
    clearGraphicsBarRow(state);
    return MenuReturn::Text;
}
