#pragma once
// The browser back end: presents the in-memory PC display on the page's
// canvas and takes its key presses. The program runs on the page's one
// thread, and its waits are waits on the page's events, so the program's
// loops stay as they are: the WebAssembly is suspended at a wait where the
// browser can (JavaScript-promise integration), and unwound and rewound by
// Asyncify in a build of its own elsewhere (web/page_waits.js).
//
// The page script (web/page.js) provides Module.page with showFrame(graphics,
// rgba, width, height, x, y, changedWidth, changedHeight) (the frame of the
// text or the graphics screen, in the program's memory, and the rectangle of
// it that changed since that screen was last shown), nextKeyEvent() (a
// promise kept at the next key press or paste the back end takes) and beep().
//
// Files need nothing here: the page replaces the rename and the fsync of
// emscripten's runtime (web/storage_syscalls.js), so that Save's rename into
// the design folder waits, as a wait for a key does, until the browser's
// storage holds the design, and fails when it cannot. The page's calls into
// the program while it waits for a key must not reach a rename or an fsync,
// nor anything else that waits.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/browser/dom_keys.h"
#include "platform/browser/frame_painter.h"
#include "platform/browser/poll_pacer.h"
#include "platform/platform.h"

class PcDisplay;

class BrowserBackend : public Platform {
public:
    explicit BrowserBackend(const PcDisplay& display);

    // Once a command has computed for a frame's time since the page last
    // ran, and whenever the browser holds input for the page, presents the
    // display and lets the page's events in, so that a long plot is seen as
    // it grows and keys typed during a command reach its polls as in a
    // terminal; then takes a key without waiting. The clock and the input
    // queue are consulted at a command's first poll and then about once a
    // millisecond (PollPacer).
    std::optional<Key> pollKey() override;
    // Presents the display, then waits for a key. Neither read gives
    // pasted characters: they are dropped.
    Key waitKey() override;
    // waitKey, with the characters of pasted text too.
    Key waitLineKey() override;
    void beep() override;

    // A keydown of the page: true when it gave a PC key, which is queued.
    bool takeKeyEvent(const DomKeyEvent& event);
    // A key the page chose (a tap on the menu bar), queued as if pressed.
    void takeKey(Key key);
    // Text pasted on the page (UTF-8): true when it typed characters, which are queued.
    bool takePaste(std::string_view text);
    // Repaints the display with the page's blink phase.
    void repaint(BlinkPhase phase);

private:
    struct QueuedKey {
        Key key;
        bool pasted;
    };

    void present();
    // The next queued key, pasted ones dropped unless pasteAccepted.
    std::optional<Key> nextKey(bool pasteAccepted);
    Key waitForKey(bool pasteAccepted);

    const PcDisplay& display_;
    std::deque<QueuedKey> keys_;
    // One frame each for the text and the graphics screen, so that each
    // keeps its picture while the other is shown.
    RgbaFrame textFrame_;
    RgbaFrame graphicsFrame_;
    PollPacer pacer_;
    BlinkPhase phase_;
    double pageRanMs_ = 0;  // when the page last had the thread
    uint64_t shownRevision_ = ~uint64_t{0};
    BlinkPhase shownPhase_;
};
