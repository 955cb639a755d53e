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

// Alternate screen, meta sends Escape (saved first), auto-wrap off.
constexpr std::string_view SETUP = "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?25l\x1b[2J";
constexpr std::string_view UNDO = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[?1036r";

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
    std::optional<Key> readKey(int timeoutMs);
    void endIfSignalled() const;
    bool needsFrame() const { return display.revision() != shownRevision || resizePending; }

    const PcDisplay& display;
    TerminalDevice device;
    KeyDecoder decoder;
    FrameWriter writer;
    GraphicsProtocol protocol = GraphicsProtocol::Mosaic;
    MosaicDots mosaicDots = MosaicDots::Braille;
    std::optional<ImageScreen> images;
    TerminalSize size;
    uint64_t shownRevision = ~uint64_t{0};
    bool resizePending = false;
    Clock::time_point lastFrame{};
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
        while (!replies.deviceAttributes) {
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
        cell = {10, 20};
    }
    images.emplace(protocol, cell.width, cell.height);
    if (protocol == GraphicsProtocol::Sixel) {
        device.write("\x1b[?80h");
        device.prependUndo("\x1b[?80l");
    } else {
        device.prependUndo(kittyDeleteAll());
    }
}

void TerminalBackend::State::present() {
    std::string out;
    if (resizePending) {
        resizePending = false;
        size = device.size();
        if (images) out += images->erase();
        out += "\x1b[2J";
        writer.invalidate();
    }
    const bool fits = size.columns >= PcDisplay::COLUMNS && size.rows >= PcDisplay::ROWS;
    const bool asImage = fits && display.inGraphicsMode() && images.has_value();
    if (images && !asImage && images->showing()) {
        out += images->erase();
        writer.invalidate();
    }
    if (!fits) {
        out += writer.update(tooSmallFrame(size.columns, size.rows));
    } else if (!display.inGraphicsMode()) {
        out += writer.update(textScreenFrame(display, size.columns, size.rows));
    } else if (asImage) {
        out += writer.update(CellFrame(size.columns, size.rows));
        const std::string image = images->update(display);
        if (!image.empty()) writer.forgetCursor();
        out += image;
    } else {
        out += writer.update(mosaicFrame(display, size.columns, size.rows, mosaicDots));
    }
    if (!out.empty()) device.write(out);
    shownRevision = display.revision();
    lastFrame = Clock::now();
}

void TerminalBackend::State::endIfSignalled() const {
    if (const int signal = device.endingSignal(); signal != 0) throw SessionEnded{128 + signal};
}

std::optional<Key> TerminalBackend::State::readKey(int timeoutMs) {
    if (const auto key = decoder.next(false)) return key;
    decoder.feed(device.read(timeoutMs));
    for (;;) {
        if (device.takeResize()) resizePending = true;
        if (const auto key = decoder.next(false)) return key;
        if (!decoder.hasPending()) return std::nullopt;
        // The start of a sequence: wait briefly for the rest of it.
        const std::string more = device.read(ESCAPE_TIMEOUT_MS);
        if (more.empty()) return decoder.next(true);
        decoder.feed(more);
    }
}

TerminalBackend::TerminalBackend(const PcDisplay& display, const TerminalOptions& options)
    : state_(std::make_unique<State>(display, options)) {
    state_->device.enter(SETUP, UNDO);
    state_->size = state_->device.size();
    state_->detectGraphics(options.graphics);
}

TerminalBackend::~TerminalBackend() { restoreTerminal(); }

void TerminalBackend::restoreTerminal() { state_->device.restore(); }

std::optional<Key> TerminalBackend::pollKey() {
    State& s = *state_;
    s.endIfSignalled();
    if (s.device.takeResize()) s.resizePending = true;
    if (s.needsFrame() && Clock::now() - s.lastFrame >= FRAME_INTERVAL) s.present();
    const auto key = s.readKey(0);
    s.endIfSignalled();
    return key;
}

Key TerminalBackend::waitKey() {
    State& s = *state_;
    for (;;) {
        s.endIfSignalled();
        if (s.device.takeResize()) s.resizePending = true;
        if (s.needsFrame()) s.present();
        if (const auto key = s.readKey(-1)) return *key;
    }
}

void TerminalBackend::beep() { state_->device.write("\a"); }
