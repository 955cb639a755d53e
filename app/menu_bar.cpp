/*
 * Runs the menu in two forms, a text-mode bar and a graphics-mode bar, from one table of items and
 * one of shortcuts. The outer loop draws the bar that a MenuReturn asks for; the inner loop reads
 * keys until one runs a command, whose own MenuReturn then picks the next bar. ProgramState
 * carries the highlighted item and the active bar between these steps, and designLoaded decides
 * which entries can be reached. The key help, the hit test and the key sequences that reach an
 * item read the same tables.
 */
#include "app/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "screens/line_input.h"

namespace {

// One item of the bars: its label (the first letter is its hot key), its
// column on the text bar (the graphics bar's is one less), whether it needs a
// design in memory, its command (none for Quit, which the loop asks about)
// and what it does, as the page's help says it.
struct MenuItem {
    const char* label;
    int textColumn;
    bool needsDesign;
    MenuReturn (*run)(ProgramState&);
    const char* action;
};

// These wrappers fix the plot variant, because the tables hold plain function pointers that take
// only the state.
MenuReturn runPlotCommand(ProgramState& state) { return plotSpotDiagram(state, PlotVariant::Normal); }
MenuReturn runReducedPlotCommand(ProgramState& state) { return plotSpotDiagram(state, PlotVariant::Reduced); }

// Items 1..12, indexed by their menu_item number.
constexpr MenuItem ITEMS[menu_item::COUNT + 1] = {
    {"", 0, false, nullptr, ""},
    {"Load", 5, false, runLoadCommand, "load a design file and show its listing"},
    {"New", 11, false, runNewCommand, "start a new design and enter it"},
    {"Enter", 16, true, runEnterCommand, "examine and change the design, then its initial ray"},
    {"Trace", 23, true, runTraceCommand, "tabulate the residual aberrations"},
    {"Focus", 30, true, runFocusCommand, "move the focal plane to the best focus"},
    {"Disp", 37, true, runDisplayCommand, "display the design"},
    {"Plot", 43, true, runPlotCommand, "plot the spot diagram"},
    {"Airy", 49, true, plotAiryDisk, "plot the Airy disk"},
    {"Call", 55, true, recallPlot, "call back the last plot"},
    {"Save", 61, true, runSaveCommand, "save the design to a file"},
    {"Help", 67, false, runHelpCommand, "show the help screen"},
    {"Quit", 73, false, nullptr, "end the program (Y confirms)"},
};

// The keys outside the bar: each runs its command at once and leaves
// menuSelection as it is. A letter matches in either case; an extended key
// by its scan code.
struct MenuShortcut {
    const char* name;
    char letter;
    uint8_t scan;
    bool needsDesign;
    MenuReturn (*run)(ProgramState&);
    const char* action;
};

constexpr MenuShortcut SHORTCUTS[] = {
    {"R", 'R', 0, true, runInitialRayScreen, "the initial-ray screen alone"},
    {"F10", 0, keys::SCAN_F10, false, runPathPrompt, "the folder prefix of design files"},
    {"Alt+P", 0, keys::SCAN_ALT_P, false, runReducedPlotCommand, "the spot diagram at 7/9 of the scale"},
    {"Alt+L", 0, keys::SCAN_ALT_L, true, runLayoutCommand, "the layout of the design"},
    {"Alt+O", 0, keys::SCAN_ALT_O, true, runOptimiserCommand, "the optimiser: vary chosen values to improve a merit"},
};

const MenuShortcut* shortcutFor(const ProgramState& state, const Key& key) {
    for (const MenuShortcut& shortcut : SHORTCUTS) {
        // For a character key the zero test passes over entries that have no letter, and toupper
        // lets 'r' match 'R'.
        const bool matches = key.isExtended() ? shortcut.scan == key.scan
                                              : shortcut.letter != 0 && std::toupper(key.code) == shortcut.letter;
        // Without a design such a shortcut does not match, and the loop goes on to try the key as
        // a hot key. R then finds no item and is ignored.
        if (matches && (!shortcut.needsDesign || state.design.designLoaded)) return &shortcut;
    }
    return nullptr;
}

// Whether the item can be chosen: items that need a design are skipped until one is in memory.
bool available(const ProgramState& state, int item) {
    return !ITEMS[item].needsDesign || state.design.designLoaded;
}

void drawItem(ProgramState& state, MenuBar bar, int item) {
    PcDisplay& d = state.display;
    const MenuItem& it = ITEMS[item];
    const bool highlighted = item == state.menuSelection;
    if (bar == MenuBar::Text) {
        d.locate(TEXT_BAR_ROW, it.textColumn);
        if (highlighted) {
            d.setColours(colour::BLACK, colour::LIGHT_GREY);
            d.print(it.label);
        } else {
            d.setColours(colour::WHITE, colour::BLACK);
            d.printChar(static_cast<uint8_t>(it.label[0]));
            d.setColours(colour::LIGHT_GREY, colour::BLACK);
            d.print(it.label + 1);
        }
        // Leaves grey on black behind, so that what is printed next does not inherit the
        // highlight.
        d.setColours(colour::LIGHT_GREY, colour::BLACK);
    } else {
        // The arrow cell comes first, so the label itself starts at textColumn, as on the text
        // bar. Blanks are printed where no arrow belongs, to wipe one left by an earlier
        // highlight.
        d.locate(GRAPHICS_BAR_ROW, it.textColumn - 1);
        d.printChar(highlighted ? cp437::ARROW_RIGHT : ' ');
        d.print(it.label);
        d.printChar(highlighted ? cp437::ARROW_LEFT : ' ');
    }
}

// Redraws up to the right end of the bar. A move between items 7 and 8 changes both, so callers
// pass the smaller number, 7.
void drawItemsFrom(ProgramState& state, MenuBar bar, int first) {
    for (int item = first; item <= menu_item::COUNT; ++item) drawItem(state, bar, item);
    if (bar == MenuBar::Graphics) state.display.locate(1, 1);
}

// Only the text branch changes the display mode. The graphics branch draws in whatever mode the
// last command left, so a command that returns MenuReturn::Graphics must leave the display in
// graphics mode.
void enterBar(ProgramState& state, MenuBar bar) {
    if (bar == MenuBar::Text) {
        if (state.display.inGraphicsMode()) state.display.setMode(PcDisplay::TEXT_MODE);
        state.display.setColours(colour::LIGHT_GREY, colour::BLACK);
        clearTextBarRow(state);
    } else {
        clearGraphicsBarRow(state);
    }
    drawItemsFrom(state, bar, 1);
}

// Drops the keys already waiting, so that they are not taken as menu choices.
void flushKeys(ProgramState& state) {
    while (state.platform->pollKey()) {
    }
}

// The item a hot-key letter selects, 0 for none.
int hotKeyItem(const ProgramState& state, char upper) {
    // The labels start with different letters, so at most one item matches. A new label should
    // keep to that, or the later item loses its hot key.
    for (int item = 1; item <= menu_item::COUNT; ++item)
        if (ITEMS[item].label[0] == upper && available(state, item)) return item;
    return 0;
}

// Runs a command; a failure of the optical computation ends it in the failure report.
template <typename Command>
MenuReturn runGuarded(ProgramState& state, MenuBar bar, Command command) {
    // Set before the call, so that it is current even when the command throws and the failure
    // report runs.
    state.activeBar = bar;
    clearNotice(state);
    try {
        // Only TraceFailure is caught; other exceptions leave runMenuLoop. The report's MenuReturn
        // takes the place of the command's, so the loop simply carries on.
        return command();
    } catch (const TraceFailure& failure) {
        return showTraceFailure(state, failure.kind);
    }
}

// Blanks the bar, asks for confirmation and waits for one key.
bool confirmQuit(ProgramState& state, MenuBar bar) {
    clearNotice(state);
    if (bar == MenuBar::Text)
        clearTextBarRow(state);
    else
        clearGraphicsBarRow(state);
    state.display.print("    Confirm exit to DOS (Y/N)");
    const Key key = state.platform->waitKey();
    // Whatever is not Y or y, extended keys included, counts as a no.
    return !key.isExtended() && (key.code == 'Y' || key.code == 'y');
}

}  // namespace

