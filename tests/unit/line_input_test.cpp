// The validated numeric line input and the conversion of its text.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/line_input.h"
#include "tests/support/scripted_session.h"

namespace {

// Runs readEntryLine once over a typed script on a cleared text screen.
struct EntryRun {
    // The members are copies, because the session they come from ends with readOnce.
    std::string result;
    int beeps;
    PcDisplay screen;
};

EntryRun readOnce(const std::string& script, int row = 1) {
    ScriptedSession session(script);
    ProgramState& s = session.state();
    s.display.locate(row, 1);
    // Only "Q " is printed here. The "? " that the tests find after it on the screen comes from
    // the line input.
    s.display.print("Q ");
    std::string result = readEntryLine(s);
    return {result, session.backEnd().beeps(), s.display};
}

TEST(ReadEntryLine, AcceptedLinesAndTheirValues) {
    struct Case {
        const char* typed;
        const char* field;
        double value;
    };
    // The field is the text kept and the value is what leadingNumber makes of it. A comma ends the
    // field ("1,5" keeps "1"), while a second minus or point stays in the text and only stops the
    // conversion, so "1-2" is worth 1.
    const Case cases[] = {
        {"12.5", "12.5", 12.5}, {"-0.25", "-0.25", -0.25}, {"007", "007", 7}, {".", ".", 0},
        {" 7", "7", 7},         {"1,5", "1", 1},           {"1-2", "1-2", 1}, {"--", "--", 0},
        {"-", "-", 0},          {"1.2.3", "1.2.3", 1.2},   {"5.", "5.", 5},
    };
    for (const Case& c : cases) {
        const EntryRun run = readOnce(std::string(c.typed) + "<Enter>");
        EXPECT_EQ(run.result, c.field) << c.typed;
        EXPECT_EQ(leadingNumber(run.result), c.value) << c.typed;
        EXPECT_EQ(run.beeps, 0) << c.typed;
    }
}

TEST(ReadEntryLine, RefusedLinesComplainAndAskAgainOnTheNextRow) {
    // A blank is accepted in front of a number but not inside or after it, and neither an exponent
    // nor a plus sign is accepted. The question stands on row 5, the complaint on row 6 and the
    // new question on row 7. The 2 typed there ends the call.
    for (const char* typed : {"1e3", "+5", "1/2", "3 4", "x", "7 ", "1<Right>"}) {
        const EntryRun run = readOnce(std::string(typed) + "<Enter>2<Enter>", 5);
        EXPECT_EQ(run.result, "2") << typed;
        EXPECT_EQ(run.beeps, 1) << typed;
        EXPECT_EQ(textAt(run.screen, 6, 1, 15), "invalid entry !") << typed << screenDump(run.screen);
        EXPECT_EQ(textAt(run.screen, 7, 1, 4), "? 2 ") << typed << screenDump(run.screen);
    }
}

TEST(ReadEntryLine, ReturnAloneGivesTheEmptyTextAtOnce) {
    const EntryRun run = readOnce("<Enter>", 3);
    EXPECT_EQ(run.result, "");
    EXPECT_EQ(run.beeps, 0);
    EXPECT_EQ(textAt(run.screen, 3, 1, 5), "Q ?  ");
    // Return moves the cursor to the start of the next row even though nothing was typed.
    EXPECT_EQ(run.screen.cursorRow(), 4);
    EXPECT_EQ(run.screen.cursorColumn(), 1);
}

TEST(LineEditor, BackspaceLeftAndEscapeEditTheLineAndTheScreen) {
    // Left rubs out just as Backspace does: 123 becomes 12, then 124, then 12 again, then 125.
    const EntryRun run = readOnce("123<Backspace>4<Left>5<Enter>", 2);
    EXPECT_EQ(run.result, "125");
    EXPECT_EQ(textAt(run.screen, 2, 1, 8), "Q ? 125 ");
    const EntryRun cleared = readOnce("999<Esc>42<Enter>", 2);
    // Escape drops the whole line, and the third 9 is blanked on the screen as well.
    EXPECT_EQ(cleared.result, "42");
    EXPECT_EQ(textAt(cleared.screen, 2, 1, 8), "Q ? 42  ");
}

TEST(LineEditor, KeepsAtMost255Characters) {
    const EntryRun run = readOnce(std::string(300, '1') + "<Enter>", 1);
    EXPECT_EQ(run.result.size(), 255u);
}

TEST(LineEditor, ALineEndOnRow24ScrollsAndRubOutFollowsTheScroll) {
    // 76 characters fill row 24 after "Q ? "; the 77th wraps and scrolls.
    const EntryRun run = readOnce(std::string(76, '1') + "2<Backspace>3<Enter>", 24);
    // The wrap moves the question from row 24 to 23 and Return moves it to 22. The 3 that replaced
    // the rubbed-out 2 therefore ends on row 23.
    EXPECT_EQ(run.result, std::string(76, '1') + "3");
    EXPECT_EQ(run.screen.cursorRow(), 24);
    EXPECT_EQ(textAt(run.screen, 22, 1, 4), "Q ? ") << screenDump(run.screen);
    EXPECT_EQ(textAt(run.screen, 22, 80, 80), "1");
    EXPECT_EQ(textAt(run.screen, 23, 1, 3), "3  ") << screenDump(run.screen);
}

TEST(LeadingNumber, SignsDigitsAndHugeRuns) {
    // The conversion is more lenient than the entry line: it takes a plus sign and leading white
    // space, and stops at the first character that does not fit.
    EXPECT_EQ(leadingNumber("  +3.5x"), 3.5);
    EXPECT_EQ(leadingNumber("\t-.5"), -0.5);
    EXPECT_EQ(leadingNumber(""), 0.0);
    EXPECT_EQ(leadingNumber("abc"), 0.0);
    EXPECT_EQ(leadingNumber("0.1"), 0.1) << "correctly rounded";
    // A run of 400 nines exceeds the range of a double and gives infinity rather than an error.
    EXPECT_TRUE(std::isinf(leadingNumber(std::string(400, '9'))));
}

TEST(StatusRows, BlankingRows23And25LeavesTheCursorAtColumn1) {
    ScriptedSession session("");
    ProgramState& s = session.state();
    s.display.locate(23, 5);
    s.display.print("menu");
    s.display.locate(25, 5);
    s.display.print("bar");
    clearTextBarRow(s);
    EXPECT_EQ(s.display.rowText(23), std::string(80, ' '));
    EXPECT_EQ(s.display.cursorRow(), 23);
    EXPECT_EQ(s.display.cursorColumn(), 1);
    clearGraphicsBarRow(s);
    EXPECT_EQ(s.display.rowText(25), std::string(80, ' '));
    EXPECT_EQ(s.display.cursorRow(), 25);
    EXPECT_EQ(s.display.cursorColumn(), 1);
    // Blanking all 80 columns of row 25 must not push the screen up.
    EXPECT_EQ(s.display.scrollCount(), 0);
}

}  // namespace
