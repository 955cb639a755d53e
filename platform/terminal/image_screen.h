#pragma once
#include <optional>
#include <string>

#include "platform/pc_display.h"
#include "platform/terminal/bitmap_scaling.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminal_backend.h"

// The graphics screen shown as an image in sixel or kitty form: text rows 1
// to 24 as one image at the top left, placed with the cursor at row 1, column
// 1 before it. Row 25 (the graphics bar and the hints under a plot) goes as
// text in the terminal's own font instead, so that no terminal can cut it
// off at the bottom edge of its screen. The image is sent whole whenever it
// changes, since some terminals blank the rest of a picture under a partial
// update.
class ImageScreen {
public:
    static constexpr int IMAGE_ROWS = PcDisplay::ROWS - 1;

    ImageScreen(GraphicsProtocol protocol, int cellWidth, int cellHeight);

    // The bytes that bring the terminal's image up to date; empty when nothing changed.
    std::string update(const PcDisplay& display);
    // The bytes that take the image off the screen; the next update sends it whole.
    std::string erase();
    bool showing() const { return shown_.has_value(); }

    // The picture as the terminal shows it: text rows 1 to 24 of the
    // display's graphics screen scaled to 80x24 cells of the terminal's size.
    Bitmap picture(const PcDisplay& display) const;

private:
    GraphicsProtocol protocol_;
    int cellWidth_;
    int cellHeight_;
    std::optional<Bitmap> shown_;
};

// The bytes of one frame of a graphics screen shown as an image in a terminal
// of columns x rows cells: the cells first (a blank written over an image
// erases it in some terminals), then the image when it changed, then the
// cursor hidden again, since placing an image moves it and may show it.
std::string imageScreenUpdate(FrameWriter& writer, ImageScreen& images, const PcDisplay& display, int columns, int rows);
