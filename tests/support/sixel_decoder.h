#pragma once
// Paints sixel images onto a canvas, as a terminal in sixel display mode
// would: each image from the top left, pixels it does not set left as they
// are. Colour registers 0 and 1 count as unlit and lit when their colour is
// dark or bright.
#include <string>
#include <string_view>
#include <vector>

struct SixelCanvas {
    int width;
    int height;
    std::vector<int> pixels;  // -1 never painted, 0 dark, 1 bright

    SixelCanvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), -1) {}
    int at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

    // Paints one DCS ... q ... ST string; false when it is no sixel image.
    bool paint(std::string_view dcs) {
        const size_t q = dcs.find('q');
        if (dcs.substr(0, 2) != "\x1bP" || q == std::string_view::npos) return false;
        std::vector<int> brightness(256, 0);
        int colour = 0;
        int x = 0;
        int top = 0;
        size_t i = q + 1;
        auto number = [&](size_t& k) {
            int n = 0;
            while (k < dcs.size() && dcs[k] >= '0' && dcs[k] <= '9') n = n * 10 + (dcs[k++] - '0');
            return n;
        };
        while (i < dcs.size()) {
            const char c = dcs[i];
            if (c == '\x1b') break;
            if (c == '"') {  // raster attributes
                ++i;
                while (i < dcs.size() && ((dcs[i] >= '0' && dcs[i] <= '9') || dcs[i] == ';')) ++i;
            } else if (c == '#') {
                ++i;
                const int reg = number(i);
                if (i < dcs.size() && dcs[i] == ';') {
                    std::vector<int> v;
                    while (i < dcs.size() && dcs[i] == ';') {
                        ++i;
                        v.push_back(number(i));
                    }
                    if (v.size() == 4) brightness[static_cast<size_t>(reg & 255)] = v[1] + v[2] + v[3] > 150 ? 1 : 0;
                } else {
                    colour = reg & 255;
                }
            } else if (c == '!') {
                ++i;
                const int count = number(i);
                if (i < dcs.size()) put(dcs[i++], count, x, top, brightness[static_cast<size_t>(colour)]);
            } else if (c == '$') {
                x = 0;
                ++i;
            } else if (c == '-') {
                x = 0;
                top += 6;
                ++i;
            } else if (c >= '?' && c <= '~') {
                put(c, 1, x, top, brightness[static_cast<size_t>(colour)]);
                ++i;
            } else {
                ++i;
            }
        }
        return true;
    }

private:
    void put(char c, int count, int& x, int top, int value) {
        const int bits = c - '?';
        for (int k = 0; k < count; ++k, ++x)
            for (int r = 0; r < 6; ++r)
                if ((bits >> r) & 1 && x < width && top + r < height) pixels[static_cast<size_t>((top + r) * width + x)] = value;
    }
};
