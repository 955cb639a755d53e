/*
 * Copies a display's lit pixels into a one-bit picture and scales such pictures by an OR over the
 * source pixels under each target pixel. Both axes use the same span arithmetic, so shrinking
 * merges pixels and enlarging repeats them.
 */
#include "platform/terminal/bitmap_scaling.h"

#include <algorithm>

Bitmap displayBitmap(const PcDisplay& display, int textRows) {
    Bitmap bitmap(display.pixelWidth(), std::min(display.pixelHeight(), textRows * display.cellHeight()));
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (display.pixel(x, y)) bitmap.set(x, y);
    return bitmap;
}

Span sourceSpan(int target, int targets, int sources) {
    const long long begin = static_cast<long long>(target) * sources / targets;
    // Rounded up, where begin is rounded down: 3 targets over 8 sources get 0..3, 2..6 and 5..8
    // (end excluded), sharing the pixels that straddle a border.
    long long end = (static_cast<long long>(target + 1) * sources + targets - 1) / targets;
    end = std::max(end, begin + 1);
    return {static_cast<int>(begin), static_cast<int>(std::min<long long>(end, sources))};
}

Bitmap scaleKeepingLitPixels(const Bitmap& source, int width, int height) {
    Bitmap target(width, height);
    // An empty source has no pixel to look up, so the target stays unlit.
    if (source.width == 0 || source.height == 0) return target;
    std::vector<Span> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = sourceSpan(x, width, source.width);
    std::vector<uint8_t> merged(static_cast<size_t>(source.width));
    for (int y = 0; y < height; ++y) {
        const Span rows = sourceSpan(y, height, source.height);
        std::fill(merged.begin(), merged.end(), uint8_t{0});
        // The source rows under this target row are merged first, so each column span is searched
        // once and not once per source row.
        for (int sy = rows.begin; sy < rows.end; ++sy) {
            const uint8_t* line = &source.pixels[static_cast<size_t>(sy) * static_cast<size_t>(source.width)];
            for (size_t sx = 0; sx < merged.size(); ++sx) merged[sx] |= line[sx];
        }
        for (int x = 0; x < width; ++x) {
            const Span span = columns[static_cast<size_t>(x)];
            for (int sx = span.begin; sx < span.end; ++sx) {
                if (merged[static_cast<size_t>(sx)]) {
                    target.set(x, y);
                    break;
                }
            }
        }
    }
    return target;
}
