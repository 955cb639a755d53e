/*
 * Reads a stored golden text, after first rewriting it when the environment variable is exactly
 * "1".
 */
#include "tests/support/golden_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::optional<std::string> goldenText(const std::string& name, const std::string& actual) {
    const std::string path = std::string(QUANDOMETRIX_TEST_DATA) + "/" + name;
    const char* regenerate = std::getenv("QUANDOMETRIX_REGENERATE_GOLDENS");
    // The temporary stream closes here, so the read below sees the new text.
    if (regenerate && std::string(regenerate) == "1") std::ofstream(path, std::ios::binary) << actual;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
