#pragma once
// The report's wavefront: its section of the text and its JSON list.
#include <nlohmann/json.hpp>
#include <string>

struct DesignReport;

// "wavefront": per field point, in the order of the spots.
nlohmann::ordered_json wavefrontJson(const DesignReport& report);

// The text section: per field point the wave figures and the three largest
// Zernike terms.
void appendWavefrontText(std::string& out, const DesignReport& report);
