#pragma once
#include <string>
#include <string_view>

#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_device.h"

// What a terminal answered to the start-up queries.
struct TerminalReplies {
    bool deviceAttributes = false;  // the DA1 reply arrived
    bool sixel = false;             // DA1 listed attribute 4
    bool kitty = false;             // the kitty graphics query was answered OK before DA1
    int sixelGeometryWidth = 0;     // the sixel geometry query (XTSMGRAPHICS)
    int sixelGeometryHeight = 0;
    int windowPixelWidth = 0;  // CSI 14 t: the text area in pixels
    int windowPixelHeight = 0;
    size_t keysKept = 0;  // leading bytes that extractReplies has left for the keys
};

// The queries sent at start-up: the kitty graphics query, the sixel geometry,
// the text area in pixels, and DA1 last, which every terminal answers, so its
// reply ends the wait.
std::string detectionQueries();

// Takes the replies to the queries out of bytes read from the terminal and
// leaves the rest (keys typed meanwhile, or an incomplete reply) in place.
// Called again with more bytes appended, it goes on where it stopped, so
// that one read or many find the same replies.
void extractReplies(std::string& bytes, TerminalReplies& replies);

// Inside tmux or screen, or on the Linux console: no image protocol gets
// through, and the queries are not sent.
bool textOnlyTerminal(std::string_view term, bool insideTmux, bool insideScreen);

// The protocol to use: the requested one, or for Auto what the replies show.
GraphicsProtocol chooseProtocol(GraphicsProtocol requested, bool textOnly, const TerminalReplies& replies);

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The largest side in pixels believed of a terminal's text area.
constexpr int MAX_TERMINAL_PIXELS = 16384;

// The size in pixels of one character cell, from the most trusted source:
// the sixel geometry, the terminal's window-size record, CSI 14 t. A source
// that claims more than MAX_TERMINAL_PIXELS on a side, or less than a pixel
// a cell, is passed over. Zero when none of them says.
PixelSize cellPixelSize(const TerminalReplies& replies, const TerminalSize& size);
