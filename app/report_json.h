#pragma once
#include <nlohmann/json.hpp>

struct DesignReport;

// The report as one JSON object, its keys in a fixed order and every number
// a full double, printed in its shortest form that reads back to the same
// double. A value that was not computed is null.
nlohmann::ordered_json reportJson(const DesignReport& report);