void runMenuLoop(ProgramState& state, MenuReturn entry) {
    for (;;) {
        if (entry == MenuReturn::TextAfterFlush) {
            flushKeys(state);
            entry = MenuReturn::Text;
        }
        const MenuBar bar = entry == MenuReturn::Graphics ? MenuBar::Graphics : MenuBar::Text;
        enterBar(state, bar);
        for (;;) {
            state.activeBar = bar;
            // True only during this wait: it is false again before a command or the quit question
            // starts.
            state.awaitingMenuKey = true;
            const Key key = state.platform->waitKey();
            state.awaitingMenuKey = false;
            const int previous = state.menuSelection;
            int run = 0;
            if (!key.isExtended() && key.code == keys::RETURN) {
                run = state.menuSelection;
            } else if (key.isExtended() && key.scan == keys::SCAN_LEFT) {
                // Left of Load the highlight stays on Load and does not wrap round. The skip over
                // unavailable items needs no lower bound, because Load needs no design.
                if (--state.menuSelection == menu_item::NONE) {
                    state.menuSelection = menu_item::LOAD;
                    continue;
                }
                while (!available(state, state.menuSelection)) --state.menuSelection;
                drawItemsFrom(state, bar, std::min<int>(previous, state.menuSelection));
                continue;
            } else if (key.isExtended() && key.scan == keys::SCAN_RIGHT) {
                // Quit is the right-hand stop in the same way, and the skip ends in the table
                // because Quit needs no design. With no design loaded, one step from New (2) lands
                // on Help (11).
                if (++state.menuSelection > menu_item::COUNT) {
                    state.menuSelection = menu_item::COUNT;
                    continue;
                }
                while (!available(state, state.menuSelection)) ++state.menuSelection;
                drawItemsFrom(state, bar, std::min<int>(previous, state.menuSelection));
                continue;
            } else if (const MenuShortcut* shortcut = shortcutFor(state, key)) {
                entry = runGuarded(state, bar, [&] { return shortcut->run(state); });
                break;
            } else {
                // An extended key that is neither an arrow nor a usable shortcut is dropped before
                // its code could be read as a letter.
                if (key.isExtended()) continue;
                run = hotKeyItem(state, static_cast<char>(std::toupper(key.code)));
                if (run == 0) continue;
                // The highlight moves before the command runs, so a later Return repeats this item
                // unless something moves it again.
                state.menuSelection = static_cast<int16_t>(run);
            }
            // Handled ahead of the table call, because Quit's run pointer is null.
            if (run == menu_item::QUIT) {
                if (confirmQuit(state, bar)) {
                    state.display.setMode(PcDisplay::TEXT_MODE);
                    return;
                }
                // The question has overwritten the bar; leaving the inner loop makes enterBar draw
                // it again.
                entry = bar == MenuBar::Graphics ? MenuReturn::Graphics : MenuReturn::Text;
                break;
            }
            entry = runGuarded(state, bar, [&] { return ITEMS[run].run(state); });
            break;
        }
    }
}

