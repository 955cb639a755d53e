/*
 * Shows the in-memory display on a terminal and turns terminal input into keys, for polling and
 * blocking callers alike. The constructor sets up the device, measures it and settles on sixel,
 * kitty or mosaic output. After that a frame is due when the display's revision differs from the
 * last one shown or a resize or resume is pending. Input passes from the device through the
 * decoder to a reading routine that both kinds of caller share. Signals are noted by the device
 * and acted on here between reads: an ending signal becomes an exception, a resize or resume a
 * full redraw.
 */
#include "platform/terminal/terminal_backend.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/pc_display.h"
#include "platform/terminal/braille_mosaic.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/graphics_detection.h"
#include "platform/terminal/image_screen.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/text_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto FRAME_INTERVAL = std::chrono::milliseconds(16);  // about 60 frames a second
constexpr int ESCAPE_TIMEOUT_MS = 50;  // a lone Escape, not the start of a sequence
constexpr int DETECTION_TIMEOUT_MS = 250;
// A paste comes in one burst; one whose end has not come after this long
// of silence was cut off, and what follows is typed.
constexpr int PASTE_QUIET_MS = 1000;

// Alternate screen, meta sends Escape (saved first), auto-wrap off, bracketed paste.
constexpr std::string_view SETUP = "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b[2J";
// Must match SETUP: 1036r puts back the meta mode that 1036s saved before 1036h changed it.
constexpr std::string_view UNDO = "\x1b[0m\x1b[?2004l\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[?1036r";

// A variable that is set but empty counts as absent.
bool environmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<GraphicsProtocol> graphicsProtocolNamed(std::string_view name) {
    if (name == "auto") return GraphicsProtocol::Auto;
    if (name == "sixel") return GraphicsProtocol::Sixel;
    if (name == "kitty") return GraphicsProtocol::Kitty;
    if (name == "mosaic") return GraphicsProtocol::Mosaic;
    return std::nullopt;
}

bool isInteractiveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

struct TerminalBackend::State {
    State(const PcDisplay& shown, const TerminalOptions& options) : display(shown), device(options.inputFd, options.outputFd) {}

    void detectGraphics(GraphicsProtocol requested);
    void present();
    std::optional<Key> readKey(int timeoutMs, bool pasteAccepted);
    std::optional<Key> decodedKey(bool settle, bool pasteAccepted);
    void noteResizeAndResume();
    Key waitForKey(bool pasteAccepted);
    void endIfSignalled() const;
    // Nothing is drawn while the terminal is given back (a session resumed in
    // the background): the frame waits for the terminal to be taken again.
    bool needsFrame() const { return device.holdsTerminal() && (display.revision() != shownRevision || resizePending); }

    // Held by reference, so the display must outlive the back end.
    const PcDisplay& display;
    TerminalDevice device;
    KeyDecoder decoder;
    FrameWriter writer;
    GraphicsProtocol protocol = GraphicsProtocol::Mosaic;
    MosaicDots mosaicDots = MosaicDots::Braille;
    // Stays empty when the mosaic is used; present() takes that as the sign that no image can be
    // shown.
    std::optional<ImageScreen> images;
    TerminalSize size;
    // A value no ordinary revision count reaches, so the first frame is due at once.
    uint64_t shownRevision = ~uint64_t{0};
    bool resizePending = false;
    Clock::time_point lastFrame{};
    // When bytes last arrived; readKey() measures the silence within a paste from it.
    Clock::time_point lastInput{};
};

void TerminalBackend::State::detectGraphics(GraphicsProtocol requested) {
    const char* term = std::getenv("TERM");
    const std::string_view termName = term ? term : "";
    const bool textOnly = textOnlyTerminal(termName, environmentHas("TMUX"), environmentHas("STY"));
    if (termName == "linux") mosaicDots = MosaicDots::HalfBlocks;
    TerminalReplies replies;
    if (requested != GraphicsProtocol::Mosaic && !(requested == GraphicsProtocol::Auto && textOnly)) {
        device.write(detectionQueries());
        std::string bytes;
        const auto deadline = Clock::now() + std::chrono::milliseconds(DETECTION_TIMEOUT_MS);
        constexpr size_t MOST_REPLY_BYTES = 65536;  // a terminal that floods is not waited for
        while (!replies.deviceAttributes && bytes.size() < MOST_REPLY_BYTES) {
            // Worked out anew each round, because a read can return early with part of the replies
            // or with nothing after a signal. The total wait thus stays within
            // DETECTION_TIMEOUT_MS.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            bytes += device.read(static_cast<int>(left));
            extractReplies(bytes, replies);
        }
        decoder.feed(bytes);  // keys typed meanwhile
    }
    protocol = chooseProtocol(requested, textOnly, replies);
    if (protocol == GraphicsProtocol::Mosaic) return;
    PixelSize cell = cellPixelSize(replies, size);
    if (cell.width <= 0 || cell.height <= 0) {
        if (requested == GraphicsProtocol::Auto) {
            protocol = GraphicsProtocol::Mosaic;  // an image of unknown size would not fit
            return;
        }
        // Sixel or kitty was asked for by name, so images are kept with an assumed cell size
        // instead of falling back to the mosaic.
        cell = {10, 20};
    }
    images.emplace(protocol, cell.width, cell.height);
    if (protocol == GraphicsProtocol::Sixel) {
        // Registered with the device rather than just written, so that the mode is undone when the
        // terminal is given back and set again after a suspend.
        device.addMode("\x1b[?80h", "\x1b[?80l");
    } else {
        device.addMode("", kittyDeleteAll());
    }
}

