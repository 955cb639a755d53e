#pragma once
#include <optional>
#include <string>

// The golden text stored as tests/data/NAME. Goldens are the program's own
// output, reviewed when they change: with QUANDOMETRIX_REGENERATE_GOLDENS=1
// the file is first rewritten with `actual`. Nothing when the file is missing.
std::optional<std::string> goldenText(const std::string& name, const std::string& actual);
