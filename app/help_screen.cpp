/*
 * Draws the full-screen command summary in text mode: a framed title, two columns of commands and
 * a framed hint. Framed rows are printed one after another without moving the cursor, so each must
 * fill exactly 80 columns for the next to start at the left edge. The function waits for no key
 * and returns MenuReturn::Text once the screen is drawn.
 */
#include <string>

#include "app/shell.h"

namespace {

constexpr int GREY = 7;
constexpr int WHITE = 15;
constexpr int BLACK = 0;

// The notice on row 2: exactly 78 characters.
std::string noticeLine() {
    std::string text = "QUANDOMETRIX " QUANDOMETRIX_VERSION " - design and analysis of reflecting telescopes";
    // Centres the text; an odd leftover goes to the right, so 65 characters get 6 spaces before
    // and 7 after. The subtraction is unsigned, so the text must not exceed 78 characters.
    const size_t left = (78 - text.size()) / 2;
    text = std::string(left, ' ') + text;
    text.resize(78, ' ');
    return text;
}

// Two end characters and 78 between them make 80 columns.
void frameRow(PcDisplay& d, uint8_t left, uint8_t right) {
    d.printChar(left);
    d.print(std::string(78, static_cast<char>(205)));
    d.printChar(right);
}

// One line of the summary: pieces alternating grey and white, starting grey or white.
void summaryPiece(PcDisplay& d, int colour, const char* text) {
    d.setColours(colour, BLACK);
    d.print(text);
}

}  // namespace

// Steps 4 and 5 of start-up: a cleared text screen with the help summary.
MenuReturn runHelpCommand(ProgramState& state) {
    PcDisplay& d = state.display;
    d.setMode(PcDisplay::TEXT_MODE);
    d.setColours(GREY, BLACK);
    d.clearScreen();

    // The top edge has the name set into it in reversed colours: 1 + 32 + 14 + 32 + 1 columns make
    // 80, so a longer name needs shorter runs beside it.
    d.printChar(213);
    d.print(std::string(32, static_cast<char>(205)));
    d.setColours(BLACK, GREY);
    d.print(" QUANDOMETRIX ");
    d.setColours(GREY, BLACK);
    d.print(std::string(32, static_cast<char>(205)));
    d.printChar(184);
    d.printChar(179);
    d.print(noticeLine());
    d.printChar(179);
    frameRow(d, 212, 190);

    d.locate(5, 33);
    d.setColours(WHITE, BLACK);
    d.print("COMMAND SUMMARY:");

    struct Piece {
        int colour;
        const char* text;
    };
    struct SummaryLine {
        int row;
        int column;
        // Unused places are zeroed, so their text is null and the drawing loop skips them: "Load
        // design file from disk" fills two of the four.
        Piece pieces[4];
    };
    // The left column starts at 1 with six spaces inside its text, and the right one at 47, so a
    // left entry must end before column 47. The white letter marks the command's key.
    static constexpr SummaryLine lines[] = {
        {7, 1, {{WHITE, "      L"}, {GREY, "oad design file from disk"}}},
        {9, 1, {{WHITE, "      N"}, {GREY, "ew design start"}}},
        {11, 1, {{WHITE, "      E"}, {GREY, "xamine / "}, {WHITE, "E"}, {GREY, "nter changes"}}},
        {13, 1, {{WHITE, "      T"}, {GREY, "race / "}, {WHITE, "T"}, {GREY, "abulate residuals"}}},
        {15, 1, {{GREY, "      Position "}, {WHITE, "F"}, {GREY, "ocal plane"}}},
        {17, 1, {{WHITE, "      D"}, {GREY, "isplay design"}}},
        {7, 47, {{WHITE, "P"}, {GREY, "lot spot diagram"}}},
        {9, 47, {{GREY, "Plot "}, {WHITE, "A"}, {GREY, "iry disk"}}},
        {11, 47, {{WHITE, "C"}, {GREY, "all back last plot"}}},
        {13, 47, {{WHITE, "S"}, {GREY, "ave current design to disk"}}},
        {15, 47, {{WHITE, "H"}, {GREY, "elp - display this list"}}},
        {17, 47, {{WHITE, "Q"}, {GREY, "uit"}}},
    };
    for (const SummaryLine& line : lines) {
        d.locate(line.row, line.column);
        for (const Piece& piece : line.pieces)
            if (piece.text) summaryPiece(d, piece.colour, piece.text);
    }

    d.setColours(GREY, BLACK);
    // The cursor was left after the last summary line, so the lower frame needs a fresh position.
    // Its middle text is padded to 78 characters like the notice.
    d.locate(19, 1);
    frameRow(d, 213, 184);
    d.printChar(179);
    d.print("         Use arrow keys to highlight desired option then press return.        ");
    d.printChar(179);
    frameRow(d, 212, 190);
    d.setColours(GREY, BLACK);
    return MenuReturn::Text;
}
