/*
 * Holds the bitmaps of a 256-character font in two cell heights, 14 and 8 rows, and hands them out
 * as row bits or as one byte per pixel. The tables are computed while compiling: buildFont parses
 * the drawn sheets, then adds box-drawing characters composed by boxGlyph from arm weights, and
 * shades and blocks computed by blockGlyph. In a glyph byte the top bit is the leftmost pixel, and
 * the sheet parser, the pixel grid and ROW_PIXELS must agree on that. At run time glyphRow and
 * glyphCellInto only read these constants through glyphOf, so no set-up call is needed.
 */
#include "platform/glyph_font.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// These are the two heights that have a font. They also serve as template arguments, so the row
// count of a sheet, a glyph and a pixel grid is fixed by its type. A further height needs its own
// sheets, a centre row in boxRow and a branch in glyphOf.
constexpr int TALL = 14;
constexpr int SHORT = 8;
constexpr size_t GLYPHS_PER_SHEET = 8;
// That makes 71 characters: 8 glyphs of 9 columns, less the blank that would follow the last one.
// Glyph i starts at column i * 9, so the last glyph covers columns 63 to 70.
constexpr size_t SHEET_ROW_LENGTH = GLYPHS_PER_SHEET * 9 - 1;  // eight 8-column glyphs, one blank between

// One byte per row, top row first, with bit 0x80 as the leftmost pixel. The drawn row ".X....X."
// becomes 0x40 | 0x02 = 0x42.
template <int H>
using Glyph = std::array<uint8_t, H>;
// Indexed directly by character code. As all 256 entries exist, any uint8_t is a valid index and a
// lookup needs no range check.
template <int H>
using Font = std::array<Glyph<H>, 256>;

// Eight consecutive characters, the first of them `first`, drawn side by side:
// 'X' is a lit pixel, '.' a dark one.
template <int H>
struct Sheet {
    // The glyph at position i belongs to code first + i: in the sheet that starts at 64, the
    // capital C stands at position 3 and lands at code 67. Sheets should not share codes, since a
    // later one would overwrite an earlier one, and first may not exceed 248, or the eighth glyph
    // would fall outside the font.
    int first;
    std::array<std::string_view, H> rows;
};

