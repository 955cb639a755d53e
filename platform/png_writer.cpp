/*
 * Encodes pixels as PNG images in memory with libpng. The display's pixels are packed into one-bit
 * rows, while RGB data is already laid out in rows; both go through encodePng, which makes the
 * libpng calls in the order they need and takes a function that writes the rows. A file is opened
 * only once the whole image is encoded, so a failed encoding creates none.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/pc_display.h"

namespace {

void writeRows(png_structp png, const PcDisplay& display) {
    const int width = display.pixelWidth();
    std::vector<png_byte> row(static_cast<size_t>((width + 7) / 8));
    for (int y = 0; y < display.pixelHeight(); ++y) {
        // Bits are only ORed in below, so the previous row must be cleared first. The leftmost
        // pixel is the top bit: pixel 10 sets 0x20 in byte 1.
        std::fill(row.begin(), row.end(), png_byte{0});
        for (int x = 0; x < width; ++x)
            if (display.pixel(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
        png_write_row(png, row.data());
    }
}

// libpng's sink: the encoded bytes go to the string it was given.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");  // no exception may cross libpng's C frames
    }
}

// A string needs no flushing, but libpng must get a function: given null it falls back to one that
// treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// Encodes an image of the given bit depth and colour type; writeRows writes its rows.
template <typename WriteRows>
std::optional<std::string> encodePng(int width, int height, int bitDepth, int colourType, WriteRows writeRows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    std::string out;
    // libpng reports an error by jumping back here, where setjmp then returns nonzero. The calls
    // that follow depend on this being set first, and out is constructed before it so that it is
    // still alive after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    writeRows(png);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::optional<std::string> displayPng(const PcDisplay& display) {
    const int width = display.pixelWidth();
    const int height = display.pixelHeight();
    if (width <= 0 || height <= 0) return std::nullopt;
    return encodePng(width, height, 1, PNG_COLOR_TYPE_GRAY, [&](png_structp png) { writeRows(png, display); });
}

std::optional<std::string> rgbPng(int width, int height, const std::vector<uint8_t>& rgb) {
    // The exact size keeps the row pointers inside the data: a 2x2 image needs 12 bytes, its
    // second row starting at byte 6.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return std::nullopt;
    return encodePng(width, height, 8, PNG_COLOR_TYPE_RGB, [&](png_structp png) {
        const size_t stride = static_cast<size_t>(width) * 3;
        // libpng reads the row and does not keep it; its interface only lacks the const.
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * stride));
    });
}

bool writeDisplayPng(const PcDisplay& display, const std::string& path) {
    const std::optional<std::string> png = displayPng(display);
    if (!png) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    // fwrite may only fill the stream's buffer, so an error such as a full disk can first show in
    // fflush. The result of the closing fclose is not seen.
    return std::fwrite(png->data(), 1, png->size(), file.get()) == png->size() && std::fflush(file.get()) == 0;
}
