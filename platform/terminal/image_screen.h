#pragma once
#include <optional>
#include <string>

#include "platform/terminal/bitmap_scaling.h"
#include "platform/terminal/terminal_backend.h"

class PcDisplay;

// The graphics screen shown as an image over the program's 80x25 cells, in
// sixel or kitty form. Remembers the picture last sent and sends again only
// the rows that changed: a band of sixel rows, or for kitty the strips of the
// text rows that changed, each its own image placed at its row. When most of
// the picture changed, it goes whole.
class ImageScreen {
public:
    ImageScreen(GraphicsProtocol protocol, int cellWidth, int cellHeight);

    // The bytes that bring the terminal's image up to date; empty when nothing changed.
    std::string update(const PcDisplay& display);
    // The bytes that take the image off the screen; the next update sends it whole.
    std::string erase();
    // The terminal lost the image (it was cleared): the next update sends it whole.
    void forget() { shown_.reset(); }
    bool showing() const { return shown_.has_value(); }

    // The picture as the terminal shows it: the display's graphics screen
    // scaled to 80x25 cells of the terminal's cell size.
    Bitmap picture(const PcDisplay& display) const;

private:
    GraphicsProtocol protocol_;
    int cellWidth_;
    int cellHeight_;
    std::optional<Bitmap> shown_;
};