void TerminalBackend::State::present() {
    std::string out;
    if (resizePending) {
        resizePending = false;
        size = device.size();
        if (images) out += images->erase();
        out += "\x1b[2J";
        // The screen has just been cleared, so the next update may not build on the frame drawn
        // before.
        writer.invalidate();
    }
    const bool fits = size.columns >= PcDisplay::COLUMNS && size.rows >= PcDisplay::ROWS;
    const bool asImage = fits && display.inGraphicsMode() && images.has_value();
    // An image is still up but this frame is text, mosaic or the too-small notice: it has to go
    // before characters are drawn.
    if (images && !asImage && images->showing()) {
        out += images->erase();
        writer.invalidate();
    }
    if (!fits) {
        out += writer.update(tooSmallFrame(size.columns, size.rows));
    } else if (!display.inGraphicsMode()) {
        out += writer.update(textScreenFrame(display, size.columns, size.rows));
    } else if (asImage) {
        out += imageScreenUpdate(writer, *images, display, size.columns, size.rows);
    } else {
        out += writer.update(mosaicFrame(display, size.columns, size.rows, mosaicDots));
    }
    if (!out.empty()) device.write(out);
    // Recorded even when nothing had to be written, or needsFrame() would ask for the same frame
    // again and again.
    shownRevision = display.revision();
    lastFrame = Clock::now();
}

void TerminalBackend::State::endIfSignalled() const {
    // The signal handler only sets a flag; throwing here, in ordinary code, lets the stack unwind
    // and the destructors run.
    if (const int signal = device.endingSignal(); signal != 0) throw SessionEnded{exitStatusOfSignal(signal)};
}

void TerminalBackend::State::noteResizeAndResume() {
    if (device.takeResize()) resizePending = true;
    if (device.takeResume()) {
        // Back from a suspend: the terminal shows nothing of ours and its pen
        // and cursor are reset, so everything is drawn afresh.
        resizePending = true;
        writer = FrameWriter();
    }
}

// The next decoded key; pasted text is skipped unless a typed line takes it.
std::optional<Key> TerminalBackend::State::decodedKey(bool settle, bool pasteAccepted) {
    while (const auto key = decoder.next(settle))
        if (pasteAccepted || !decoder.pasted()) return key;
    return std::nullopt;
}

std::optional<Key> TerminalBackend::State::readKey(int timeoutMs, bool pasteAccepted) {
    if (const auto key = decodedKey(false, pasteAccepted)) return key;
    const bool pasting = decoder.pasting();
    // Within a paste even an endless wait is cut to PASTE_QUIET_MS, so that a missing end is
    // noticed. Shorter waits stand: pollKey()'s 0 stays 0.
    const std::string bytes = device.read(pasting && (timeoutMs < 0 || timeoutMs > PASTE_QUIET_MS) ? PASTE_QUIET_MS : timeoutMs);
    const auto now = Clock::now();
    if (!bytes.empty()) {
        // An empty read alone does not prove silence, as a resize signal also ends the wait early
        // and polling reads with no wait at all. Hence the time since the last bytes decides.
        lastInput = now;
    } else if (pasting && now - lastInput >= std::chrono::milliseconds(PASTE_QUIET_MS)) {
        decoder.endPaste();
    }
    decoder.feed(bytes);
    for (;;) {
        // Repeated each round, since the read just done may have taken the terminal back or been
        // woken by a resize.
        noteResizeAndResume();
        if (const auto key = decodedKey(false, pasteAccepted)) return key;
        if (!decoder.hasPending()) return std::nullopt;
        // The start of a sequence: wait briefly for the rest of it.
        const std::string more = device.read(ESCAPE_TIMEOUT_MS);
        // Nothing followed in time, so what is there is settled: a lone Escape becomes the Escape
        // key.
        if (more.empty()) return decodedKey(true, pasteAccepted);
        decoder.feed(more);
    }
}

Key TerminalBackend::State::waitForKey(bool pasteAccepted) {
    // readKey() can come back without a key even with no time limit, for instance when a signal
    // wakes it. Each round therefore checks for an ending signal first, then redraws if needed,
    // then waits again.
    for (;;) {
        endIfSignalled();
        noteResizeAndResume();
        if (needsFrame()) present();
        if (const auto key = readKey(-1, pasteAccepted)) return *key;
    }
}

TerminalBackend::TerminalBackend(const PcDisplay& display, const TerminalOptions& options)
    : state_(std::make_unique<State>(display, options)) {
    // The order matters: detection needs raw mode to read the replies unechoed and without a
    // newline, uses the size to work out the cell, and adds modes, which the device ignores before
    // enter().
    state_->device.enter(SETUP, UNDO);
    state_->size = state_->device.size();
    state_->detectGraphics(options.graphics);
}

TerminalBackend::~TerminalBackend() { restoreTerminal(); }

void TerminalBackend::restoreTerminal() { state_->device.restore(); }

std::optional<Key> TerminalBackend::pollKey() {
    State& s = *state_;
    s.endIfSignalled();
    s.noteResizeAndResume();
    // A change that comes too soon after the last frame is not lost: the revisions still differ,
    // so a later poll draws it.
    if (s.needsFrame() && Clock::now() - s.lastFrame >= FRAME_INTERVAL) s.present();
    const auto key = s.readKey(0, false);
    // Checked again so that a signal that came during the read ends the session now, ahead of any
    // key just read.
    s.endIfSignalled();
    return key;
}

Key TerminalBackend::waitKey() { return state_->waitForKey(false); }

Key TerminalBackend::waitLineKey() { return state_->waitForKey(true); }

void TerminalBackend::beep() { state_->device.write("\a"); }
