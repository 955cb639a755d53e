#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The graphics modes by number, in the order start-up asks for them.
constexpr int MODE_640X350_MONO = 10;
constexpr int MODE_640X350_COLOUR = 9;
constexpr int MODE_720X348 = 3;
constexpr int MODE_640X200 = 2;

// Which graphics modes the emulated display adapter accepts.
enum class DisplayAdapter { Ega, EgaMono, Hercules, Cga, None };

bool adapterAcceptsMode(DisplayAdapter adapter, int mode);

// The adapter called "ega", "ega-mono", "hercules", "cga" or "none"; nothing for any other name.
std::optional<DisplayAdapter> displayAdapterNamed(std::string_view name);
// The error for any other name: "unknown display 'NAME' (ega, ega-mono, hercules, cga or none)".
std::string unknownDisplayError(std::string_view name);

// The in-memory PC display that every screen writes to: the 80x25 text mode
// and the one-bit graphics modes 10, 9 (640x350), 3 (720x348) and 2 (640x200),
// each with a 25-row text layer. Back ends only read it.
class PcDisplay {
public:
    static constexpr int COLUMNS = 80;
    static constexpr int ROWS = 25;
    static constexpr int TEXT_MODE = 0;
    static constexpr int SCROLL_BOTTOM = 24;  // rows 1..24 scroll, row 25 never does

    struct Cell {
        uint8_t ch = ' ';
        uint8_t fg = 7;  // 0..15, +16 blinking
        uint8_t bg = 0;  // 0..7
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    explicit PcDisplay(DisplayAdapter adapter = DisplayAdapter::Ega);

    // Mode requests: false when the adapter refuses the mode. Requesting the
    // mode already shown changes nothing; any other change clears the screen.
    bool setMode(int mode);
    int mode() const { return mode_; }
    bool inGraphicsMode() const { return mode_ != TEXT_MODE; }
    DisplayAdapter adapter() const { return adapter_; }

    void clearScreen();
    void locate(int row, int column);
    int cursorRow() const { return row_; }
    // The column where the next character goes (81 right after column 80 was written).
    int cursorColumn() const { return column_; }
    void setColours(int foreground, int background);
    void setForeground(int foreground);
    int foreground() const { return foreground_; }
    int background() const { return background_; }

    // Console output: a text of at most 80 characters that would run past
    // column 80 starts at column 1 of the next row; longer texts wrap.
    void print(std::string_view cp437);
    void printChar(uint8_t ch);
    void lineEnd();
    void nextPrintZone();  // the comma of a print line: 14-column zones
    // Blanks the cell at (row, column) and puts the cursor there (line-editor rubout).
    void eraseAt(int row, int column);
    long scrollCount() const { return scrolls_; }

    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    std::string rowText(int row) const;  // code page 437 bytes of one row

    // Graphics. Pixel coordinates count from 0 at the top left.
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    void setPixel(int64_t x, int64_t y);  // off-screen pixels are ignored
    bool pixel(int x, int y) const;
    // Row y of the graphics screen, one byte a pixel (1 lit, 0 dark); empty
    // in text mode and for a row off the screen.
    std::span<const uint8_t> pixelRow(int y) const;
    // Copies the rectangle (x1, y1)-(x2, y2), corners included, into a store of
    // 16-bit words: width, height, then rows packed 8 pixels a byte. False when
    // it would not fit.
    bool copyToPicture(int x1, int y1, int x2, int y2, std::span<int16_t> store) const;
    // Draws a stored picture with its top-left pixel at (x, y), overwriting.
    void drawPicture(int x, int y, std::span<const int16_t> store);

    // Incremented on every change, so back ends can tell when to repaint.
    uint64_t revision() const { return revision_; }

private:
    static int index(int row, int column) { return (row - 1) * COLUMNS + (column - 1); }
    void putCell(uint8_t ch);
    void renderCell(int row, int column);
    void scrollUp();
    void touch() { ++revision_; }

    DisplayAdapter adapter_;
    int mode_ = TEXT_MODE;
    std::array<Cell, COLUMNS * ROWS> cells_{};
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    long scrolls_ = 0;
    int width_ = 0;
    int height_ = 0;
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    std::vector<uint8_t> pixels_;  // one byte a pixel, 0 or 1
    uint64_t revision_ = 0;
};
