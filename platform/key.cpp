#include "platform/key.h"

#include <cctype>
#include <string_view>

namespace keys {

uint8_t altLetterScan(char c) {
    // Rows of the PC keyboard with their first scan code.
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr uint8_t firstScan[] = {16, 30, 44};
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int r = 0; r < 3; ++r) {
        const auto pos = rows[r].find(lower);
        if (pos != std::string_view::npos) return static_cast<uint8_t>(firstScan[r] + pos);
    }
    return 0;
}

}  // namespace keys
