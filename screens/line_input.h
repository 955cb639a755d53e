#pragma once
#include <string>
#include <string_view>

#include "platform/line_editor.h"

struct ProgramState;

// Reads a numeric answer: writes "? ", reads a line and refuses it with
// "invalid entry !" and a beep until it is empty or made of "-", "." and digits.
std::string readEntryLine(ProgramState& state);
// Reads a text answer (file names, the path): the same editing and first
// field, without the character check. The caller writes any "? " itself.
std::string readTextAnswer(ProgramState& state, AfterReturn afterReturn = AfterReturn::NextRow);
// The first field of a typed line: after leading blanks, a quoted text or
// the text up to the first comma.
std::string firstField(std::string_view line);
// The value of the number the text begins with, 0 when it begins with none.
double leadingNumber(std::string_view text);
// The rows of the two menu bars: the text bar (and one-line questions) and
// the graphics bar under a plot (and its hints).
constexpr int TEXT_BAR_ROW = 23;
constexpr int GRAPHICS_BAR_ROW = 25;

// Writes 80 blanks over a row in the current colours; the cursor ends at its column 1.
void clearRow(ProgramState& state, int row);
void clearTextBarRow(ProgramState& state);
void clearGraphicsBarRow(ProgramState& state);
// A one-line message of the program's own on row 24, under the text bar. It
// stays until clearNotice blanks it as the next command starts, so it never
// mixes with that command's prompts and answers.
void showNotice(ProgramState& state, const char* message);
void clearNotice(ProgramState& state);
