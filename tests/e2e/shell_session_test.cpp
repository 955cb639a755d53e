// Whole-program sessions of the shell: start-up, the help screen, the menu
// bars and Quit, driven by key scripts.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_session.h"

namespace {

// Colour numbers of the PC text palette, compared directly with the fg and bg of a display cell.
constexpr int GREY = 7, WHITE = 15, BLACK = 0;

// The character is taken as uint8_t so that box-drawing codes above 127, such as 205, can be
// passed as plain numbers. Where char is signed the cast makes them negative, and expectText turns
// them back into 0 to 255 before it compares.
std::string repeat(int n, uint8_t ch) { return std::string(static_cast<size_t>(n), static_cast<char>(ch)); }

// Expects text at (row, column) with the given colours on every cell.
void expectText(const PcDisplay& d, int row, int column, const std::string& text, int fg, int bg) {
    // A failed ASSERT leaves this helper but not the test that called it, so a wrong text reports
    // its first bad cell with one screen dump and the caller goes on to its next check.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto& cell = d.cell(row, column + static_cast<int>(i));
        ASSERT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "row " << row << " column " << column + i << screenDump(d);
        ASSERT_EQ(cell.fg, fg) << "row " << row << " column " << column + i << screenDump(d);
        ASSERT_EQ(cell.bg, bg) << "row " << row << " column " << column + i << screenDump(d);
    }
}

// The text bar with item `highlighted` shown black on grey.
void expectTextBar(const PcDisplay& d, int highlighted) {
    static const char* labels[] = {"Load", "New", "Enter", "Trace", "Focus", "Disp",
                                   "Plot", "Airy", "Call", "Save", "Help", "Quit"};
    // Screen columns count from 1 while string offsets count from 0, hence the minus 1 below: Load
    // at column 5 is written at offset 4 of the expected row.
    static const int columns[] = {5, 11, 16, 23, 30, 37, 43, 49, 55, 61, 67, 73};
    std::string expected(80, ' ');
    for (int i = 0; i < 12; ++i) expected.replace(static_cast<size_t>(columns[i] - 1), std::string(labels[i]).size(), labels[i]);
    // Comparing the whole row also proves that the gaps between the labels are blank, which the
    // label-by-label colour checks below do not look at.
    ASSERT_EQ(d.rowText(23), expected) << screenDump(d);
    for (int i = 0; i < 12; ++i) {
        const std::string label = labels[i];
        // Items are numbered from 1, as in menuSelection, so Load is 1 and Quit is 12. The
        // highlight covers the whole label; in the other labels the first letter, the hot key, is
        // white and the rest grey.
        if (i + 1 == highlighted) {
            expectText(d, 23, columns[i], label, BLACK, GREY);
        } else {
            expectText(d, 23, columns[i], label.substr(0, 1), WHITE, BLACK);
            expectText(d, 23, columns[i] + 1, label.substr(1), GREY, BLACK);
        }
    }
}

