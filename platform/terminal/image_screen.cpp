#include "platform/terminal/image_screen.h"

#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/text_screen.h"

namespace {

constexpr int KITTY_IMAGE_ID = 100;

}  // namespace

ImageScreen::ImageScreen(GraphicsProtocol protocol, int cellWidth, int cellHeight)
    : protocol_(protocol), cellWidth_(cellWidth), cellHeight_(cellHeight) {}

Bitmap ImageScreen::picture(const PcDisplay& display) const {
    return scaleKeepingLitPixels(displayBitmap(display, IMAGE_ROWS), PcDisplay::COLUMNS * cellWidth_, IMAGE_ROWS * cellHeight_);
}

std::string ImageScreen::update(const PcDisplay& display) {
    Bitmap next = picture(display);
    if (shown_ && *shown_ == next) return {};
    // Sixel display mode draws at the top left in xterm, but mlterm cuts the
    // image to the columns right of the cursor: the cursor goes there first.
    std::string out = "\x1b[H";
    out += protocol_ == GraphicsProtocol::Kitty ? encodeKittyImage(next, KITTY_IMAGE_ID) : encodeSixel(next);
    shown_ = std::move(next);
    return out;
}

std::string ImageScreen::erase() {
    const bool wasShowing = shown_.has_value();
    shown_.reset();
    if (!wasShowing) return {};
    // A sixel image goes with the text it covers when the screen is cleared.
    return protocol_ == GraphicsProtocol::Kitty ? kittyDeleteAll() : "\x1b[2J";
}

std::string imageScreenUpdate(FrameWriter& writer, ImageScreen& images, const PcDisplay& display, int columns, int rows) {
    const CellFrame frame = imageScreenFrame(display, columns, rows);
    std::string out = writer.update(frame);
    if (const std::string image = images.update(display); !image.empty()) {
        out += image;
        writer.forgetCursor();
        out += writer.update(frame);
    }
    return out;
}
