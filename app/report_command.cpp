#include "app/report_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>
#include <string_view>

#include "analysis/design_report.h"
#include "app/launcher.h"
#include "app/report_json.h"
#include "app/report_spot_picture.h"
#include "app/report_text.h"
#include "design/design_file.h"
#include "plot/layout_svg.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"

namespace {

enum class ReportFormat { Text, Json };

struct ReportOptions {
    ReportFormat format = ReportFormat::Text;
    std::string spotsFile;
    std::string layoutFile;
    std::optional<DisplayAdapter> adapter;
    std::string designFile;
    std::vector<StockMirror> stockMirrors;
};

// A positive, finite number that is the whole of the text.
std::optional<double> positiveNumber(const std::string& text) {
    double value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

// SURFACE:DIAMETER, several separated by commas: the mirrors made smaller than their footprints.
bool parseStockMirrors(const std::string& value, std::vector<StockMirror>& stock, std::string& error) {
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string item = value.substr(start, comma - start);
        const size_t colon = item.find(':');
        int surface = 0;
        const char* surfaceEnd = item.data() + (colon == std::string::npos ? 0 : colon);
        const auto [end, problem] = std::from_chars(item.data(), surfaceEnd, surface);
        const std::optional<double> diameter =
            colon == std::string::npos ? std::nullopt : positiveNumber(item.substr(colon + 1));
        if (colon == std::string::npos || problem != std::errc{} || end != surfaceEnd || !diameter) {
            error = "--mirror takes SURFACE:DIAMETER, not '" + item + "'";
            return false;
        }
        stock.push_back({surface, *diameter});
        start = comma + 1;
    }
    return true;
}

// One option of the command line: its name and how its value changes the options.
struct ReportOption {
    std::string_view name;
    bool (*apply)(ReportOptions& options, const std::string& value, std::string& error);
};

const ReportOption REPORT_OPTIONS[] = {
    {"--format",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         if (value == "text") {
             options.format = ReportFormat::Text;
         } else if (value == "json") {
             options.format = ReportFormat::Json;
         } else {
             error = "unknown format '" + value + "' (text or json)";
             return false;
         }
         return true;
     }},
    {"--spots",
     [](ReportOptions& options, const std::string& value, std::string&) {
         options.spotsFile = value;
         return true;
     }},
    {"--layout",
     [](ReportOptions& options, const std::string& value, std::string&) {
         options.layoutFile = value;
         return true;
     }},
    {"--mirror",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         return parseStockMirrors(value, options.stockMirrors, error);
     }},
    {"--display",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         options.adapter = displayAdapterNamed(value);
         if (!options.adapter) error = unknownDisplayError(value);
         return options.adapter.has_value();
     }},
};

std::optional<ReportOptions> parseReportOptions(const std::vector<std::string>& args, std::string& error) {
    ReportOptions options;
    bool haveDesign = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            if (haveDesign) {
                error = "one design file only: '" + arg + "'";
                return std::nullopt;
            }
            options.designFile = arg;
            haveDesign = true;
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const auto option = std::find_if(std::begin(REPORT_OPTIONS), std::end(REPORT_OPTIONS),
                                         [&name](const ReportOption& o) { return o.name == name; });
        if (option == std::end(REPORT_OPTIONS)) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
        // The value follows the "=" or comes as the next argument.
        if (eq == std::string::npos && i + 1 == args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string value = eq == std::string::npos ? args[++i] : arg.substr(eq + 1);
        if (value.empty()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        if (!option->apply(options, value, error)) return std::nullopt;
    }
    if (!haveDesign) {
        error = "no design file";
        return std::nullopt;
    }
    if (options.adapter && options.spotsFile.empty()) {
        error = "--display needs --spots";
        return std::nullopt;
    }
    return options;
}

}  // namespace

std::optional<OpticalDesign> readDesign(const std::string& path, std::string& error) {
    const std::string stem = hasExtension(path, DESIGN_EXTENSION) ? path.substr(0, path.size() - DESIGN_EXTENSION.size()) : path;
    DesignFileRead file = readDesignFile(stem, OpticalDesign{});
    if (file.error == PlatformError::FileNotFound) {
        error = "cannot read " + path + ": no such file";
        return std::nullopt;
    }
    if (file.error != PlatformError::None) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::optional<OpticalDesign>& design = file.design;
    if (!design) {
        const DesignFileProblem& problem = file.problem;
        error = path + ": " + (problem.line > 0 ? "line " + std::to_string(problem.line) + ": " : "") + problem.what;
        return std::nullopt;
    }
    // Named as Load names it: the name without its directory and extension.
    design->designName = stem.substr(stem.find_last_of('/') + 1);
    design->designLoaded = true;
    return design;
}

namespace {

std::string spotPictureFailure(SpotPictureResult result, const std::string& path) {
    switch (result) {
        case SpotPictureResult::Written: break;
        case SpotPictureResult::NoGraphicsMode: return "the display has no graphics mode for the spot diagram";
        case SpotPictureResult::TraceFailed: return "the spot diagram was not drawn: a ray misses a surface";
        case SpotPictureResult::NotWritten: return "cannot write " + path;
    }
    return {};
}

// Writes the layout drawing; false when the file cannot be written.
bool writeLayoutSvg(const DesignReport& report, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << layoutSvg(report.design, report.layout);
    file.close();
    return static_cast<bool>(file);
}

}  // namespace

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<ReportOptions> options = parseReportOptions(args, error);
    const std::optional<OpticalDesign> design = options ? readDesign(options->designFile, error) : std::nullopt;
    if (!design) {
        err << "quandometrix report: " << error << "\n";
        return EXIT_USAGE;
    }
    for (const StockMirror& stock : options->stockMirrors)
        if (stock.surface < 1 || stock.surface >= design->surfaceCount) {
            err << "quandometrix report: --mirror: surface " << stock.surface << " is not a mirror of "
                << options->designFile << "\n";
            return EXIT_USAGE;
        }
    const DesignReport report = computeDesignReport(*design, design->designName, options->stockMirrors);
    int status = designTraced(report) ? EXIT_OK : EXIT_TRACE_FAILED;
    if (!options->spotsFile.empty()) {
        const SpotPictureResult picture =
            writeSpotDiagramPng(*design, options->adapter.value_or(LaunchOptions{}.adapter), options->spotsFile);
        if (picture != SpotPictureResult::Written) {
            err << "quandometrix report: " << spotPictureFailure(picture, options->spotsFile) << "\n";
            // A picture that cannot be drawn for its ray is the design's failure and
            // the report goes on; a display without graphics is the command line's.
            if (picture == SpotPictureResult::NoGraphicsMode) return EXIT_USAGE;
            if (picture == SpotPictureResult::NotWritten) return EXIT_OUTPUT_ERROR;
            status = EXIT_TRACE_FAILED;
        }
    }
    if (!options->layoutFile.empty()) {
        if (!writeLayoutSvg(report, options->layoutFile)) {
            err << "quandometrix report: cannot write " << options->layoutFile << "\n";
            return EXIT_OUTPUT_ERROR;
        }
        // The drawing holds each ray as far as it was traced.
        if (report.layout.failure) {
            err << "quandometrix report: the layout's rays stop where a ray misses a surface\n";
            status = EXIT_TRACE_FAILED;
        }
    }
    if (options->format == ReportFormat::Json)
        out << reportJson(report).dump(2) << "\n";
    else
        out << reportText(report);
    return status;
}
