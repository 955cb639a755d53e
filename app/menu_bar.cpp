#include "app/menu_bar.h"

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "screens/line_input.h"

namespace {

// One item of the bars: its label (the first letter is its hot key), its
// column on the text bar (the graphics bar's is one less), whether it needs a
// design in memory, and its command (none for Quit, which the loop asks about).
struct MenuItem {
    const char* label;
    int textColumn;
    bool needsDesign;
    MenuReturn (*run)(ProgramState&);
};

MenuReturn runPlotCommand(ProgramState& state) { return plotSpotDiagram(state, PlotVariant::Normal); }

// Items 1..12, indexed by their menu_item number.
constexpr MenuItem ITEMS[menu_item::COUNT + 1] = {
    {"", 0, false, nullptr},
    {"Load", 5, false, runLoadCommand},
    {"New", 11, false, runNewCommand},
    {"Enter", 16, true, runEnterCommand},
    {"Trace", 23, true, runTraceCommand},
    {"Focus", 30, true, runFocusCommand},
    {"Disp", 37, true, runDisplayCommand},
    {"Plot", 43, true, runPlotCommand},
    {"Airy", 49, true, plotAiryDisk},
    {"Call", 55, true, recallPlot},
    {"Save", 61, true, runSaveCommand},
    {"Help", 67, false, runHelpCommand},
    {"Quit", 73, false, nullptr},
};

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
        d.setColours(colour::LIGHT_GREY, colour::BLACK);
    } else {
        d.locate(GRAPHICS_BAR_ROW, it.textColumn - 1);
        d.printChar(highlighted ? cp437::ARROW_RIGHT : ' ');
        d.print(it.label);
        d.printChar(highlighted ? cp437::ARROW_LEFT : ' ');
    }
}

void drawItemsFrom(ProgramState& state, MenuBar bar, int first) {
    for (int item = first; item <= menu_item::COUNT; ++item) drawItem(state, bar, item);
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
    for (int item = 1; item <= menu_item::COUNT; ++item)
        if (ITEMS[item].label[0] == upper && available(state, item)) return item;
    return 0;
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
                    if (--state.menuSelection == menu_item::NONE) {
                        state.menuSelection = menu_item::LOAD;
                        continue;
                    }
                    while (!available(state, state.menuSelection)) --state.menuSelection;
                    drawItemsFrom(state, bar, std::min<int>(previous, state.menuSelection));
                    continue;
                }
                if (key.scan == keys::SCAN_RIGHT) {
                    if (++state.menuSelection > menu_item::COUNT) {
                        state.menuSelection = menu_item::COUNT;
                        continue;
                    }
                    while (!available(state, state.menuSelection)) ++state.menuSelection;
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
                if (key.scan == keys::SCAN_ALT_L && state.design.designLoaded) {
                    entry = runGuarded(state, bar, [&] { return runLayoutCommand(state); });
                    break;
                }
                if (key.scan == keys::SCAN_ALT_O && state.design.designLoaded) {
                    entry = runGuarded(state, bar, [&] { return runOptimiserCommand(state); });
                    break;
                }
                continue;
            } else {
                const char upper = static_cast<char>(std::toupper(key.code));
                if (upper == 'R' && state.design.designLoaded) {
                    entry = runGuarded(state, bar, [&] { return runInitialRayScreen(state); });
                    break;
                }
                run = hotKeyItem(state, upper);
                if (run == 0) continue;
                state.menuSelection = static_cast<int16_t>(run);
            }
            if (run == menu_item::QUIT) {
                if (confirmQuit(state, bar)) {
                    state.display.setMode(PcDisplay::TEXT_MODE);
                    return;
                }
                entry = bar == MenuBar::Graphics ? MenuReturn::Graphics : MenuReturn::Text;
                break;
            }
            entry = runGuarded(state, bar, [&] { return ITEMS[run].run(state); });
            break;
        }
    }
}
