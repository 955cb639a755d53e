// Any bytes a terminal sends while the start-up queries wait for their
// replies, split into two reads at a point the input chooses. The replies
// found, and the bytes kept for the key decoder, are the same as from one
// read; nothing is kept that was not sent; and the cell size taken from any
// replies, for any terminal size, is believable: zero, or at least one pixel
// a cell and at most MAX_TERMINAL_PIXELS on a side.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/graphics_detection.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "terminal replies fuzzer: %s\n", what);
    std::abort();
}

bool sameReplies(const TerminalReplies& a, const TerminalReplies& b) {
    return a.deviceAttributes == b.deviceAttributes && a.sixel == b.sixel && a.kitty == b.kitty &&
           a.sixelGeometryWidth == b.sixelGeometryWidth && a.sixelGeometryHeight == b.sixelGeometryHeight &&
           a.windowPixelWidth == b.windowPixelWidth && a.windowPixelHeight == b.windowPixelHeight && a.keysKept == b.keysKept;
}

void checkCellSize(const TerminalReplies& replies, const TerminalSize& size) {
    const PixelSize cell = cellPixelSize(replies, size);
    if ((cell.width == 0) != (cell.height == 0)) fail("a cell size with one side zero");
    if (cell.width == 0) return;
    if (cell.width < 1 || cell.height < 1) fail("a negative cell size");
    if (static_cast<long>(cell.width) * size.columns > MAX_TERMINAL_PIXELS ||
        static_cast<long>(cell.height) * size.rows > MAX_TERMINAL_PIXELS)
        fail("a cell size beyond belief");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // The first bytes choose the split and the terminal's size; the rest is what it sends.
    const size_t split = data[0];
    TerminalSize terminal;
    terminal.columns = 1 + (data[1] | (data[2] << 8)) % MAX_TERMINAL_CELLS;
    terminal.rows = 1 + data[3] % 200;
    terminal.pixelWidth = data[4] * 97;
    terminal.pixelHeight = data[4] * 61;
    const std::string sent(reinterpret_cast<const char*>(data + 5), size - 5);

    std::string whole = sent;
    TerminalReplies once;
    extractReplies(whole, once);

    const size_t at = split < sent.size() ? split : sent.size();
    std::string pieces = sent.substr(0, at);
    TerminalReplies twice;
    extractReplies(pieces, twice);
    pieces += sent.substr(at);
    extractReplies(pieces, twice);

    if (!sameReplies(once, twice)) fail("two reads find other replies than one");
    if (whole != pieces) fail("two reads keep other bytes than one");
    if (whole.size() > sent.size()) fail("more bytes kept than sent");
    checkCellSize(once, terminal);
    return 0;
}
