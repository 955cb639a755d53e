#include "app/report_command.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/design_report.h"
#include "app/command_options.h"
#include "app/design_sheet.h"
#include "app/launcher.h"
#include "app/report_json.h"
#include "app/report_spot_picture.h"
#include "app/report_text.h"
#include "app/report_words.h"
#include "app/svg_png.h"
#include "app/wavelength_options.h"
#include "design/design_file.h"
#include "plot/layout_svg.h"
#include "plot/wavefront_pictures.h"
#include "platform/exit_status.h"
#include "platform/cp437.h"
#include "platform/file_system.h"
#include "platform/png_writer.h"

namespace {

enum class ReportFormat { Text, Json, Html };

struct ReportOptions {
    ReportFormat format = ReportFormat::Text;
    std::string spotsFile;
    std::string layoutFile;
    // The folder each figure is written to as its own SVG, and with png beside it as PNG too.
    std::string figuresFolder;
    bool png = false;
    std::string psfFile;
    std::string wavefrontFile;
    std::optional<DisplayAdapter> adapter;
    int threads = 0;  // 0: every core
    std::string designFile;
    std::vector<StockMirror> stockMirrors;
    WavelengthOptions wavelength;
};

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

const CommandOption<ReportOptions> REPORT_OPTIONS[] = {
    {"--format",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         if (value == "text") {
             options.format = ReportFormat::Text;
         } else if (value == "json") {
             options.format = ReportFormat::Json;
         } else if (value == "html") {
             options.format = ReportFormat::Html;
         } else {
             error = "unknown format '" + value + "' (text, json or html)";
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
    {"--figures",
     [](ReportOptions& options, const std::string& value, std::string&) {
         options.figuresFolder = value;
         return true;
     }},
    {"--png",
     [](ReportOptions& options, const std::string&, std::string&) {
         options.png = true;
         return true;
     },
     OptionValue::None},
    {"--psf",
     [](ReportOptions& options, const std::string& value, std::string&) {
         options.psfFile = value;
         return true;
     }},
    {"--wavefront",
     [](ReportOptions& options, const std::string& value, std::string&) {
         options.wavefrontFile = value;
         return true;
     }},
    {"--units",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         return applyUnitsOption(options.wavelength, value, error);
     }},
    {"--wavelength",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         return applyWavelengthOption(options.wavelength, value, error);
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
    {"--threads",
     [](ReportOptions& options, const std::string& value, std::string& error) {
         // A whole number from 1 to 1024, in plain digits.
         const bool digits = value.size() <= 4 && std::all_of(value.begin(), value.end(), [](char c) {
             return c >= '0' && c <= '9';
         });
         const int threads = digits ? std::stoi(value) : 0;
         if (threads < 1 || threads > 1024) {
             error = "--threads needs a whole number from 1 to 1024, not '" + value + "'";
             return false;
         }
         options.threads = threads;
         return true;
     }},
};

std::optional<ReportOptions> parseReportOptions(const std::vector<std::string>& args, std::string& error) {
    ReportOptions options;
    const std::optional<ParsedArguments> parsed = parseCommandOptions(
        args, REPORT_OPTIONS, ArgumentRules<ReportOptions>{1, "one design file only: "},
        options, error);
    if (!parsed) return std::nullopt;
    if (parsed->words.empty()) {
        error = "no design file";
        return std::nullopt;
    }
    options.designFile = parsed->words.front();
    if (options.png && options.figuresFolder.empty()) {
        error = "--png needs --figures";
        return std::nullopt;
    }
    if (options.adapter && options.spotsFile.empty()) {
        error = "--display needs --spots";
        return std::nullopt;
    }
    return options;
}

// A path as a message shows it: never a control character raw on the terminal.
std::string shown(const std::string& path) { return printableUtf8Name(path); }

}  // namespace

std::optional<OpticalDesign> readDesign(const std::string& path, FileIdentity& file, std::string& error) {
    const std::string stem = hasExtension(path, DESIGN_EXTENSION) ? path.substr(0, path.size() - DESIGN_EXTENSION.size()) : path;
    DesignFileRead read = readDesignFile(stem, OpticalDesign{});
    if (read.error == PlatformError::FileNotFound) {
        error = "cannot read " + shown(path) + ": no such file";
        return std::nullopt;
    }
    if (read.error != PlatformError::None) {
        error = "cannot read " + shown(path);
        return std::nullopt;
    }
    std::optional<OpticalDesign>& design = read.design;
    if (!design) {
        const DesignFileProblem& problem = read.problem;
        error = shown(path) + ": " + (problem.line > 0 ? "line " + std::to_string(problem.line) + ": " : "") + problem.what;
        return std::nullopt;
    }
    // Named as Load names it: the name without its directory and extension.
    design->designName = stem.substr(stem.find_last_of('/') + 1);
    design->designLoaded = true;
    file = read.file;
    return design;
}

namespace {

// A file that an option asks the report to write.
struct OutputPath {
    std::string_view option;
    std::string path;
};

// Where --figures writes the figure of that name.
std::string figurePath(const std::string& folder, std::string_view name, std::string_view extension) {
    return folder + (folder.ends_with('/') ? "" : "/") + std::string(name) + std::string(extension);
}

// Every output file the options name.
std::vector<OutputPath> outputPaths(const ReportOptions& options) {
    std::vector<OutputPath> paths;
    if (!options.spotsFile.empty()) paths.push_back({"--spots", options.spotsFile});
    if (!options.layoutFile.empty()) paths.push_back({"--layout", options.layoutFile});
    if (!options.figuresFolder.empty())
        for (const char* name : SHEET_FIGURE_NAMES)
            for (const char* extension : {".svg", ".png"})
                if (options.png || std::string_view(extension) == ".svg")
                    paths.push_back({"--figures", figurePath(options.figuresFolder, name, extension)});
    if (!options.psfFile.empty()) paths.push_back({"--psf", options.psfFile});
    if (!options.wavefrontFile.empty()) paths.push_back({"--wavefront", options.wavefrontFile});
    return paths;
}

// Why the outputs cannot be written as asked: one would overwrite the design,
// or two reach the same file (by links, "./", or another name of the
// directory); empty when they can. A path whose directory does not exist
// reaches no file and fails when it is written.
std::string outputCollision(const std::vector<OutputPath>& paths, const FileIdentity& design) {
    std::vector<std::optional<FileIdentity>> reached;
    for (const OutputPath& output : paths) {
        const std::optional<FileIdentity> file = fileIdentity(output.path);
        const std::string named = std::string(output.option) + "=" + shown(output.path);
        if (file == design) return named + " would overwrite the design file";
        for (size_t k = 0; k < reached.size(); ++k) {
            if (file && reached[k] == file)
                return std::string(paths[k].option) + "=" + shown(paths[k].path) + " and " + named + " name the same file";
        }
        reached.push_back(file);
    }
    return {};
}

std::string spotPictureFailure(SpotPictureResult result) {
    switch (result) {
        case SpotPictureResult::Drawn: break;
        case SpotPictureResult::NoGraphicsMode: return "the display has no graphics mode for the spot diagram";
        case SpotPictureResult::TraceFailed: return "the spot diagram was not drawn: a ray misses a surface";
    }
    return {};
}

// A picture's PNG; a picture always has pixels, so only memory can fail the encoding.
std::string encodedPicture(const RgbImage& picture) {
    std::optional<std::string> png = rgbPng(picture.width, picture.height, picture.rgb);
    if (!png) throw std::bad_alloc();
    return std::move(*png);
}

// A file of the report, made and waiting to be written.
struct OutputFile {
    std::string path;
    std::string contents;
};

// Writes every file, and the printed report, or leaves every file as it was:
// each file goes to a temporary beside it, the report is printed, and only
// then are the temporaries renamed over their files. False, with the line
// for stderr in `error`, when a file cannot be written. A report that does
// not reach `out` keeps no file; the launcher's output check says so.
bool writeOutputs(const std::vector<OutputFile>& files, const std::string& printed, std::ostream& out,
                  std::string& error) {
    std::vector<StagedFile> staged;
    const auto discardAll = [&staged](size_t from) {
        for (size_t k = from; k < staged.size(); ++k) discardReplacement(staged[k]);
    };
    for (const OutputFile& file : files) {
        StagedFile temporary;
        if (stageReplacement(file.path, file.contents, temporary) != PlatformError::None) {
            discardAll(0);
            error = "cannot write " + shown(file.path);
            return false;
        }
        staged.push_back(std::move(temporary));
    }
    out << printed;
    if (!out.flush()) {
        discardAll(0);
        return true;
    }
    for (size_t k = 0; k < staged.size(); ++k) {
        if (commitReplacement(staged[k]) != PlatformError::None) {
            // The renames before it cannot be taken back; the rest are not made.
            discardAll(k + 1);
            error = "cannot write " + shown(files[k].path);
            return false;
        }
    }
    return true;
}

}  // namespace

int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<ReportOptions> options = parseReportOptions(args, error);
    FileIdentity designFile;
    const std::optional<OpticalDesign> design = options ? readDesign(options->designFile, designFile, error) : std::nullopt;
    if (design) error = outputCollision(outputPaths(*options), designFile);
    if (!design || !error.empty()) {
        err << "quandometrix report: " << error << "\n";
        return EXIT_USAGE;
    }
    for (const StockMirror& stock : options->stockMirrors)
        if (stock.surface < 1 || stock.surface >= design->surfaceCount) {
            err << "quandometrix report: --mirror: surface " << stock.surface << " is not a mirror of "
                << options->designFile << "\n";
            return EXIT_USAGE;
        }
    WavefrontSampling wavefrontSampling;
    wavefrontSampling.wavelength = designWavelength(options->wavelength);
    wavefrontSampling.threads = options->threads;
    DesignReport report = computeDesignReport(*design, design->designName, options->stockMirrors,
                                              SpotAnalysisOptions{.threads = options->threads}, wavefrontSampling);
    report.units = lengthUnitName(options->wavelength.units);
    int status = designTraced(report) ? EXIT_OK : EXIT_TRACE_FAILED;
    // What the design's failures leave out, said once the report is written.
    std::vector<std::string> notes;
    std::vector<OutputFile> files;
    if (!options->spotsFile.empty()) {
        SpotPicture picture = spotDiagramPng(*design, options->adapter.value_or(LaunchOptions{}.adapter));
        // A display without graphics is the command line's failure; a picture
        // that cannot be drawn for its ray is the design's, and the report goes on.
        if (picture.result == SpotPictureResult::NoGraphicsMode) {
            err << "quandometrix report: " << spotPictureFailure(picture.result) << "\n";
            return EXIT_USAGE;
        }
        if (picture.result == SpotPictureResult::TraceFailed) {
            notes.push_back(spotPictureFailure(picture.result));
            status = EXIT_TRACE_FAILED;
        } else {
            files.push_back({options->spotsFile, std::move(picture.png)});
        }
    }
    if (!options->layoutFile.empty()) {
        files.push_back({options->layoutFile, standaloneSvg(layoutFigure(report))});
        // The drawing holds each ray as far as it was traced.
        if (report.layout.failure) {
            notes.emplace_back("the layout's rays stop where a ray misses a surface");
            status = EXIT_TRACE_FAILED;
        }
    }
    if (!options->psfFile.empty() || !options->wavefrontFile.empty()) {
        if (report.wavefront) {
            std::vector<std::string> titles;
            for (const FieldWavefront& field : report.wavefront->fields)
                titles.emplace_back(spotFieldLabel(field.field));
            if (!options->psfFile.empty())
                files.push_back({options->psfFile, encodedPicture(psfPicture(*report.wavefront, titles, report.units))});
            if (!options->wavefrontFile.empty())
                files.push_back({options->wavefrontFile,
                                 encodedPicture(wavefrontMapPicture(*report.wavefront, titles, report.units))});
        } else {
            notes.emplace_back("no wavefront pictures: the design has no mirror or its launch plane cannot be placed");
            status = EXIT_TRACE_FAILED;
        }
    }
    std::vector<SheetFigure> figures;
    if (options->format == ReportFormat::Html || !options->figuresFolder.empty()) figures = designSheetFigures(report);
    for (const SheetFigure& figure : figures) {
        if (options->figuresFolder.empty()) break;
        files.push_back({figurePath(options->figuresFolder, figure.name, ".svg"), standaloneSvg(figure)});
        if (!options->png) continue;
        std::optional<std::string> png = svgToPng(figure.svg, error);
        if (!png) {
            err << "quandometrix report: " << error << "\n";
            return EXIT_REPORT_NOT_WRITTEN;
        }
        files.push_back({figurePath(options->figuresFolder, figure.name, ".png"), std::move(*png)});
    }
    const std::string printed = options->format == ReportFormat::Json   ? reportJson(report).dump(2) + "\n"
                                : options->format == ReportFormat::Html ? designSheetHtml(report, figures)
                                                                        : reportText(report);
    if (!writeOutputs(files, printed, out, error)) {
        err << "quandometrix report: " << error << "\n";
        return EXIT_REPORT_NOT_WRITTEN;
    }
    // A report that did not arrive has one line of its own, from the launcher.
    if (out) {
        for (const std::string& note : notes) err << "quandometrix report: " << note << "\n";
    }
    return status;
}
