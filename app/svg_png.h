#pragma once
// An SVG drawing rendered to PNG by librsvg's rsvg-convert.
#include <optional>
#include <string>

// The PNG of the drawing; nothing, with the reason in `error`, when
// rsvg-convert is missing or fails.
std::optional<std::string> svgToPng(const std::string& svg, std::string& error);
