// Any key stream through the validated line input. Every accepted answer is
// empty or made only of "-", "." and digits, at most 255 characters, and its
// leading number is the correctly rounded value of the number it begins with.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "platform/scripted/scripted_backend.h"
#include "screens/line_input.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "line input fuzzer: %s\n", what.c_str());
    std::abort();
}

// A NUL byte and the byte after it are an extended key; any other byte is a character.
std::vector<ScriptEvent> keyEvents(const uint8_t* data, size_t size) {
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < size; ++i) {
        ScriptEvent event{ScriptEvent::Kind::Key, Key::character(data[i]), {}, 0};
        if (data[i] == 0) event.key = Key::extended(i + 1 < size ? data[++i] : 0);
        events.push_back(event);
    }
    return events;
}

// The value of a text of "-", "." and digits by the rules of the line input:
// an optional sign, then digits with at most one point, 0 without a digit.
double referenceLeadingNumber(const std::string& text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const size_t start = i;
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digit = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digit) return 0.0;
    double value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    if (result.ptr != text.data() + i) fail("the reference could not read " + text);
    return negative ? -value : value;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void checkAnswer(const ProgramState& state, const std::string& answer) {
    if (answer.size() > 255) fail("an answer longer than 255 characters");
    for (char c : answer)
        if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) fail("an answer holds a refused character: " + answer);
    const double value = leadingNumber(answer);
    if (!sameBits(value, referenceLeadingNumber(answer))) fail("leadingNumber of " + answer);
    if (state.display.cursorColumn() != 1) fail("the cursor is not at column 1 after an answer");
    if (state.display.cursorRow() < 1 || state.display.cursorRow() > PcDisplay::SCROLL_BOTTOM)
        fail("the cursor left the scrolling rows");
    if (state.display.rowText(25) != std::string(80, ' ')) fail("the line input wrote on row 25");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProgramState state(DisplayAdapter::Ega);
    ScriptedBackend backEnd(state.display, keyEvents(data, size));
    state.platform = &backEnd;
    // The questions of the commands stand on row 23, after some text.
    state.display.locate(23, 1);
    state.display.print("    Which value");
    try {
        for (;;) checkAnswer(state, readEntryLine(state));
    } catch (const SessionEnded&) {
        // The keys ran out in the middle of a line.
    }
    return 0;
}
