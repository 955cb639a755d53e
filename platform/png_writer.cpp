#include "platform/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/pc_display.h"

namespace {

void writeRows(png_structp png, const PcDisplay& display) {
    const int width = display.pixelWidth();
    std::vector<png_byte> row(static_cast<size_t>((width + 7) / 8));
    for (int y = 0; y < display.pixelHeight(); ++y) {
        std::fill(row.begin(), row.end(), png_byte{0});
        for (int x = 0; x < width; ++x)
            if (display.pixel(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
        png_write_row(png, row.data());
    }
}

}  // namespace

bool writeDisplayPng(const PcDisplay& display, const std::string& path) {
    const int width = display.pixelWidth();
    const int height = display.pixelHeight();
    if (width <= 0 || height <= 0) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    writeRows(png, display);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}
