/*
 * Finds a terminal's replies among its input and derives the image protocol and the cell size from
 * them. After the text of detectionQueries is sent, extractReplies runs on the input buffer as it
 * grows, with the same TerminalReplies each time, since that holds both the findings and the scan
 * position. chooseProtocol and cellPixelSize then only read the findings.
 */
#include "platform/terminal/graphics_detection.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/terminal/escape_parameters.h"

namespace {

// Replies carry sizes in pixels.
std::vector<int> numbers(std::string_view text) { return escapeParameters(text, 1000000); }

}  // namespace

std::string detectionQueries() {
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
           "\x1b[?2;1;0S"                              // sixel geometry
           "\x1b[14t"                                  // text area in pixels
           "\x1b[c";                                   // DA1
}

// `kept` collects the bytes that stay and `i` is the next unread one. Each break leaves `i` at the
// Escape of an unfinished sequence, so that the next call reads it again from its start.
void extractReplies(std::string& bytes, TerminalReplies& replies) {
    // Bytes taken for keys by an earlier call are not scanned again: with
    // what came since they could look like the start of a reply.
    const size_t scanned = std::min(replies.keysKept, bytes.size());
    std::string kept = bytes.substr(0, scanned);
    size_t i = scanned;
    while (i < bytes.size()) {
        if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
            if (bytes[i] == '\x1b') break;  // maybe the start of a reply still on its way
            kept += bytes[i++];
            continue;
        }
        if (bytes[i + 1] == '_') {
            const size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string::npos) break;
            const std::string_view body = std::string_view(bytes).substr(i + 2, end - i - 2);
            // The string is taken out whatever it says; a refusal just leaves kitty false.
            if (!body.empty() && body[0] == 'G' && body.find(";OK") != std::string_view::npos && !replies.deviceAttributes)
                replies.kitty = true;
            i = end + 2;
            continue;
        }
        if (bytes[i + 1] != '[') {
            // Only the Escape is kept here and the next byte is looked at afresh, so in ESC ESC [
            // the second Escape can still start a reply.
            kept += bytes[i++];
            continue;
        }
        size_t j = i + 2;
        const bool privateForm = j < bytes.size() && bytes[j] == '?';
        if (privateForm) ++j;
        const size_t paramStart = j;
        while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3f) ++j;
        if (j >= bytes.size()) break;
        const char final = bytes[j];
        const std::vector<int> p = numbers(std::string_view(bytes).substr(paramStart, j - paramStart));
        bool reply = true;
        if (privateForm && final == 'c') {
            replies.deviceAttributes = true;
            // The first parameter is the terminal's class, not a feature, so it is skipped: ESC [
            // ? 62 ; 4 c sets sixel through its second.
            for (size_t k = 1; k < p.size(); ++k)
                if (p[k] == 4) replies.sixel = true;
        } else if (privateForm && final == 'S' && p.size() >= 4 && p[0] == 2) {
            // p[1] is the status, 0 for success; a failure reply is removed but gives no size.
            if (p[1] == 0) {
                replies.sixelGeometryWidth = p[2];
                replies.sixelGeometryHeight = p[3];
            }
        } else if (!privateForm && final == 't' && p.size() >= 3 && p[0] == 4) {
            // Height comes before width here, the reverse of the sixel geometry reply.
            replies.windowPixelHeight = p[1];
            replies.windowPixelWidth = p[2];
        } else {
            reply = false;
        }
        if (reply) {
            i = j + 1;
        } else {
            // Not a reply, so the whole sequence stays for the keys, such as ESC [ A for the up
            // arrow.
            kept.append(bytes, i, j + 1 - i);
            i = j + 1;
        }
    }
    // Counted before the unfinished tail is added, or the next call would skip that tail as keys.
    replies.keysKept = kept.size();
    kept.append(bytes, i, std::string::npos);
    bytes = std::move(kept);
}

bool textOnlyTerminal(std::string_view term, bool insideTmux, bool insideScreen) {
    return insideTmux || insideScreen || term == "linux" || term.starts_with("screen") || term.starts_with("tmux");
}

GraphicsProtocol chooseProtocol(GraphicsProtocol requested, bool textOnly, const TerminalReplies& replies) {
    // An explicit request wins even on a text-only terminal; the replies matter only for Auto.
    if (requested != GraphicsProtocol::Auto) return requested;
    if (textOnly) return GraphicsProtocol::Mosaic;
    if (replies.kitty) return GraphicsProtocol::Kitty;
    if (replies.sixel) return GraphicsProtocol::Sixel;
    return GraphicsProtocol::Mosaic;
}

PixelSize cellPixelSize(const TerminalReplies& replies, const TerminalSize& size) {
    // A source counts only when it gives a believable size of at least one
    // pixel a cell: a terminal's claim is no reason to allocate gigabytes.
    const auto plausible = [&size](int width, int height) {
        return width >= size.columns && height >= size.rows && width <= MAX_TERMINAL_PIXELS && height <= MAX_TERMINAL_PIXELS;
    };
    for (const auto& [width, height] : {std::pair{replies.sixelGeometryWidth, replies.sixelGeometryHeight},
                                        std::pair{size.pixelWidth, size.pixelHeight},
                                        std::pair{replies.windowPixelWidth, replies.windowPixelHeight}}) {
        // The zero checks guard the divisions. 800x480 pixels over 80x25 cells give 10x19, the
        // remainder dropped.
        if (size.columns > 0 && size.rows > 0 && plausible(width, height))
            return PixelSize{width / size.columns, height / size.rows};
    }
    return {};
}
