/*
 * Writes a bitmap as sixel data in bands six pixels high, from top to bottom. Each band is split
 * into a black and a white layer of column bit masks, which are run-length coded one after the
 * other over the same stretch of screen. A pixel belongs to exactly one layer, so the order of the
 * layers does not affect the picture.
 */
#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int BAND = 6;
constexpr int SHORTEST_REPEAT = 4;  // "!4~" is shorter than "~~~~"

// One colour's sixels of a band, run-length coded, trailing empty sixels dropped.
void appendSixels(std::string& out, const std::vector<uint8_t>& sixels) {
    // Empty columns at the end paint nothing, so they can go; those in the middle must stay, as
    // they move the position along.
    size_t end = sixels.size();
    while (end > 0 && sixels[end - 1] == 0) --end;
    for (size_t i = 0; i < end;) {
        size_t run = 1;
        while (i + run < end && sixels[i + run] == sixels[i]) ++run;
        // The mask is 0 to 63, giving '?' to '~'. With rows 0 and 2 set it is 5, which gives 'D'.
        const char c = static_cast<char>('?' + sixels[i]);
        if (run >= SHORTEST_REPEAT) {
            out += '!';
            out += std::to_string(run);
            out += c;
        } else {
            out.append(run, c);
        }
        i += run;
    }
}

}  // namespace

std::string encodeSixel(const Bitmap& picture) {
    std::string out = "\x1bP9;1q\"1;1;" + std::to_string(picture.width) + ";" + std::to_string(picture.height) +
                      "#0;2;0;0;0#1;2;100;100;100";
    std::vector<uint8_t> dark(static_cast<size_t>(picture.width));
    std::vector<uint8_t> light(static_cast<size_t>(picture.width));
    for (int top = 0; top < picture.height; top += BAND) {
        std::fill(dark.begin(), dark.end(), uint8_t{0});
        std::fill(light.begin(), light.end(), uint8_t{0});
        // The last band may be shorter: with a height of 200 it starts at 198 and has 2 rows.
        const int rows = std::min(BAND, picture.height - top);
        for (int r = 0; r < rows; ++r) {
            const auto bit = static_cast<uint8_t>(1u << r);
            for (int x = 0; x < picture.width; ++x) {
                if (picture.lit(x, top + r)) {
                    light[static_cast<size_t>(x)] |= bit;
                } else {
                    dark[static_cast<size_t>(x)] |= bit;
                }
            }
        }
        if (top > 0) out += '-';
        const bool anyDark = std::any_of(dark.begin(), dark.end(), [](uint8_t v) { return v != 0; });
        const bool anyLight = std::any_of(light.begin(), light.end(), [](uint8_t v) { return v != 0; });
        if (anyDark) {
            out += "#0";
            appendSixels(out, dark);
        }
        if (anyLight) {
            // Goes back to the left edge of the same band, so that white fills the columns black
            // has just passed.
            if (anyDark) out += '$';
            out += "#1";
            appendSixels(out, light);
        }
    }
    out += "\x1b\\";
    return out;
}