std::vector<MenuKey> menuKeys() {
    std::vector<MenuKey> listed = {{"Left", "move the highlight left", false},
                                   {"Right", "move the highlight right", false},
                                   {"Return", "run the highlighted item", false}};
    for (int item = 1; item <= menu_item::COUNT; ++item)
        listed.push_back({std::string(1, ITEMS[item].label[0]), ITEMS[item].action, ITEMS[item].needsDesign});
    for (const MenuShortcut& shortcut : SHORTCUTS) listed.push_back({shortcut.name, shortcut.action, shortcut.needsDesign});
    return listed;
}

int menuItemAt(MenuBar bar, int row, int column) {
    const int barRow = bar == MenuBar::Text ? TEXT_BAR_ROW : GRAPHICS_BAR_ROW;
    if (row < barRow - 1 || row > barRow + 1) return 0;
    // The graphics bar puts each item one column to the left, in a blank or an arrow.
    const int shift = bar == MenuBar::Text ? 0 : 1;
    if (column < 1 || column > PcDisplay::COLUMNS) return 0;
    // Looks from the right for the last item that starts at or before the column. On the text bar
    // column 12 gives New, which starts at 11, and column 10 gives Load; on the graphics bar
    // column 10 is already New's.
    for (int item = menu_item::COUNT; item > 1; --item)
        if (column >= ITEMS[item].textColumn - shift) return item;
    return 1;
}

std::vector<Key> keysChoosing(const ProgramState& state, int item) {
    if (item < 1 || item > menu_item::COUNT || !available(state, item)) return {};
    std::vector<Key> pressed;
    const bool right = item > state.menuSelection;
    // Records one arrow press for each available item on the way, since the menu loop skips the
    // others by itself. From Load to Help with no design that is two Rights, for New and Help, and
    // then Return. An item already highlighted needs Return alone.
    for (int at = state.menuSelection; at != item; at += right ? 1 : -1)
        if (available(state, right ? at + 1 : at - 1))
            pressed.push_back(Key::extended(right ? keys::SCAN_RIGHT : keys::SCAN_LEFT));
    pressed.push_back(Key::character(keys::RETURN));
    return pressed;
}
