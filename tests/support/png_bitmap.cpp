/*
 * Decodes PNG bytes with libpng's simplified interface: read the header, choose an output format,
 * then fetch the pixels. Setting the format makes libpng convert other colour types, and a failure
 * at either step returns an empty result.
 */
#include "tests/support/png_bitmap.h"

#include <png.h>
#include <vector>

Bitmap bitmapFromPng(const std::string& bytes, int threshold) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_GRAY;
    // The size depends on the format, so the format is set first.
    std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    Bitmap b(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (gray[static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)] > threshold) b.set(x, y);
    return b;
}

RgbPixels rgbFromPng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    RgbPixels pixels;
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    return pixels;
}
