#pragma once
#include <string_view>
#include <vector>

// The numeric parameters of an escape sequence, "1;5" -> {1, 5}: fields
// separated by ';', an empty field 0, other bytes ignored. A number stops
// taking digits once it reaches `limit`, so no reply can overflow it.
std::vector<int> escapeParameters(std::string_view text, int limit);
