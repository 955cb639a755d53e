#include "app/menu_bar.h"

#include <algorithm>
#include <cctype>

#include "app/line_input.h"
#include "platform/text_colours.h"

namespace {

constexpr int ITEM_COUNT = 12;
constexpr int ITEM_HELP = 11;
constexpr int ITEM_QUIT = 12;

struct MenuItem {
    const char* label;
    int textColumn;
    bool needsDesign;
};

// Items 1..12; the graphics-bar column is one less than the text-bar column.
constexpr MenuItem ITEMS[ITEM_COUNT + 1] = {
    {"", 0, false},       {"Load", 5, false},  {"New", 11, false},  {"Enter", 16, true},
    {"Trace", 23, true},  {"Focus", 30, true}, {"Disp", 37, true},  {"Plot", 43, true},
    {"Airy", 49, true},   {"Call", 55, true},  {"Save", 61, true},  {"Help", 67, false},
    {"Quit", 73, false},
};

void drawItem(ProgramState& state, MenuBar bar, int item) {
    PcDisplay& d = state.display;
    const MenuItem& it = ITEMS[item];
    const bool highlighted = item == state.menuSelection;
    if (bar == MenuBar::Text) {
        d.locate(23, it.textColumn);
        if (highlighted) {
            d.setColours(colour::BLACK, colour::LIGHT_GREY);
            d.print(it.label);
        } else {
            d.setColours(colour::WHITE, colour::BLACK);
            d.printChar(static_cast<uint8_t>(it.label[0]));
            d.setColours(colour::LIGHT_GREY, colour::BLACK);
            d.print(it.label + 1);
        }
        d.setColours(colour::LIGHT_GREY, colour::BLACK);
    } else {
        d.locate(25, it.textColumn - 1);
        d.printChar(highlighted ? 26 : ' ');
        d.print(it.label);
        d.printChar(highlighted ? 27 : ' ');
    }
}

void drawItemsFrom(ProgramState& state, MenuBar bar, int first) {
    for (int item = first; item <= ITEM_COUNT; ++item) drawItem(state, bar, item);
    if (bar == MenuBar::Graphics) state.display.locate(1, 1);
}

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

void flushKeys(ProgramState& state) {
    while (state.platform->pollKey()) {
    }
}

// The item a hot-key letter selects, 0 for none.
int hotKeyItem(const ProgramState& state, char upper) {
    switch (upper) {
        case 'L': return 1;
        case 'N': return 2;
        case 'H': return 11;
        case 'Q': return 12;
        default: break;
    }
    if (state.design.designLoaded != 1) return 0;
    switch (upper) {
        case 'E': return 3;
        case 'T': return 4;
        case 'F': return 5;
        case 'D': return 6;
        case 'P': return 7;
        case 'A': return 8;
        case 'C': return 9;
        case 'S': return 10;
        default: return 0;
    }
}

MenuReturn runItem(ProgramState& state, int item) {
    switch (item) {
        case 1: return runLoadCommand(state);
        case 2: return runNewCommand(state);
        case 3: return runEnterCommand(state);
        case 4: return runTraceCommand(state);
        case 5: return runFocusCommand(state);
        case 6: return runDisplayCommand(state);
        case 7: return plotSpotDiagram(state, PlotVariant::Normal);
        case 8: return plotAiryDisk(state);
        case 9: return recallPlot(state);
        case 10: return runSaveCommand(state);
        default: return runHelpCommand(state);
    }
}

// Runs a command; a failure of the optical computation ends it in the failure report.
template <typename Command>
MenuReturn runGuarded(ProgramState& state, MenuBar bar, Command command) {
    state.activeBar = bar;
    clearNotice(state);
    try {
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
            const Key key = state.platform->waitKey();
            const int previous = state.menuSelection;
            int run = 0;
            if (!key.isExtended() && key.code == keys::RETURN) {
                run = state.menuSelection;
            } else if (key.isExtended()) {
                if (key.scan == keys::SCAN_LEFT) {
                    if (--state.menuSelection == 0) {
                        state.menuSelection = 1;
                        continue;
                    }
                    if (state.menuSelection == 10 && state.design.designLoaded == 0) state.menuSelection = 2;
                    drawItemsFrom(state, bar, std::min<int>(previous, state.menuSelection));
                    continue;
                }
                if (key.scan == keys::SCAN_RIGHT) {
                    if (++state.menuSelection == 13) {
                        state.menuSelection = 12;
                        continue;
                    }
                    if (state.menuSelection == 3 && state.design.designLoaded == 0) state.menuSelection = 11;
                    drawItemsFrom(state, bar, std::min<int>(previous, state.menuSelection));
                    continue;
                }
                if (key.scan == keys::SCAN_F10) {
                    entry = runGuarded(state, bar, [&] { return runPathPrompt(state); });
                    break;
                }
                if (key.scan == keys::SCAN_ALT_P) {
                    entry = runGuarded(state, bar, [&] { return plotSpotDiagram(state, PlotVariant::Reduced); });
                    break;
                }
                continue;
            } else {
                const char upper = static_cast<char>(std::toupper(key.code));
                if (upper == 'R' && state.design.designLoaded == 1) {
                    entry = runGuarded(state, bar, [&] { return runInitialRayScreen(state); });
                    break;
                }
                run = hotKeyItem(state, upper);
                if (run == 0) continue;
                state.menuSelection = static_cast<int16_t>(run);
            }
            if (run == ITEM_QUIT) {
                if (confirmQuit(state, bar)) {
                    state.display.setMode(PcDisplay::TEXT_MODE);
                    return;
                }
                entry = bar == MenuBar::Graphics ? MenuReturn::Graphics : MenuReturn::Text;
                break;
            }
            if (run == ITEM_HELP) state.menuSelection = ITEM_HELP;
            entry = runGuarded(state, bar, [&] { return runItem(state, run); });
            break;
        }
    }
}
