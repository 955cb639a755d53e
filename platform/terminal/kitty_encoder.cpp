/*
 * Turns a bitmap into escape sequences that a kitty-compatible terminal shows as an image. The
 * pixels are packed to one bit each, libpng writes them as a PNG into a string in memory, and the
 * base64 of that string is cut into chunks, each in its own escape sequence. No state is kept
 * between calls, and a PNG failure surfaces as an exception before any sequence is returned.
 */
#include "platform/terminal/kitty_encoder.h"

#include <algorithm>
#include <png.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr size_t CHUNK = 4096;

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Output stays in memory, so there is nothing to flush. With a null pointer in its place libpng
// would use its default flush, which takes the I/O pointer for a FILE.
void flushNothing(png_structp) {}

// libpng reports failures by longjmp, so nothing here needs destroying but the PNG structures.
bool writePng(std::string* out, const png_byte* packed, png_uint_32 width, png_uint_32 height, size_t rowBytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in a later call comes back here with a non-zero setjmp result, so both kinds
    // of failure share this clean-up.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToString, flushNothing);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, packed + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string base64(const std::string& bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // The group is left-aligned in 24 bits and absent bytes stay zero: the single byte 0x4D
        // gives indexes 19 and 16, then padding, so "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += n > 1 ? ALPHABET[(v >> 6) & 63] : '=';
        out += n > 2 ? ALPHABET[v & 63] : '=';
    }
    return out;
}

}  // namespace

std::string encodePng(const Bitmap& picture) {
    // PNG allows no zero height, so a picture without rows becomes one black row.
    const int rows = std::max(1, picture.height);
    const size_t rowBytes = static_cast<size_t>((picture.width + 7) / 8);
    std::vector<png_byte> packed(rowBytes * static_cast<size_t>(rows));
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.lit(x, y))
                packed[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
    std::string out;
    if (!writePng(&out, packed.data(), static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(rows), rowBytes))
        throw std::runtime_error("cannot encode a PNG image");
    return out;
}

std::string encodeKittyImage(const Bitmap& picture, int imageId) {
    const std::string id = std::to_string(imageId);
    std::string out = "\x1b_Ga=d,d=I,i=" + id + ",q=2\x1b\\";
    const std::string payload = base64(encodePng(picture));
    for (size_t offset = 0; offset < payload.size() || offset == 0; offset += CHUNK) {
        // 5000 characters go out as 4096 with m=1 and 904 with m=0. CHUNK is a multiple of 4, so
        // no base64 group is split.
        const bool last = offset + CHUNK >= payload.size();
        out += "\x1b_G";
        if (offset == 0) out += "a=T,f=100,i=" + id + ",q=2,C=1,";
        out += last ? "m=0;" : "m=1;";
        out.append(payload, offset, CHUNK);
        out += "\x1b\\";
    }
    return out;
}

std::string kittyDeleteAll() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }
