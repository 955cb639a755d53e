#pragma once

// The text-mode colours the screens use (PC attribute numbers).
namespace colour {
constexpr int BLACK = 0;
constexpr int LIGHT_GREY = 7;
constexpr int WHITE = 15;
constexpr int BLINK = 16;  // added to a foreground colour
}  // namespace colour
