#include "platform/browser/browser_backend.h"

#include <string>

#include <emscripten.h>

#include "platform/pasted_text.h"
#include "platform/pc_display.h"

// The page's two waits (web/page_waits.js): until the next key event, and
// until the page has run its events once.
extern "C" void qdx_wait_for_key_event();
extern "C" void qdx_let_page_run();

namespace {

constexpr double FRAME_INTERVAL_MS = 16;  // about 60 frames a second of a long computation

// clang-format off
EM_JS(void, showFrameOnPage, (int graphics, const uint8_t* rgba, int width, int height, int x, int y,
                              int changedWidth, int changedHeight), {
    Module.page.showFrame(graphics !== 0, rgba, width, height, x, y, changedWidth, changedHeight);
});

// Whether the browser holds input events for the page (where it can tell).
EM_JS(int, inputPending, (), {
    return navigator.scheduling && navigator.scheduling.isInputPending && navigator.scheduling.isInputPending() ? 1 : 0;
});

EM_JS(void, beepOnPage, (), {
    Module.page.beep();
});
// clang-format on

}  // namespace

BrowserBackend::BrowserBackend(const PcDisplay& display) : display_(display) {}

void BrowserBackend::present() {
    // Only text screens blink.
    const bool phaseShown = display_.inGraphicsMode() || phase_ == shownPhase_;
    if (display_.revision() == shownRevision_ && phaseShown) return;
    shownRevision_ = display_.revision();
    shownPhase_ = phase_;
    const bool graphics = display_.inGraphicsMode();
    RgbaFrame& frame = graphics ? graphicsFrame_ : textFrame_;
    const FrameRegion changed = paintFrame(display_, phase_, frame);
    showFrameOnPage(graphics ? 1 : 0, frame.rgba.data(), frame.width, frame.height, changed.x, changed.y,
                    changed.width, changed.height);
}

void BrowserBackend::repaint(BlinkPhase phase) {
    phase_ = phase;
    present();
}

std::optional<Key> BrowserBackend::pollKey() {
    if (!pacer_.lookDue()) return nextKey(false);
    const double nowMs = emscripten_get_now();
    pacer_.looked(nowMs);
    // Keys pressed meanwhile reach the page only when the program yields to it.
    if (nowMs - pageRanMs_ >= FRAME_INTERVAL_MS || inputPending()) {
        present();
        qdx_let_page_run();
        pageRanMs_ = emscripten_get_now();
        pacer_.restart();
    }
    return nextKey(false);
}

std::optional<Key> BrowserBackend::nextKey(bool pasteAccepted) {
    while (!keys_.empty()) {
        const QueuedKey queued = keys_.front();
        keys_.pop_front();
        if (pasteAccepted || !queued.pasted) return queued.key;
    }
    return std::nullopt;
}

Key BrowserBackend::waitForKey(bool pasteAccepted) {
    present();
    std::optional<Key> key;
    while (!(key = nextKey(pasteAccepted))) qdx_wait_for_key_event();
    pageRanMs_ = emscripten_get_now();
    pacer_.restart();
    return *key;
}

Key BrowserBackend::waitKey() { return waitForKey(false); }

Key BrowserBackend::waitLineKey() { return waitForKey(true); }

void BrowserBackend::beep() { beepOnPage(); }

bool BrowserBackend::takeKeyEvent(const DomKeyEvent& event) {
    const std::optional<Key> key = pcKeyFor(event);
    if (!key) return false;
    takeKey(*key);
    return true;
}

void BrowserBackend::takeKey(Key key) { keys_.push_back({key, false}); }

bool BrowserBackend::takePaste(std::string_view text) {
    const std::string typed = pastedCharacters(text);
    for (const char c : typed) keys_.push_back({Key::character(static_cast<uint8_t>(c)), true});
    return !typed.empty();
}
