#pragma once
// The layout drawing's checker, tests/svg/check_layout_svg.py: an XML parser
// and the counts of mirrors, rays and field colours. QUANDOMETRIX_SVG_CHECK is
// the script's path, defined for the test binary.
#include <cstdlib>
#include <string>

// 0 when the drawing passes; otherwise the checker says why on stderr.
inline int checkLayoutSvg(const std::string& path, int mirrors, int rays, int fields) {
    const std::string command = std::string("python3 ") + QUANDOMETRIX_SVG_CHECK + " '" + path + "' " +
                                std::to_string(mirrors) + " " + std::to_string(rays) + " " + std::to_string(fields);
    return std::system(command.c_str());
}
