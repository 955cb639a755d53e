#pragma once
#include <optional>
#include <string>

#include "platform/key.h"

// A key press as the page's keydown event reports it.
struct DomKeyEvent {
    std::string key;   // KeyboardEvent.key, UTF-8: "a", "A", "Enter", "ArrowLeft", "F10", ...
    std::string code;  // KeyboardEvent.code, the physical key: "KeyP", "Digit1", ...
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// The PC key the terminal back end gives for the same press, or nothing when
// the press is not the program's: the browser's own shortcuts (anything with
// Ctrl or Meta, F5, F11, F12, Alt with an arrow), lone modifiers, dead keys
// and characters code page 437 lacks. The page takes exactly the presses that
// give a key and leaves every other to the browser.
std::optional<Key> pcKeyFor(const DomKeyEvent& event);
