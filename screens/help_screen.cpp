/*
 * Draws the help screen from top to bottom: a framed title with the program's notice, the command
 * summary in two columns, and a framed hint on the arrow keys. The framed rows are printed one
 * after another without a line end, so each must fill the 80 columns exactly for the next to start
 * at column 1. The summary is placed by locate from a table, and its order there does not matter.
 */
#include <string>

#include "platform/cp437.h"
#include "platform/program_version.h"
#include "platform/text_colours.h"
#include "screens/commands.h"

namespace {

// The notice on row 2: exactly 78 characters.
std::string noticeLine() {
    // The literals join with the version at compile time, so a longer version lengthens the text.
    // It must stay within 78 characters, because the subtraction below is unsigned.
    std::string text = "QUANDOMETRIX " QUANDOMETRIX_VERSION " - design and analysis of reflecting telescopes";
    // The odd space goes to the right: a text of 61 characters gets 8 spaces before it and 9
    // after.
    const size_t left = (78 - text.size()) / 2;
    text = std::string(left, ' ') + text;
    text.resize(78, ' ');
    return text;
}

// One corner, 78 line characters and the other corner make the 80 columns.
void frameRow(PcDisplay& d, uint8_t left, uint8_t right) {
    d.printChar(left);
    d.print(std::string(78, static_cast<char>(cp437::DOUBLE_HORIZONTAL)));
    d.printChar(right);
}

// One line of the summary: pieces alternating grey and white, starting grey or white.
void summaryPiece(PcDisplay& d, int colour, const char* text) {
    // The parameter does not hide the namespace of the same name, since lookup before :: passes
    // over variables.
    d.setColours(colour, colour::BLACK);
    d.print(text);
}

}  // namespace

// Steps 4 and 5 of start-up: a cleared text screen with the help summary.
MenuReturn runHelpCommand(ProgramState& state) {
    PcDisplay& d = state.display;
    d.setMode(PcDisplay::TEXT_MODE);
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    d.clearScreen();

    // The title row is 1 + 32 + 14 + 32 + 1 = 80 characters; changing the title means changing the
    // two runs of 32.
    d.printChar(cp437::DOUBLE_TOP_LEFT);
    d.print(std::string(32, static_cast<char>(cp437::DOUBLE_HORIZONTAL)));
    d.setColours(colour::BLACK, colour::LIGHT_GREY);
    d.print(" QUANDOMETRIX ");
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    d.print(std::string(32, static_cast<char>(cp437::DOUBLE_HORIZONTAL)));
    d.printChar(cp437::DOUBLE_TOP_RIGHT);
    d.printChar(cp437::VERTICAL);
    d.print(noticeLine());
    d.printChar(cp437::VERTICAL);
    frameRow(d, cp437::DOUBLE_BOTTOM_LEFT, cp437::DOUBLE_BOTTOM_RIGHT);

    d.locate(5, 33);
    d.setColours(colour::WHITE, colour::BLACK);
    d.print("COMMAND SUMMARY:");

    struct Piece {
        int colour;
        const char* text;
    };
    // A line has up to four pieces. Those not given are zero-initialised, so their text is null
    // and the loop below skips them.
    struct SummaryLine {
        int row;
        int column;
        Piece pieces[4];
    };
    // The letters in white stand out as the initials of the commands. Left entries start at column
    // 1 with their own indent, right ones at column 47, on every second row from 7 to 17.
    static constexpr SummaryLine lines[] = {
        {7, 1, {{colour::WHITE, "      L"}, {colour::LIGHT_GREY, "oad design file from disk"}}},
        {9, 1, {{colour::WHITE, "      N"}, {colour::LIGHT_GREY, "ew design start"}}},
        {11, 1, {{colour::WHITE, "      E"}, {colour::LIGHT_GREY, "xamine / "}, {colour::WHITE, "E"}, {colour::LIGHT_GREY, "nter changes"}}},
        {13, 1, {{colour::WHITE, "      T"}, {colour::LIGHT_GREY, "race / "}, {colour::WHITE, "T"}, {colour::LIGHT_GREY, "abulate residuals"}}},
        {15, 1, {{colour::LIGHT_GREY, "      Position "}, {colour::WHITE, "F"}, {colour::LIGHT_GREY, "ocal plane"}}},
        {17, 1, {{colour::WHITE, "      D"}, {colour::LIGHT_GREY, "isplay design"}}},
        {7, 47, {{colour::WHITE, "P"}, {colour::LIGHT_GREY, "lot spot diagram"}}},
        {9, 47, {{colour::LIGHT_GREY, "Plot "}, {colour::WHITE, "A"}, {colour::LIGHT_GREY, "iry disk"}}},
        {11, 47, {{colour::WHITE, "C"}, {colour::LIGHT_GREY, "all back last plot"}}},
        {13, 47, {{colour::WHITE, "S"}, {colour::LIGHT_GREY, "ave current design to disk"}}},
        {15, 47, {{colour::WHITE, "H"}, {colour::LIGHT_GREY, "elp - display this list"}}},
        {17, 47, {{colour::WHITE, "Q"}, {colour::LIGHT_GREY, "uit"}}},
    };
    for (const SummaryLine& line : lines) {
        d.locate(line.row, line.column);
        for (const Piece& piece : line.pieces)
            if (piece.text) summaryPiece(d, piece.colour, piece.text);
    }

    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    d.locate(19, 1);
    frameRow(d, cp437::DOUBLE_TOP_LEFT, cp437::DOUBLE_TOP_RIGHT);
    d.printChar(cp437::VERTICAL);
    // The text is padded to 78 characters so that the closing edge falls in column 80.
    d.print("         Use arrow keys to highlight desired option then press return.        ");
    d.printChar(cp437::VERTICAL);
    frameRow(d, cp437::DOUBLE_BOTTOM_LEFT, cp437::DOUBLE_BOTTOM_RIGHT);
    d.setColours(colour::LIGHT_GREY, colour::BLACK);
    return MenuReturn::Text;
}