TEST(HelpScreen, EveryCellAndColourAfterStartUp) {
    // With an empty script the session shows what start-up alone leaves on the screen; the picture
    // named final needs no shot command in the script.
    ScriptedSession session("");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& d = session.shot("final");
    ASSERT_FALSE(d.inGraphicsMode());
    // The top border is checked in three parts because the title has its own colours: 33 cells
    // from column 1, 14 cells of title from column 34, and 33 cells from column 48, which ends at
    // column 80.
    expectText(d, 1, 1, "\xD5" + repeat(32, 205), GREY, BLACK);
    expectText(d, 1, 34, " QUANDOMETRIX ", BLACK, GREY);
    expectText(d, 1, 48, repeat(32, 205) + "\xB8", GREY, BLACK);
    expectText(d, 2, 1, "\xB3", GREY, BLACK);
    expectText(d, 2, 80, "\xB3", GREY, BLACK);
    EXPECT_NE(textAt(d, 2, 2, 79).find("QUANDOMETRIX"), std::string::npos);
    expectText(d, 3, 1, "\xD4" + repeat(78, 205) + "\xBE", GREY, BLACK);
    expectText(d, 5, 33, "COMMAND SUMMARY:", WHITE, BLACK);
    struct Piece {
        int row, column;
        const char* text;
        int fg;
    };
    // Each line of the summary is cut where its colour changes, and each piece starts in the
    // column after the one before it. The six blanks and L fill columns 1 to 7, so the rest of
    // that line starts at 8. The blanks are compared too and must carry the colour of their piece.
    const Piece pieces[] = {
        {7, 1, "      L", WHITE},      {7, 8, "oad design file from disk", GREY},
        {9, 1, "      N", WHITE},      {9, 8, "ew design start", GREY},
        {11, 1, "      E", WHITE},     {11, 8, "xamine / ", GREY},
        {11, 17, "E", WHITE},          {11, 18, "nter changes", GREY},
        {13, 1, "      T", WHITE},     {13, 8, "race / ", GREY},
        {13, 15, "T", WHITE},          {13, 16, "abulate residuals", GREY},
        {15, 1, "      Position ", GREY}, {15, 16, "F", WHITE},
        {15, 17, "ocal plane", GREY},  {17, 1, "      D", WHITE},
        {17, 8, "isplay design", GREY}, {7, 47, "P", WHITE},
        {7, 48, "lot spot diagram", GREY}, {9, 47, "Plot ", GREY},
        {9, 52, "A", WHITE},           {9, 53, "iry disk", GREY},
        {11, 47, "C", WHITE},          {11, 48, "all back last plot", GREY},
        {13, 47, "S", WHITE},          {13, 48, "ave current design to disk", GREY},
        {15, 47, "H", WHITE},          {15, 48, "elp - display this list", GREY},
        {17, 47, "Q", WHITE},          {17, 48, "uit", GREY},
    };
    for (const Piece& p : pieces) expectText(d, p.row, p.column, p.text, p.fg, BLACK);
    expectText(d, 19, 1, "\xD5" + repeat(78, 205) + "\xB8", GREY, BLACK);
    expectText(d, 20, 1, "\xB3         Use arrow keys to highlight desired option then press return.        \xB3", GREY,
               BLACK);
    expectText(d, 21, 1, "\xD4" + repeat(78, 205) + "\xBE", GREY, BLACK);
    // These are the rows that hold neither help text nor the menu bar on row 23, so leftover
    // characters anywhere else on the screen are caught.
    for (int row : {4, 6, 8, 10, 12, 14, 16, 18, 22, 24, 25}) EXPECT_EQ(d.rowText(row), std::string(80, ' ')) << row;
    expectTextBar(d, 1);
    EXPECT_EQ(session.state().menuSelection, 1);
}

TEST(MenuBar, ArrowsStopAtTheEndsAndSkipDesignItemsWithoutADesign) {
    // The selection starts at 1, and Left keeps it there. Right gives 2, and the next Right jumps
    // over items 3 to 10, which need a design, to 11. Left returns from 11 to 2. Of the last three
    // Rights the first gives 11, the second 12, and the third stays at 12.
    ScriptedSession session(
        "<Left><shot left><Right><shot new><Right><shot help><Left><shot back>"
        "<Right><Right><Right><shot quit>");
    ASSERT_EQ(session.run(), 0);
    expectTextBar(session.shot("left"), 1);
    expectTextBar(session.shot("new"), 2);
    expectTextBar(session.shot("help"), 11);
    expectTextBar(session.shot("back"), 2);
    expectTextBar(session.shot("quit"), 12);
}

