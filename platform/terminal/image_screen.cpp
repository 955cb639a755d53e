#include "platform/terminal/image_screen.h"

#include <algorithm>

#include "platform/pc_display.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"

namespace {

constexpr int FIRST_STRIP_ID = 100;

bool rowsDiffer(const Bitmap& a, const Bitmap& b, int first, int end) {
    const auto begin = static_cast<long>(first) * a.width;
    const auto stop = static_cast<long>(end) * a.width;
    return !std::equal(a.pixels.begin() + begin, a.pixels.begin() + stop, b.pixels.begin() + begin);
}

}  // namespace

ImageScreen::ImageScreen(GraphicsProtocol protocol, int cellWidth, int cellHeight)
    : protocol_(protocol), cellWidth_(cellWidth), cellHeight_(cellHeight) {}

Bitmap ImageScreen::picture(const PcDisplay& display) const {
    return scaleKeepingLitPixels(displayBitmap(display), PcDisplay::COLUMNS * cellWidth_, PcDisplay::ROWS * cellHeight_);
}

std::string ImageScreen::update(const PcDisplay& display) {
    Bitmap next = picture(display);
    const bool whole = !shown_ || shown_->width != next.width || shown_->height != next.height;
    if (!whole && *shown_ == next) return {};
    std::string out;
    if (protocol_ == GraphicsProtocol::Kitty) {
        for (int row = 1; row <= PcDisplay::ROWS; ++row) {
            const int first = (row - 1) * cellHeight_;
            const int end = row * cellHeight_;
            if (!whole && !rowsDiffer(*shown_, next, first, end)) continue;
            out += "\x1b[" + std::to_string(row) + "H";
            out += encodeKittyImage(next, first, end, FIRST_STRIP_ID + row);
        }
    } else {
        int first = 0;
        int end = next.height;
        if (!whole) {
            while (first < end && !rowsDiffer(*shown_, next, first, first + 1)) ++first;
            while (end > first && !rowsDiffer(*shown_, next, end - 1, end)) --end;
            if (end - first > next.height / 2) {
                first = 0;
                end = next.height;
            }
        }
        out = encodeSixel(next, first, end);
    }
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
