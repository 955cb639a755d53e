// Whole-program sessions through the design data: New and its entry
// screens, Disp, Save, Load and the path prompt, driven by key scripts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scripted_session.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/shell_command.h"

namespace {

// Radius 48 sphere, flat focal plane 24 behind it, aperture 6, no field.
const std::string NEW_TWO_SURFACES = "N2<Enter>48<Enter><Enter><Enter><Enter><Enter><Enter>24<Enter><Enter>6<Enter>";
// The exact bytes Save writes for the keys in NEW_TWO_SURFACES, spaces and CRLF line ends
// included. The aperture is stored as half of what was typed: 6 becomes the 3 that opens the last
// line. The second test feeds the same text to Load.
const std::string TWO_SURFACE_FILE =
    " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 , 0 , 1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 3 , 0 , 0 , 1 \r\n";

class DesignFilesSession : public testing::Test {
protected:
    // Members are initialised in the order they are declared, so the directory has to stand before
    // dir_, which takes its path from it.
    TemporaryDirectory directory_{"session"};
    const std::string dir_ = directory_.prefix();
};

TEST_F(DesignFilesSession, NewDispSaveLoad) {
    // Each <shot name> keeps the screen as it is at that point in the keys. "asked" therefore
    // falls between S and the typed name, while the prompt is still waiting.
    ScriptedSession session("<F10>" + dir_ + "<Enter>" + NEW_TWO_SURFACES + "D<shot disp>S<shot asked>scope<Enter><shot saved>" +
                            "L<shot files>scope<Enter><shot loaded>");
    ASSERT_EQ(session.run(), 0);
    EXPECT_EQ(fileContents(dir_ + "scope.qd"), TWO_SURFACE_FILE);

    const PcDisplay& disp = session.shot("disp");
    const PcDisplay& loaded = session.shot("loaded");
    // rowText counts rows from 1, but substr counts characters from 0. The 12 characters are the
    // 10 of the name with a blank on each side.
    EXPECT_EQ(disp.rowText(1).substr(0, 12), " NEW DESIGN ") << screenDump(disp);
    EXPECT_EQ(loaded.rowText(1).substr(0, 7), " scope ") << screenDump(loaded);
    // Apart from the name, the loaded design lists as the entered one did.
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(loaded.rowText(row), disp.rowText(row)) << "row " << row << screenDump(loaded);
    EXPECT_EQ(disp.rowText(4).substr(0, 60),
              "        1      48            0             0             24 ") << screenDump(disp);
    EXPECT_EQ(disp.rowText(7).substr(0, 48), "Aperture 6 inches     Field semi-angle 0 degrees") << screenDump(disp);

    const PcDisplay& asked = session.shot("asked");
    EXPECT_EQ(asked.rowText(23).substr(0, 52), "    What will be the file name (8 characters max.)? ") << screenDump(asked);
    // After Save the text bar is back with Load highlighted, the listing still above it.
    const PcDisplay& saved = session.shot("saved");
    EXPECT_EQ(saved.rowText(4), disp.rowText(4)) << screenDump(saved);
    // The letter shows which command stands here and the background shows the highlight, so both
    // are needed to tell that Load is the chosen one.
    EXPECT_EQ(saved.cell(23, 5).ch, 'L');
    EXPECT_EQ(saved.cell(23, 5).bg, 7) << screenDump(saved);

    const PcDisplay& files = session.shot("files");
    EXPECT_EQ(files.rowText(1).substr(22, 35), "          AVAILABLE FILES          ") << screenDump(files);
    // A listed name has lost its .qd and is padded to 18 characters, here 5 letters and 13 blanks.
    EXPECT_EQ(files.rowText(3).substr(0, 18), "scope             ") << screenDump(files);
    EXPECT_EQ(session.state().design.designName, "scope");
    EXPECT_EQ(session.backEnd().beeps(), 0);
}

TEST_F(DesignFilesSession, MissingDirectoryThenLoadFromTheNewPath) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the session looks for it. Binary mode keeps the CRLF pairs as they are.
    std::ofstream(dir_ + "mirror.qd", std::ios::binary) << TWO_SURFACE_FILE;
    // The first path names a directory that does not exist, so L brings up the path prompt instead
    // of the file list. The next keys answer that prompt, and only the second L reaches a file.
    ScriptedSession session("<F10>" + dir_ + "nowhere/<Enter>L<shot notfound>" + dir_ + "<Enter><shot back>Lmirror<Enter><shot loaded>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& notFound = session.shot("notfound");
    EXPECT_EQ(notFound.rowText(21).substr(36, 14), "Path not found") << screenDump(notFound);
    EXPECT_EQ(notFound.rowText(25).substr(0, 30), "       Present file path is > ") << screenDump(notFound);
    const PcDisplay& back = session.shot("back");
    EXPECT_EQ(back.rowText(21).substr(36, 14), "Path not found") << screenDump(back);
    // Once the new path is accepted the prompt's row is blank across all 80 columns, while the
    // message on row 21 is still there.
    EXPECT_EQ(back.rowText(25), std::string(80, ' ')) << screenDump(back);
    const PcDisplay& loaded = session.shot("loaded");
    EXPECT_EQ(loaded.rowText(1).substr(0, 8), " mirror ") << screenDump(loaded);
    EXPECT_EQ(session.backEnd().beeps(), 1);
}

// Every cell, its colours and the cursor; on a difference, both screens.
void expectSameScreen(const PcDisplay& actual, const PcDisplay& expected) {
    // The result is gathered in one flag, so a difference gives a single failure with both screens
    // and not one failure for each cell.
    bool same = actual.cursorRow() == expected.cursorRow() && actual.cursorColumn() == expected.cursorColumn();
    for (int row = 1; row <= PcDisplay::ROWS; ++row)
        for (int column = 1; column <= PcDisplay::COLUMNS; ++column)
            same = same && actual.cell(row, column) == expected.cell(row, column);
    EXPECT_TRUE(same) << "actual:" << screenDump(actual) << "expected:" << screenDump(expected);
}

// A failed file command's message stays under the text bar until the next
// command, which then shows exactly the screen it shows without the failure.
TEST_F(DesignFilesSession, AFileMessageGoesWhenTheNextCommandStarts) {
    // A directory with a design's extension can be named at the Load prompt but cannot be read as
    // a file, which brings about the failure without relying on permissions.
    std::filesystem::create_directory(dir_ + "folder.qd");
    const std::string path = "<F10>" + dir_ + "<Enter>";
    ScriptedSession failedLoad(path + "Lfolder<Enter><shot failed>Nx<Enter><shot refused>");
    // The comparison session opens Load as well but answers with an empty name, so both sessions
    // have been through the file list before Nx.
    ScriptedSession plainLoad(path + "L<Enter>Nx<Enter><shot refused>");
    ASSERT_EQ(failedLoad.run(), 0);
    ASSERT_EQ(plainLoad.run(), 0);
    EXPECT_EQ(failedLoad.shot("failed").rowText(24).substr(0, 30), "    The file could not be read");
    // The 15 characters of the message and 65 blanks make up the full 80 columns, so a remnant of
    // older text on this row would fail the comparison.
    EXPECT_EQ(failedLoad.shot("refused").rowText(23), "invalid entry !" + std::string(65, ' '));
    expectSameScreen(failedLoad.shot("refused"), plainLoad.shot("refused"));

    // New and D work without the directory, so the missing path first matters when Save tries to
    // write there.
    const std::string design = "<F10>" + dir_ + "missing/<Enter>" + NEW_TWO_SURFACES + "D";
    ScriptedSession failedSave(design + "Sscope<Enter><shot failed>N<shot count>");
    ScriptedSession noSave(design + "N<shot count>");
    ASSERT_EQ(failedSave.run(), 0);
    ASSERT_EQ(noSave.run(), 0);
    EXPECT_EQ(failedSave.shot("failed").rowText(24).substr(0, 28), "    The design was not saved");
    expectSameScreen(failedSave.shot("count"), noSave.shot("count"));
}

}  // namespace
