/*
 * Splits parameter text at semicolons into numbers; the list starts with one zero, so even empty
 * text yields a first element.
 */
#include "platform/terminal/escape_parameters.h"

std::vector<int> escapeParameters(std::string_view text, int limit) {
    std::vector<int> values(1, 0);
    for (char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9' && values.back() < limit) {
            values.back() = values.back() * 10 + (c - '0');
        }
    }
    return values;
}