TEST(MenuBar, KeysThatNeedADesignOrAreUnlistedDoNothing) {
    // The letters L, N, H and Q are left out because their items work without a design and would
    // change the screen.
    ScriptedSession session("<shot before>EeRrTtFfDdPpAaCcSs<Esc>0123456789<Up><Down><F1><Home><Tab>Zz<shot after>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& before = session.shot("before");
    const PcDisplay& after = session.shot("after");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(after.rowText(row), before.rowText(row)) << row;
    // Equal text would not reveal a repaint with the same characters or a change of colour alone,
    // so the revision of the display must also stand still.
    EXPECT_EQ(after.revision(), before.revision()) << "nothing may be redrawn";
    EXPECT_EQ(session.state().menuSelection, 1);
}

TEST(MenuBar, HelpHotKeyRedrawsTheHelpScreenAndHighlightsHelp) {
    ScriptedSession session("h");
    ASSERT_EQ(session.run(), 0);
    expectTextBar(session.shot("final"), 11);
    EXPECT_EQ(session.state().menuSelection, 11);
}

TEST(Quit, DeclinedKeepsTheProgramWithQuitHighlighted) {
    // Enter and an unrelated letter count as a refusal just as n and Esc do, so leaving takes an
    // explicit Y. Each answer gets a new session, and so starts from the same state.
    for (const char* decline : {"n", "<Esc>", "<Enter>", "x"}) {
        ScriptedSession session(std::string("Q<shot prompt>") + decline + "<shot back>");
        ASSERT_EQ(session.run(), 0) << decline;
        const PcDisplay& prompt = session.shot("prompt");
        // Four blanks and the 25 characters of the question fill columns 1 to 29, which puts the
        // cursor at column 30, and 51 blanks must wipe the rest of the old bar.
        EXPECT_EQ(prompt.rowText(23), "    Confirm exit to DOS (Y/N)" + std::string(51, ' '));
        EXPECT_EQ(prompt.cursorRow(), 23);
        EXPECT_EQ(prompt.cursorColumn(), 30);
        expectTextBar(session.shot("back"), 12);
    }
}

TEST(Quit, YesInEitherCaseEndsTheProgramInTextMode) {
    for (const char* yes : {"y", "Y"}) {
        // The shot stands after the answer as a tripwire: if the program read on past the Y, a
        // snapshot would exist and the list would not be empty.
        ScriptedSession session(std::string("q") + yes + "<shot never>");
        EXPECT_EQ(session.run(), 0);
        EXPECT_TRUE(session.backEnd().snapshots().empty()) << "the session must end at Y";
        EXPECT_FALSE(session.state().display.inGraphicsMode());
    }
}

TEST(Quit, ReturnOnHighlightedQuitAsksToo) {
    // Without a design three Rights move the highlight from 1 to 2, 11 and 12, so Enter falls on
    // Quit.
    ScriptedSession session("<Right><Right><Right><Enter>y");
    EXPECT_EQ(session.run(), 0);
    EXPECT_TRUE(session.backEnd().snapshots().empty());
}

// New: a concave mirror of radius 48 and a flat focal plane 24 behind it, aperture 6.
const std::string NEW_MIRROR = "N2<Enter>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>";

TEST(MenuBar, KeysTypedDuringTraceAreDiscardedBeforeTheBar) {
    // If the H typed during the trace reached the menu bar, the help screen would replace the
    // results and item 11 would be highlighted. The trace heading on row 1 and the highlight on
    // item 4 show that it was dropped.
    ScriptedSession session(NEW_MIRROR + "T<wait 0>H<shot after>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& after = session.shot("after");
    EXPECT_NE(after.rowText(1).find("Field center"), std::string::npos) << "the H must be flushed" << screenDump(after);
    expectTextBar(after, 4);
}

TEST(MenuBar, AHotKeyRunsItsItemAndLeavesItHighlighted) {
    ScriptedSession session(NEW_MIRROR + "<shot new>d<shot disp>");
    ASSERT_EQ(session.run(), 0);
    expectTextBar(session.shot("new"), 2);
    const PcDisplay& disp = session.shot("disp");
    expectTextBar(disp, 6);
    EXPECT_EQ(textAt(disp, 1, 1, 12), " NEW DESIGN ") << "the listing stays above the bar" << screenDump(disp);
}

TEST(GraphicsBar, ItemsArrowsAndCursorUnderAPlot) {
    ScriptedSession session(NEW_MIRROR + "p<shot plot><Right><shot right>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& plot = session.shot("plot");
    ASSERT_TRUE(plot.inGraphicsMode());
    // In graphics mode the bar is on row 25 and marks its item with the arrow characters 1A and 1B
    // instead of colours. The arrows take the blank cells beside the label, so the labels keep the
    // columns of the text bar.
    EXPECT_EQ(plot.rowText(25),
              "    Load  New  Enter  Trace  Focus  Disp \x1APlot\x1B Airy  Call  Save  Help  Quit    ");
    EXPECT_EQ(plot.cursorRow(), 1);
    EXPECT_EQ(plot.cursorColumn(), 1);
    // The literal is split after 1A because a hex escape takes in all the hex digits that follow,
    // and the A of Airy would become part of the number.
    EXPECT_EQ(textAt(session.shot("right"), 25, 42, 53), " Plot \x1A" "Airy\x1B");
}

TEST(GraphicsBar, QuitAsksOnRow25AndADeclineComesBackToTheGraphicsBar) {
    ScriptedSession session(NEW_MIRROR + "P<shot plot>Q<shot prompt>n<shot back>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& prompt = session.shot("prompt");
    ASSERT_TRUE(prompt.inGraphicsMode());
    EXPECT_EQ(prompt.rowText(25), "    Confirm exit to DOS (Y/N)" + std::string(51, ' '));
    const PcDisplay& back = session.shot("back");
    EXPECT_TRUE(back.inGraphicsMode());
    EXPECT_EQ(textAt(back, 25, 72, 77), "\x1AQuit\x1B");
    // The plot is still there: the pixels of the centre spot are untouched.
    const PcDisplay& plot = session.shot("plot");
    for (int y = 0; y < 24 * 14; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(back.pixel(x, y), plot.pixel(x, y)) << x << "," << y;
}

TEST(GraphicsBar, ATextCommandLeavesGraphicsModeForTheTextBar) {
    ScriptedSession session(NEW_MIRROR + "PD<shot disp>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& disp = session.shot("disp");
    EXPECT_FALSE(disp.inGraphicsMode());
    expectTextBar(disp, 6);
}

TEST(DisplayProbe, TakesTheFirstModeTheAdapterAccepts) {
    struct Case {
        DisplayAdapter adapter;
        int16_t mode;
        DisplayProfile profile;
    };
    const Case cases[] = {
        {DisplayAdapter::EgaMono, 10, {320, 161, 45000, 35000, 120, 93}},
        {DisplayAdapter::Ega, 9, {320, 161, 45000, 35000, 120, 93}},
        {DisplayAdapter::Hercules, 3, {360, 161, 53000, 35000, 148, 93}},
        {DisplayAdapter::Cga, 2, {320, 92, 45000, 20000, 120, 53}},
    };
    // The mode is chosen during start-up, so each adapter needs a session of its own.
    for (const Case& c : cases) {
        ScriptedSession session("", c.adapter);
        ASSERT_EQ(session.run(), 0);
        const ProgramState& s = session.state();
        EXPECT_EQ(s.screenMode, c.mode);
        EXPECT_EQ(s.profile.plotCentreX, c.profile.plotCentreX);
        EXPECT_EQ(s.profile.plotCentreY, c.profile.plotCentreY);
        EXPECT_EQ(s.profile.plotScaleX, c.profile.plotScaleX);
        EXPECT_EQ(s.profile.plotScaleY, c.profile.plotScaleY);
        EXPECT_EQ(s.profile.plotShiftX, c.profile.plotShiftX);
        EXPECT_EQ(s.profile.plotShiftY, c.profile.plotShiftY);
        // The current scale must start out equal to the scale of the chosen profile, while the two
        // capture values below are the same for all four adapters.
        EXPECT_EQ(s.plot.currentScaleX, c.profile.plotScaleX);
        EXPECT_EQ(s.plotCapture[0], 634);
        EXPECT_EQ(s.plotCapture[1], 328);
        // Probing for a graphics mode must still leave the display in text mode for the help
        // screen.
        EXPECT_FALSE(s.display.inGraphicsMode());
    }
}

TEST(DisplayProbe, NoGraphicsModeEndsBeforeAnythingIsDrawn) {
    ScriptedSession session("<shot never>", DisplayAdapter::None);
    // The exit code is 1 and the shot is never reached; row 1, where the help screen would have
    // its top border, must still be blank.
    EXPECT_EQ(session.run(), 1);
    EXPECT_TRUE(session.backEnd().snapshots().empty());
    EXPECT_EQ(session.state().display.rowText(1), std::string(80, ' '));
}

TEST(ErrorPolicy, FileConditionsAreToleratedAndOtherNumbersAreFatal) {
    ScriptedSession session("");
    ASSERT_EQ(session.run(), 0);
    const ProgramState& s = session.state();
    for (PlatformError error : {PlatformError::FileNotFound, PlatformError::DriveNotReady,
                                PlatformError::PathAccessError, PlatformError::PathNotFound})
        EXPECT_NO_THROW(trapRuntimeError(s, error)) << errorNumber(error);
    // Error 5 is fatal once the probe is over; so is a number the policy does not know.
    for (int number : {5, 61}) {
        // The exception is caught by hand because its report text is checked as well as the throw.
        // If the call returns, the failure line after it runs.
        try {
            trapRuntimeError(s, static_cast<PlatformError>(number));
            ADD_FAILURE() << number << " was tolerated";
        } catch (const FatalRuntimeError& fatal) {
            EXPECT_EQ(fatalErrorReport(fatal),
                      "fatal run-time error " + std::to_string(number) + "; the design in memory was not saved");
        }
    }
}

}  // namespace