// The text characters. Capitals stand 9 rows high (rows 2..10) in the tall
// cell and 7 (rows 0..6) in the short one; descenders go below.
constexpr std::array TALL_SHEETS{
    //    ↑        ↓        →        ←        ∟        ↔        ▲        ▼
    Sheet<TALL>{24, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "...X.... ...X.... ........ ........ ........ ........ ........ ........",
        "..XXX... ...X.... ........ ........ ........ ........ ........ ........",
        ".X.X.X.. ...X.... ....X... ...X.... ........ ..X..X.. ...X.... XXXXXXX.",
        "...X.... ...X.... .....X.. ..X..... ........ .X....X. ..XXX... .XXXXX..",
        "...X.... ...X.... .XXXXXX. .XXXXXX. .X...... XXXXXXXX ..XXX... .XXXXX..",
        "...X.... ...X.... .....X.. ..X..... .X...... .X....X. .XXXXX.. ..XXX...",
        "...X.... .X.X.X.. ....X... ...X.... .X...... ..X..X.. .XXXXX.. ..XXX...",
        "...X.... ..XXX... ........ ........ .X...... ........ XXXXXXX. ...X....",
        "...X.... ...X.... ........ ........ .XXXXXX. ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //  space      !        "        #        $        %        &        '
    Sheet<TALL>{32, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ...X.... ..X..X.. ........ ...X.... ........ ..XX.... ...X....",
        "........ ...X.... ..X..X.. ..X..X.. ..XXXX.. .XX...X. .X..X... ...X....",
        "........ ...X.... ..X..X.. ..X..X.. .X.X..X. .XX..X.. .X..X... ...X....",
        "........ ...X.... ........ .XXXXXX. .X.X.... .....X.. ..XX.... ........",
        "........ ...X.... ........ ..X..X.. ..XXXX.. ....X... ..XX.... ........",
        "........ ...X.... ........ ..X..X.. ...X..X. ...X.... .X..X.X. ........",
        "........ ...X.... ........ .XXXXXX. ...X..X. ..X..... .X...X.. ........",
        "........ ........ ........ ..X..X.. .X.X..X. ..X..XX. .X...X.. ........",
        "........ ...X.... ........ ..X..X.. ..XXXX.. .X...XX. ..XXX.X. ........",
        "........ ........ ........ ........ ...X.... ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    (        )        *        +        ,        -        .        /
    Sheet<TALL>{40, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "....X... ..X..... ........ ........ ........ ........ ........ .....X..",
        "...X.... ...X.... ........ ........ ........ ........ ........ .....X..",
        "..X..... ....X... ...X.... ...X.... ........ ........ ........ ....X...",
        "..X..... ....X... .X.X.X.. ...X.... ........ ........ ........ ....X...",
        "..X..... ....X... ..XXX... .XXXXX.. ........ .XXXXX.. ........ ...X....",
        "..X..... ....X... .X.X.X.. ...X.... ........ ........ ........ ..X.....",
        "..X..... ....X... ...X.... ...X.... ........ ........ ........ ..X.....",
        "..X..... ....X... ........ ........ ...XX... ........ ...XX... .X......",
        "...X.... ...X.... ........ ........ ...XX... ........ ...XX... .X......",
        "....X... ..X..... ........ ........ ....X... ........ ........ ........",
        "........ ........ ........ ........ ...X.... ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    0        1        2        3        4        5        6        7
    Sheet<TALL>{48, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "..XXXX.. ...X.... ..XXXX.. ..XXXX.. ....XX.. .XXXXXX. ...XXX.. .XXXXXX.",
        ".X....X. ..XX.... .X....X. .X....X. ...X.X.. .X...... ..X..... ......X.",
        ".X....X. .X.X.... ......X. ......X. ..X..X.. .X...... .X...... .....X..",
        ".X...XX. ...X.... .....X.. ......X. .X...X.. .XXXXX.. .X...... .....X..",
        ".X..X.X. ...X.... ....X... ...XXX.. .X...X.. ......X. .XXXXX.. ....X...",
        ".X.X..X. ...X.... ...X.... ......X. .XXXXXX. ......X. .X....X. ....X...",
        ".XX...X. ...X.... ..X..... ......X. .....X.. ......X. .X....X. ...X....",
        ".X....X. ...X.... .X...... .X....X. .....X.. .X....X. .X....X. ...X....",
        "..XXXX.. .XXXXX.. .XXXXXX. ..XXXX.. .....X.. ..XXXX.. ..XXXX.. ...X....",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    8        9        :        ;        <        =        >        ?
    Sheet<TALL>{56, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "..XXXX.. ..XXXX.. ........ ........ ........ ........ ........ ..XXXX..",
        ".X....X. .X....X. ........ ........ .....X.. ........ ..X..... .X....X.",
        ".X....X. .X....X. ........ ........ ....X... ........ ...X.... ......X.",
        ".X....X. .X....X. ...XX... ...XX... ...X.... .XXXXX.. ....X... .....X..",
        "..XXXX.. ..XXXXX. ...XX... ...XX... ..X..... ........ .....X.. ....X...",
        ".X....X. ......X. ........ ........ ...X.... .XXXXX.. ....X... ...X....",
        ".X....X. ......X. ........ ........ ....X... ........ ...X.... ...X....",
        ".X....X. .....X.. ...XX... ...XX... .....X.. ........ ..X..... ........",
        "..XXXX.. ..XXX... ...XX... ...XX... ........ ........ ........ ...X....",
        "........ ........ ........ ....X... ........ ........ ........ ........",
        "........ ........ ........ ...X.... ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    @        A        B        C        D        E        F        G
    Sheet<TALL>{64, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "..XXXX.. ...XX... .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .XXXXXX. ..XXXX..",
        ".X....X. ..X..X.. .X....X. .X....X. .X...X.. .X...... .X...... .X....X.",
        ".X..XXX. .X....X. .X....X. .X...... .X....X. .X...... .X...... .X......",
        ".X.X..X. .X....X. .X....X. .X...... .X....X. .X...... .X...... .X......",
        ".X.X..X. .X....X. .XXXXX.. .X...... .X....X. .XXXXX.. .XXXXX.. .X..XXX.",
        ".X.X.XX. .XXXXXX. .X....X. .X...... .X....X. .X...... .X...... .X....X.",
        ".X..X.X. .X....X. .X....X. .X...... .X....X. .X...... .X...... .X....X.",
        ".X...... .X....X. .X....X. .X....X. .X...X.. .X...... .X...... .X...XX.",
        "..XXXXX. .X....X. .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .X...... ..XXX.X.",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    H        I        J        K        L        M        N        O
    Sheet<TALL>{72, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        ".X....X. .XXXXX.. ...XXXX. .X....X. .X...... .X.....X .X....X. ..XXXX..",
        ".X....X. ...X.... .....X.. .X...X.. .X...... .XX...XX .XX...X. .X....X.",
        ".X....X. ...X.... .....X.. .X..X... .X...... .X.X.X.X .XX...X. .X....X.",
        ".X....X. ...X.... .....X.. .X.X.... .X...... .X..X..X .X.X..X. .X....X.",
        ".XXXXXX. ...X.... .....X.. .XX..... .X...... .X.....X .X..X.X. .X....X.",
        ".X....X. ...X.... .....X.. .X.X.... .X...... .X.....X .X...XX. .X....X.",
        ".X....X. ...X.... .....X.. .X..X... .X...... .X.....X .X...XX. .X....X.",
        ".X....X. ...X.... .X...X.. .X...X.. .X...... .X.....X .X....X. .X....X.",
        ".X....X. .XXXXX.. ..XXX... .X....X. .XXXXXX. .X.....X .X....X. ..XXXX..",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    P        Q        R        S        T        U        V        W
    Sheet<TALL>{80, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        ".XXXXX.. ..XXXX.. .XXXXX.. ..XXXX.. .XXXXXXX .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X....X. .X....X. ....X... .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X....X. .X...... ....X... .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X....X. .X...... ....X... .X....X. .X....X. .X.....X",
        ".XXXXX.. .X....X. .XXXXX.. ..XXXX.. ....X... .X....X. ..X..X.. .X..X..X",
        ".X...... .X....X. .X..X... ......X. ....X... .X....X. ..X..X.. .X..X..X",
        ".X...... .X..X.X. .X...X.. ......X. ....X... .X....X. ..X..X.. .X.X.X.X",
        ".X...... .X...X.. .X....X. .X....X. ....X... .X....X. ...XX... .XX...XX",
        ".X...... ..XXX.X. .X....X. ..XXXX.. ....X... ..XXXX.. ...XX... .X.....X",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    X        Y        Z        [        \        ]        ^        _
    Sheet<TALL>{88, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        ".X....X. .X.....X .XXXXXX. ..XXX... .X...... ..XXX... ...X.... ........",
        ".X....X. .X.....X ......X. ..X..... .X...... ....X... ..X.X... ........",
        "..X..X.. ..X...X. .....X.. ..X..... ..X..... ....X... .X...X.. ........",
        "..X..X.. ...X.X.. ....X... ..X..... ..X..... ....X... ........ ........",
        "...XX... ....X... ...X.... ..X..... ...X.... ....X... ........ ........",
        "..X..X.. ....X... ..X..... ..X..... ....X... ....X... ........ ........",
        "..X..X.. ....X... .X...... ..X..... ....X... ....X... ........ ........",
        ".X....X. ....X... .X...... ..X..... .....X.. ....X... ........ ........",
        ".X....X. ....X... .XXXXXX. ..X..... .....X.. ....X... ........ ........",
        "........ ........ ........ ..XXX... ........ ..XXX... ........ ........",
        "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    `        a        b        c        d        e        f        g
    Sheet<TALL>{96, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "..X..... ........ .X...... ........ ......X. ........ ...XXX.. ........",
        "...X.... ........ .X...... ........ ......X. ........ ..X...X. ........",
        "........ ........ .X...... ........ ......X. ........ ..X..... ........",
        "........ ..XXXX.. .X.XXX.. ..XXXX.. ..XXX.X. ..XXXX.. .XXXX... ..XXX.X.",
        "........ ......X. .XX...X. .X....X. .X...XX. .X....X. ..X..... .X...XX.",
        "........ ..XXXXX. .X....X. .X...... .X....X. .XXXXXX. ..X..... .X....X.",
        "........ .X....X. .X....X. .X...... .X....X. .X...... ..X..... .X....X.",
        "........ .X...XX. .XX...X. .X....X. .X...XX. .X....X. ..X..... .X...XX.",
        "........ ..XXX.X. .X.XXX.. ..XXXX.. ..XXX.X. ..XXXX.. ..X..... ..XXX.X.",
        "........ ........ ........ ........ ........ ........ ........ ......X.",
        "........ ........ ........ ........ ........ ........ ........ .XXXXX..",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    h        i        j        k        l        m        n        o
    Sheet<TALL>{104, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        ".X...... ........ ........ .X...... ..XX.... ........ ........ ........",
        ".X...... ...X.... .....X.. .X...... ...X.... ........ ........ ........",
        ".X...... ........ ........ .X...... ...X.... ........ ........ ........",
        ".X.XXX.. ..XX.... ....XX.. .X...X.. ...X.... .XXX.XX. .X.XXX.. ..XXXX..",
        ".XX...X. ...X.... .....X.. .X..X... ...X.... .X..X..X .XX...X. .X....X.",
        ".X....X. ...X.... .....X.. .XXX.... ...X.... .X..X..X .X....X. .X....X.",
        ".X....X. ...X.... .....X.. .X..X... ...X.... .X..X..X .X....X. .X....X.",
        ".X....X. ...X.... .....X.. .X...X.. ...X.... .X..X..X .X....X. .X....X.",
        ".X....X. ..XXX... .....X.. .X....X. ....XX.. .X..X..X .X....X. ..XXXX..",
        "........ ........ .X...X.. ........ ........ ........ ........ ........",
        "........ ........ ..XXX... ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    p        q        r        s        t        u        v        w
    Sheet<TALL>{112, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ..X..... ........ ........ ........",
        "........ ........ ........ ........ ..X..... ........ ........ ........",
        ".X.XXX.. ..XXX.X. .X.XXX.. ..XXXX.. .XXXXX.. .X....X. .X....X. .X.....X",
        ".XX...X. .X...XX. .XX...X. .X....X. ..X..... .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X...... ..XX.... ..X..... .X....X. ..X..X.. .X..X..X",
        ".X....X. .X....X. .X...... ....XX.. ..X..... .X....X. ..X..X.. .X..X..X",
        ".XX...X. .X...XX. .X...... .X....X. ..X...X. .X...XX. ...XX... .X.X.X.X",
        ".X.XXX.. ..XXX.X. .X...... ..XXXX.. ...XXX.. ..XXX.X. ...XX... ..X...X.",
        ".X...... ......X. ........ ........ ........ ........ ........ ........",
        ".X...... ......X. ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    x        y        z        {        |        }        ~        ⌂
    Sheet<TALL>{120, {
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
        "........ ........ ........ ....XX.. ...X.... ..XX.... ........ ........",
        "........ ........ ........ ...X.... ...X.... ....X... ........ ........",
        "........ ........ ........ ...X.... ...X.... ....X... ........ ...X....",
        ".X....X. .X....X. .XXXXXX. ...X.... ...X.... ....X... ..XX..X. ..X.X...",
        "..X..X.. .X....X. .....X.. ..X..... ...X.... .....X.. .X..XX.. .X...X..",
        "...XX... .X....X. ....X... ..X..... ...X.... .....X.. ........ .X...X..",
        "...XX... .X....X. ...X.... ...X.... ...X.... ....X... ........ .X...X..",
        "..X..X.. .X...XX. ..X..... ...X.... ...X.... ....X... ........ .X...X..",
        ".X....X. ..XXX.X. .XXXXXX. ...X.... ...X.... ....X... ........ .XXXXX..",
        "........ ......X. ........ ....XX.. ...X.... ..XX.... ........ ........",
        "........ .XXXXX.. ........ ........ ...X.... ........ ........ ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
};

// The same characters for the 8x8 cell.
constexpr std::array SHORT_SHEETS{
    //    ↑        ↓        →        ←        ∟        ↔        ▲        ▼
    Sheet<SHORT>{24, {
        "...X.... ...X.... ........ ........ ........ ........ ........ XXXXXXX.",
        "..XXX... ...X.... ....X... ...X.... ........ ..X..X.. ...X.... .XXXXX..",
        ".X.X.X.. ...X.... .....X.. ..X..... .X...... .X....X. ..XXX... .XXXXX..",
        "...X.... ...X.... .XXXXXX. .XXXXXX. .X...... XXXXXXXX ..XXX... ..XXX...",
        "...X.... .X.X.X.. .....X.. ..X..... .X...... .X....X. .XXXXX.. ..XXX...",
        "...X.... ..XXX... ....X... ...X.... .X...... ..X..X.. .XXXXX.. ...X....",
        "...X.... ...X.... ........ ........ .XXXXXX. ........ XXXXXXX. ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //  space      !        "        #        $        %        &        '
    Sheet<SHORT>{32, {
        "........ ...X.... ..X..X.. ..X..X.. ...X.... .XX...X. ..XX.... ...X....",
        "........ ...X.... ..X..X.. ..X..X.. ..XXXXX. .XX..X.. .X..X... ...X....",
        "........ ...X.... ........ .XXXXXX. .X.X.... ....X... ..XX.... ........",
        "........ ...X.... ........ ..X..X.. ..XXXX.. ...X.... .X.X..X. ........",
        "........ ...X.... ........ .XXXXXX. ...X..X. ..X..... .X..XX.. ........",
        "........ ........ ........ ..X..X.. .XXXXX.. .X..XX.. .X...X.. ........",
        "........ ...X.... ........ ..X..X.. ...X.... ....XX.. ..XXX.X. ........",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    (        )        *        +        ,        -        .        /
    Sheet<SHORT>{40, {
        "....X... ..X..... ........ ........ ........ ........ ........ .....X..",
        "...X.... ...X.... ...X.... ...X.... ........ ........ ........ ....X...",
        "..X..... ....X... .X.X.X.. ...X.... ........ ........ ........ ....X...",
        "..X..... ....X... ..XXX... .XXXXX.. ........ .XXXXX.. ........ ...X....",
        "..X..... ....X... .X.X.X.. ...X.... ........ ........ ........ ..X.....",
        "...X.... ...X.... ...X.... ...X.... ...XX... ........ ...XX... ..X.....",
        "....X... ..X..... ........ ........ ...XX... ........ ...XX... .X......",
        "........ ........ ........ ........ ...X.... ........ ........ ........",
    }},
    //    0        1        2        3        4        5        6        7
    Sheet<SHORT>{48, {
        "..XXXX.. ...X.... ..XXXX.. ..XXXX.. ....XX.. .XXXXXX. ...XXX.. .XXXXXX.",
        ".X....X. ..XX.... .X....X. .X....X. ...X.X.. .X...... ..X..... ......X.",
        ".X...XX. .X.X.... ......X. ......X. ..X..X.. .XXXXX.. .X...... .....X..",
        ".X..X.X. ...X.... ....XX.. ...XXX.. .X...X.. ......X. .XXXXX.. ....X...",
        ".X.X..X. ...X.... ..XX.... ......X. .XXXXXX. ......X. .X....X. ...X....",
        ".XX...X. ...X.... .X...... .X....X. .....X.. .X....X. .X....X. ...X....",
        "..XXXX.. .XXXXX.. .XXXXXX. ..XXXX.. .....X.. ..XXXX.. ..XXXX.. ...X....",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    8        9        :        ;        <        =        >        ?
    Sheet<SHORT>{56, {
        "..XXXX.. ..XXXX.. ........ ........ .....X.. ........ ..X..... ..XXXX..",
        ".X....X. .X....X. ........ ........ ....X... ........ ...X.... .X....X.",
        ".X....X. .X....X. ...XX... ...XX... ...X.... .XXXXX.. ....X... .....X..",
        "..XXXX.. ..XXXXX. ...XX... ...XX... ..X..... ........ .....X.. ....X...",
        ".X....X. ......X. ........ ........ ...X.... .XXXXX.. ....X... ...X....",
        ".X....X. .....X.. ...XX... ...XX... ....X... ........ ...X.... ........",
        "..XXXX.. ..XXX... ...XX... ...XX... .....X.. ........ ..X..... ...X....",
        "........ ........ ........ ...X.... ........ ........ ........ ........",
    }},
    //    @        A        B        C        D        E        F        G
    Sheet<SHORT>{64, {
        "..XXXX.. ...XX... .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .XXXXXX. ..XXXX..",
        ".X....X. ..X..X.. .X....X. .X....X. .X...X.. .X...... .X...... .X....X.",
        ".X.XXXX. .X....X. .X....X. .X...... .X....X. .X...... .X...... .X......",
        ".X.X..X. .X....X. .XXXXX.. .X...... .X....X. .XXXXX.. .XXXXX.. .X..XXX.",
        ".X.XXXX. .XXXXXX. .X....X. .X...... .X....X. .X...... .X...... .X....X.",
        ".X...... .X....X. .X....X. .X....X. .X...X.. .X...... .X...... .X...XX.",
        "..XXXXX. .X....X. .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .X...... ..XXX.X.",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    H        I        J        K        L        M        N        O
    Sheet<SHORT>{72, {
        ".X....X. .XXXXX.. ...XXXX. .X....X. .X...... .X.....X .X....X. ..XXXX..",
        ".X....X. ...X.... .....X.. .X...X.. .X...... .XX...XX .XX...X. .X....X.",
        ".X....X. ...X.... .....X.. .X..X... .X...... .X.X.X.X .X.X..X. .X....X.",
        ".XXXXXX. ...X.... .....X.. .XXX.... .X...... .X..X..X .X..X.X. .X....X.",
        ".X....X. ...X.... .....X.. .X..X... .X...... .X.....X .X...XX. .X....X.",
        ".X....X. ...X.... .X...X.. .X...X.. .X...... .X.....X .X....X. .X....X.",
        ".X....X. .XXXXX.. ..XXX... .X....X. .XXXXXX. .X.....X .X....X. ..XXXX..",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    P        Q        R        S        T        U        V        W
    Sheet<SHORT>{80, {
        ".XXXXX.. ..XXXX.. .XXXXX.. ..XXXX.. .XXXXXXX .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X....X. .X....X. ....X... .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X....X. .X...... ....X... .X....X. .X....X. .X.....X",
        ".XXXXX.. .X....X. .XXXXX.. ..XXXX.. ....X... .X....X. ..X..X.. .X..X..X",
        ".X...... .X..X.X. .X..X... ......X. ....X... .X....X. ..X..X.. .X.X.X.X",
        ".X...... .X...X.. .X...X.. .X....X. ....X... .X....X. ...XX... .XX...XX",
        ".X...... ..XXX.X. .X....X. ..XXXX.. ....X... ..XXXX.. ...XX... .X.....X",
        "........ ........ ........ ........ ........ ........ ........ ........",
    }},
    //    X        Y        Z        [        \        ]        ^        _
    Sheet<SHORT>{88, {
        ".X....X. .X.....X .XXXXXX. ..XXX... .X...... ..XXX... ...X.... ........",
        ".X....X. ..X...X. ......X. ..X..... ..X..... ....X... ..X.X... ........",
        "..X..X.. ...X.X.. .....X.. ..X..... ..X..... ....X... .X...X.. ........",
        "...XX... ....X... ....X... ..X..... ...X.... ....X... ........ ........",
        "..X..X.. ....X... ...X.... ..X..... ....X... ....X... ........ ........",
        ".X....X. ....X... ..X..... ..X..... ....X... ....X... ........ ........",
        ".X....X. ....X... .XXXXXX. ..XXX... .....X.. ..XXX... ........ ........",
        "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
    }},
    //    `        a        b        c        d        e        f        g
    Sheet<SHORT>{96, {
        "..X..... ........ .X...... ........ ......X. ........ ...XXX.. ........",
        "...X.... ........ .X...... ........ ......X. ........ ..X..... ........",
        "........ ..XXXX.. .XXXXX.. ..XXXX.. ..XXXXX. ..XXXX.. .XXXX... ..XXXXX.",
        "........ ......X. .X....X. .X....X. .X....X. .X....X. ..X..... .X....X.",
        "........ ..XXXXX. .X....X. .X...... .X....X. .XXXXXX. ..X..... .X....X.",
        "........ .X....X. .X....X. .X....X. .X....X. .X...... ..X..... ..XXXXX.",
        "........ ..XXXXX. .XXXXX.. ..XXXX.. ..XXXXX. ..XXXX.. ..X..... ......X.",
        "........ ........ ........ ........ ........ ........ ........ .XXXXX..",
    }},
    //    h        i        j        k        l        m        n        o
    Sheet<SHORT>{104, {
        ".X...... ...X.... .....X.. .X...... ..XX.... ........ ........ ........",
        ".X...... ........ ........ .X...... ...X.... ........ ........ ........",
        ".XXXXX.. ..XX.... ....XX.. .X...X.. ...X.... .XXX.XX. .XXXXX.. ..XXXX..",
        ".X....X. ...X.... .....X.. .X..X... ...X.... .X..X..X .X....X. .X....X.",
        ".X....X. ...X.... .....X.. .XXX.... ...X.... .X..X..X .X....X. .X....X.",
        ".X....X. ...X.... .....X.. .X..X... ...X.... .X..X..X .X....X. .X....X.",
        ".X....X. ..XXX... .X...X.. .X...X.. ....XX.. .X..X..X .X....X. ..XXXX..",
        "........ ........ ..XXX... ........ ........ ........ ........ ........",
    }},
    //    p        q        r        s        t        u        v        w
    Sheet<SHORT>{112, {
        "........ ........ ........ ........ ..X..... ........ ........ ........",
        "........ ........ ........ ........ ..X..... ........ ........ ........",
        ".XXXXX.. ..XXXXX. .X.XXX.. ..XXXXX. .XXXX... .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .XX...X. .X...... ..X..... .X....X. .X....X. .X.....X",
        ".X....X. .X....X. .X...... ..XXXX.. ..X..... .X....X. ..X..X.. .X..X..X",
        ".XXXXX.. ..XXXXX. .X...... ......X. ..X...X. .X....X. ..X..X.. .X.X.X.X",
        ".X...... ......X. .X...... .XXXXX.. ...XXX.. ..XXXXX. ...XX... ..X...X.",
        ".X...... ......X. ........ ........ ........ ........ ........ ........",
    }},
    //    x        y        z        {        |        }        ~        ⌂
    Sheet<SHORT>{120, {
        "........ ........ ........ ....XX.. ...X.... .XX..... ........ ........",
        "........ ........ ........ ...X.... ...X.... ...X.... ........ ...X....",
        ".X....X. .X....X. .XXXXXX. ...X.... ...X.... ...X.... ..XX..X. ..X.X...",
        "..X..X.. .X....X. .....X.. .XX..... ...X.... ....XX.. .X..XX.. .X...X..",
        "...XX... .X....X. ...XX... ...X.... ...X.... ...X.... ........ .X...X..",
        "..X..X.. ..XXXXX. ..X..... ...X.... ...X.... ...X.... ........ .X...X..",
        ".X....X. ......X. .XXXXXX. ....XX.. ...X.... .XX..... ........ .XXXXX..",
        "........ .XXXXX.. ........ ........ ...X.... ........ ........ ........",
    }},
};

// Line weights of the four arms of a box-drawing character: 0 none, 1 single, 2 double.
struct BoxArms {
    // The index under which buildFont stores the composed glyph. It plays no part in the drawing,
    // which depends on the arms alone.
    int ch;
    // An arm runs from the junction to its edge of the cell. In BOX_CHARACTERS two opposite arms
    // have the same weight, or one of them is 0. boxGlyph builds on that: it reduces up and down
    // to a single flag for a double vertical, and left and right to one for a double horizontal.
    // Keep to this when adding entries.
    int up, down, left, right;
};

// The entries cover codes 179 to 218 without a gap, but their order does not matter, because each
// carries its own code. To read one: 213 has down 1 and right 2, so a single line goes to the
// bottom edge and a double line to the right edge.
constexpr std::array<BoxArms, 40> BOX_CHARACTERS{{
    {179, 1, 1, 0, 0},  // │
    {180, 1, 1, 1, 0},  // ┤
    {181, 1, 1, 2, 0},  // ╡
    {182, 2, 2, 1, 0},  // ╢
    {183, 0, 2, 1, 0},  // ╖
    {184, 0, 1, 2, 0},  // ╕
    {185, 2, 2, 2, 0},  // ╣
    {186, 2, 2, 0, 0},  // ║
    {187, 0, 2, 2, 0},  // ╗
    {188, 2, 0, 2, 0},  // ╝
    {189, 2, 0, 1, 0},  // ╜
    {190, 1, 0, 2, 0},  // ╛
    {191, 0, 1, 1, 0},  // ┐
    {192, 1, 0, 0, 1},  // └
    {193, 1, 0, 1, 1},  // ┴
    {194, 0, 1, 1, 1},  // ┬
    {195, 1, 1, 0, 1},  // ├
    {196, 0, 0, 1, 1},  // ─
    {197, 1, 1, 1, 1},  // ┼
    {198, 1, 1, 0, 2},  // ╞
    {199, 2, 2, 0, 1},  // ╟
    {200, 2, 0, 0, 2},  // ╚
    {201, 0, 2, 0, 2},  // ╔
    {202, 2, 0, 2, 2},  // ╩
    {203, 0, 2, 2, 2},  // ╦
    {204, 2, 2, 0, 2},  // ╠
    {205, 0, 0, 2, 2},  // ═
    {206, 2, 2, 2, 2},  // ╬
    {207, 1, 0, 2, 2},  // ╧
    {208, 2, 0, 1, 1},  // ╨
    {209, 0, 1, 2, 2},  // ╤
    {210, 0, 2, 1, 1},  // ╥
    {211, 2, 0, 0, 1},  // ╙
    {212, 1, 0, 0, 2},  // ╘
    {213, 0, 1, 0, 2},  // ╒
    {214, 0, 2, 0, 1},  // ╓
    {215, 2, 2, 1, 1},  // ╫
    {216, 1, 1, 2, 2},  // ╪
    {217, 1, 0, 1, 0},  // ┘
    {218, 0, 1, 0, 1},  // ┌
}};

// Single lines run through column BOX_COLUMN and row boxRow(H); double lines
// one pixel either side of them.
constexpr int BOX_COLUMN = 4;
// The last of the eight stored columns. Arms run all the way to column 0 or to this one, so that
// lines in neighbouring eight-column cells touch. In wider cells the columns beyond it are settled
// by glyphRowPixel.
constexpr int LAST_COLUMN = 7;

// The centre row is 7 in the tall cell and 4 in the short one, which puts double horizontal lines
// on rows 6 and 8, or 3 and 5. All box characters of one height share it; a glyph with a different
// centre would not join its neighbours.
constexpr int boxRow(int height) { return height == TALL ? 7 : 4; }

// A scratch canvas for one box-drawing glyph. Keeping a bool per pixel lets boxGlyph light whole
// bands and darken parts of them again before packed() reduces the result to bits.
template <int H>
struct PixelGrid {
    // Indexed by row, then column. The braces start every pixel dark, which boxGlyph counts on,
    // since it touches only the pixels of the arms.
    std::array<std::array<bool, 8>, H> lit{};

    // Sets a rectangle, both corners included, to lit or dark; where calls overlap, the later one
    // wins. A range whose start lies past its end changes nothing. Nothing is clipped, so the
    // caller must stay within columns 0 to 7 and rows 0 to H - 1. While the fonts are being
    // compiled, an index outside those ranges is a build error.
    constexpr void fill(int x0, int x1, int y0, int y1, bool on) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) lit[static_cast<size_t>(y)][static_cast<size_t>(x)] = on;
    }

    // Lit column x becomes bit 0x80 >> x. A row of a double vertical line, columns 3 and 5, packs
    // to 0x10 | 0x04 = 0x14.
    constexpr Glyph<H> packed() const {
        Glyph<H> glyph{};
        for (size_t y = 0; y < H; ++y)
            for (size_t x = 0; x < 8; ++x)
                if (lit[y][x]) glyph[y] = static_cast<uint8_t>(glyph[y] | (0x80u >> x));
        return glyph;
    }
};

// How far past the centre line a single arm reaches when it meets a double
// line across it: through to the far line at a corner (╒), only to the near
// line where the double line runs on both sides (╤), and to the centre where
// the single line itself runs on (╪).
constexpr int singleArmReach(bool acrossIsDouble, bool opposite, bool acrossBothSides) {
    // With no double line across, the arm simply ends on the centre. With a single arm opposite,
    // both halves end on the centre and together form an unbroken line, so neither needs to reach
    // further.
    if (!acrossIsDouble || opposite) return 0;
    // The result counts pixels beyond the centre as seen from the arm, so boxGlyph adds it for
    // arms from the top or left and subtracts it for arms from the bottom or right. In the tall
    // cell ╒ gets 1, and its lower arm starts at row 7 - 1 = 6, the far line. ╤ gets -1, and the
    // arm starts at row 8, leaving the gap on row 7 dark.
    return acrossBothSides ? -1 : 1;
}

// A double arm is a 3-pixel band from the cell edge into the junction with its
// middle line cleared, so double corners and crossings come out as nested
// corners; single arms are drawn last, over the cleared middles.
template <int H>
constexpr Glyph<H> boxGlyph(const BoxArms& arms) {
    constexpr int cx = BOX_COLUMN;
    constexpr int cy = boxRow(H);
    constexpr int bottom = H - 1;
    const bool verticalDouble = arms.up == 2 || arms.down == 2;
    const bool horizontalDouble = arms.left == 2 || arms.right == 2;
    // A double arm reaches one pixel past the centre when the line across it is double too, so
    // that the outer line of a corner closes: for ╔ the band to the right starts at column 3. When
    // the line across is single the band stops on the centre; otherwise the band of ╒ would stick
    // out one column to the left of its vertical line.
    const int halfV = verticalDouble ? 1 : 0;
    const int halfH = horizontalDouble ? 1 : 0;
    // The order below matters: all bands, then all clearings, then the single arms. If one arm
    // were cleared before the next band was drawn, that band would light the gap at the junction
    // again.
    PixelGrid<H> grid;
    if (arms.up == 2) grid.fill(cx - 1, cx + 1, 0, cy + halfH, true);
    // For ╔ in the tall cell this lights columns 3 to 5 on rows 6 to 13, and the right arm adds
    // columns 3 to 7 on rows 6 to 8. Where they overlap, the junction is a solid block of 3 by 3
    // pixels, out of which the clearings cut the corners.
    if (arms.down == 2) grid.fill(cx - 1, cx + 1, cy - halfH, bottom, true);
    if (arms.left == 2) grid.fill(0, cx + halfV, cy - 1, cy + 1, true);
    if (arms.right == 2) grid.fill(cx - halfV, LAST_COLUMN, cy - 1, cy + 1, true);
    // Each clearing runs from the cell edge to the centre and no further, so the outer line beyond
    // the centre survives. In the tall ╔ they darken column 4 from row 7 down and row 7 from
    // column 4 rightwards. Row 6 and column 3 remain as the outer corner, and the inner corner has
    // its tip at row 8, column 5.
    if (arms.up == 2) grid.fill(cx, cx, 0, cy, false);
    if (arms.down == 2) grid.fill(cx, cx, cy, bottom, false);
    if (arms.left == 2) grid.fill(0, cx, cy, cy, false);
    if (arms.right == 2) grid.fill(cx, LAST_COLUMN, cy, cy, false);
    // These flags count single arms as well as double ones, but singleArmReach looks at them only
    // where the line across is double, and there both of its arms have the same weight.
    const bool leftAndRight = arms.left != 0 && arms.right != 0;
    const bool upAndDown = arms.up != 0 && arms.down != 0;
    // Single arms have to come after the clearings, which may have darkened the centre. In the
    // tall ╙ the upper arm's clearing darkens column 4 down to row 7; the single right arm then
    // lights row 7 from column 3 to 7 and closes the corner.
    if (arms.up == 1) grid.fill(cx, cx, 0, cy + singleArmReach(horizontalDouble, arms.down != 0, leftAndRight), true);
    if (arms.down == 1) grid.fill(cx, cx, cy - singleArmReach(horizontalDouble, arms.up != 0, leftAndRight), bottom, true);
    // The left arm of ╢ ends at column 4 - 1 = 3, the near line, because the double line runs both
    // up and down; column 4 stays dark. In ╫ the left and right arms both run to column 4 and so
    // cross the gap as one line.
    if (arms.left == 1) grid.fill(0, cx + singleArmReach(verticalDouble, arms.right != 0, upAndDown), cy, cy, true);
    if (arms.right == 1) grid.fill(cx - singleArmReach(verticalDouble, arms.left != 0, upAndDown), LAST_COLUMN, cy, cy, true);
    return grid.packed();
}

// Shades and blocks: 176..178 light, medium and dark shade, 219 full block,
// 220..223 lower, left, right and upper half, 254 a small square.
template <int H>
constexpr Glyph<H> blockGlyph(int ch) {
    Glyph<H> glyph{};
    for (int y = 0; y < H; ++y) {
        const bool even = y % 2 == 0;
        // H / 2 is 7 in the tall cell and 4 in the short one. Both heights are even, so 220 and
        // 223 split the cell into equal halves, with no row in both or in neither.
        const bool lowerHalf = y >= H / 2;
        uint8_t bits = 0;
        switch (ch) {
            // Two pixels of eight on every second row, which is one eighth of the cell. The pair
            // moves by two columns from one lit row to the next: 0x88 is columns 0 and 4, 0x22 is
            // columns 2 and 6.
            case 176: bits = y % 4 == 0 ? 0x88 : (y % 4 == 2 ? 0x22 : 0x00); break;
            // A checkerboard: 0xAA lights the even columns and 0x55 the odd ones. Because the cell
            // height and the eight columns are both even, the pattern runs on unbroken into
            // neighbouring eight-column cells.
            case 177: bits = even ? 0xAA : 0x55; break;
            // The exact inverse of the light shade: 0x77 is 0x88 inverted, 0xDD is 0x22 inverted,
            // and the rows that are empty there are full here. Seven eighths of the cell are lit.
            // A change to one shade should be mirrored in the other.
            case 178: bits = y % 4 == 0 ? 0x77 : (y % 4 == 2 ? 0xDD : 0xFF); break;
            case 219: bits = 0xFF; break;
            case 220: bits = lowerHalf ? 0xFF : 0x00; break;
            // 0xF0 is columns 0 to 3 and 0x0F, used for 222, is columns 4 to 7, so the two halves
            // complement each other.
            case 221: bits = 0xF0; break;
            case 222: bits = 0x0F; break;
            case 223: bits = lowerHalf ? 0x00 : 0xFF; break;
            // Four rows around the middle, 5 to 8 in the tall cell and 2 to 5 in the short one.
            // 0x3C lights columns 2 to 5, which makes a square of 4 by 4 pixels.
            case 254: bits = y >= H / 2 - 2 && y < H / 2 + 2 ? 0x3C : 0x00; break;
            default: break;
        }
        glyph[static_cast<size_t>(y)] = bits;
    }
    return glyph;
}

// buildFont calls blockGlyph for these codes alone, so this list and the cases of its switch have
// to be changed together. A code listed here without a case is stored as a blank glyph, and a case
// without an entry here is never reached.
constexpr std::array<int, 9> BLOCK_CHARACTERS{176, 177, 178, 219, 220, 221, 222, 223, 254};

// Builds a whole font at compile time; malformed art stops the build.
template <int H, size_t N>
constexpr Font<H> buildFont(const std::array<Sheet<H>, N>& sheets) {
    // The braces set every row to 0, so codes that none of the tables supply stay blank: 0 to 23,
    // 128 to 175, 224 to 253 and 255.
    Font<H> font{};
    for (const Sheet<H>& sheet : sheets) {
        for (size_t y = 0; y < H; ++y) {
            const std::string_view row = sheet.rows[y];
            // The length has to be checked before any pixel is indexed. This also catches a sheet
            // with too few rows, because the missing ones are empty views of length 0. A throw
            // that is reached during constant evaluation makes the initialiser of the font
            // invalid, which is how bad art becomes a compile error.
            if (row.size() != SHEET_ROW_LENGTH) throw std::invalid_argument("glyph sheet row of the wrong length");
            for (size_t i = 0; i < GLYPHS_PER_SHEET; ++i) {
                uint8_t bits = 0;
                for (size_t x = 0; x < 8; ++x) {
                    // Column x of glyph i: the second pixel of glyph 3 is character 3 * 9 + 1 =
                    // 28. As x stops at 7, the separators at 8, 17 and so on are passed over.
                    const char pixel = row[i * 9 + x];
                    if (pixel != 'X' && pixel != '.') throw std::invalid_argument("glyph pixel neither 'X' nor '.'");
                    if (pixel == 'X') bits = static_cast<uint8_t>(bits | (0x80u >> x));
                }
                // All eight glyphs receive their byte for row y before the next row is read, so a
                // glyph is complete only when the loop over y ends.
                font[static_cast<size_t>(sheet.first) + i][y] = bits;
            }
        }
    }
    // The sheets cover codes 24 to 127, this table 179 to 218, and the blocks 176 to 178, 219 to
    // 223 and 254. These ranges do not overlap, so the order of the three steps has no effect.
    // Should a code ever appear in two of them, the later step replaces the earlier glyph.
    for (const BoxArms& arms : BOX_CHARACTERS) font[static_cast<size_t>(arms.ch)] = boxGlyph<H>(arms);
    for (int ch : BLOCK_CHARACTERS) font[static_cast<size_t>(ch)] = blockGlyph<H>(ch);
    return font;
}

// constexpr is what forces buildFont to run in the compiler; with a plain const, bad art could
// instead throw while the program starts. The height and the number of sheets are deduced from the
// argument, so adding a sheet needs no change here.
constexpr Font<TALL> TALL_FONT = buildFont(TALL_SHEETS);
constexpr Font<SHORT> SHORT_FONT = buildFont(SHORT_SHEETS);

// The eight pixels of every row's bits, leftmost first.
constexpr std::array<std::array<uint8_t, 8>, 256> ROW_PIXELS = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    // The leftmost column takes bit 7, so entry 0x42 reads 0, 1, 0, 0, 0, 0, 1, 0. The counter is
    // a size_t because a uint8_t would wrap from 255 to 0 and the loop would never end.
    for (size_t bits = 0; bits < 256; ++bits)
        for (size_t column = 0; column < 8; ++column) table[bits][column] = (bits >> (7 - column)) & 1;
    return table;
}();

// The rows of ch's glyph in cells of that height; none for another height.
const uint8_t* glyphOf(uint8_t ch, int cellHeight) {
    // The pointer refers to constant static data, so it stays valid for the whole run, and exactly
    // cellHeight bytes may be read from it. Keeping the row within that range is left to the
    // callers.
    if (cellHeight == TALL) return TALL_FONT[ch].data();
    if (cellHeight == SHORT) return SHORT_FONT[ch].data();
    // A null result is not an error: glyphRow and glyphCellInto both test for it and treat the
    // glyph as entirely dark.
    return nullptr;
}

}  // namespace

// Characters without a glyph of their own are blank.
uint8_t glyphRow(uint8_t ch, int row, int cellHeight) {
    const uint8_t* glyph = glyphOf(ch, cellHeight);
    // An unknown height or a row outside the cell yields a dark row, which a caller cannot tell
    // from a blank row of a real glyph. The row test also keeps the read below inside the glyph.
    if (glyph == nullptr || row < 0 || row >= cellHeight) return 0;
    return glyph[row];
}

// Draws one cell into a buffer with a byte per pixel, from its top left corner at pixels, lit as 1
// and dark as 0. Dark pixels are written too, so the old contents of the cell are replaced. The
// stride is the distance in bytes between rows and must be at least width, or each row would
// overwrite the end of the one before. A width or row count of zero or less writes nothing.
void glyphCellInto(uint8_t ch, int cellHeight, int width, int rows, uint8_t* pixels, size_t stride) {
    const uint8_t* glyph = glyphOf(ch, cellHeight);
    // Keeps the loop from reading past the glyph's last row. Asking for 16 rows of a 14-row cell
    // draws 14 and leaves the buffer below them untouched; asking for fewer rows than the cell has
    // draws the top part of the character.
    rows = std::min(rows, cellHeight);
    for (int row = 0; row < rows; ++row, pixels += stride) {
        // With no font for this height the row's bits are 0, yet the cell is still written, so its
        // first eight columns come out dark rather than keeping their old contents.
        const uint8_t bits = glyph != nullptr ? glyph[row] : 0;
        const uint8_t* eight = ROW_PIXELS[bits].data();
        // The copy writes eight bytes whatever the width, so in a narrower cell it would spill
        // into the pixels to the right. Such cells take the loop below instead; a width of 5 shows
        // the leftmost five pixels of the glyph.
        if (width >= 8) {
            std::memcpy(pixels, eight, 8);
        } else {
            for (int column = 0; column < width; ++column) pixels[column] = eight[column];
        }
        // The table holds eight columns, so further ones are decided by glyphRowPixel from the
        // row's bits, the character and the column. A width of 9 asks it once per row, for column
        // 8; at a width of 8 or less this loop does not run.
        for (int column = 8; column < width; ++column) pixels[column] = glyphRowPixel(bits, ch, column) ? 1 : 0;
    }
}
