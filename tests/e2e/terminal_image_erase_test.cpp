// Leaving a plot in a terminal that shows images: the program takes the
// image off the screen with its protocol's own erase before the text screen
// that follows is drawn, and sends none of the other protocol's.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/sphere_plot_keys.h"

namespace {

const std::string KITTY_ERASE = "\x1b_Ga=d,d=A,q=2\x1b\\";
const std::string SIXEL_ERASE = "\x1b[2J";

struct ImageTerminal {
    const char* name;
    std::string answers;  // the replies to the start-up queries
    const std::string& erase;
    const std::string& otherErase;
};

TEST(TerminalImageErase, LeavingAPlotErasesItsImageWithTheProtocolsOwnBytes) {
    const ImageTerminal terminals[] = {
        {"sixel", "\x1b[?62;4;22c", SIXEL_ERASE, KITTY_ERASE},
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", KITTY_ERASE, SIXEL_ERASE},
    };
    for (const ImageTerminal& t : terminals) {
        SCOPED_TRACE(t.name);
        PtyTerminal terminal({"--graphics=auto"}, t.answers);
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.readUntil("COMMAND SUMMARY"));
        plotNewDesign(terminal);
        const size_t plotted = terminal.output().size();
        // Disp leaves the plot for the design listing, a text screen.
        terminal.type("D");
        ASSERT_TRUE(terminal.readUntil("Field semi-angle", plotted));
        terminal.readUntilQuiet();
        const std::string left = terminal.output().substr(plotted);
        const size_t erased = left.find(t.erase);
        ASSERT_NE(erased, std::string::npos) << "the image was not erased";
        EXPECT_LT(erased, left.find("Field semi-angle")) << "erased after the listing was drawn";
        EXPECT_EQ(left.find(t.otherErase), std::string::npos) << "the other protocol's erase";
        terminal.type("qy");
        EXPECT_EQ(terminal.waitForExit(), 0);
    }
}

}  // namespace
