// The design sheet through the real executable: every figure of the four
// examples and of a 10-inch f/4 Newtonian at 0.5° (whose edge spots run off
// the Plot screen) checked against the report's JSON by
// tests/svg/check_design_sheet.py, the ray fans' scale against rays this
// test traces itself; the figures as files and PNGs, and --png without its
// renderer; names that hold markup as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/ray_fans.h"
#include "analysis/spot_figures.h"
#include "design/design_file.h"
#include "platform/exit_status.h"
#include "tests/support/command_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"
#include "trace/trace_loop.h"

namespace {

namespace fs = std::filesystem;

// The largest transverse aberration, in design units, of the rays a ray fan
// draws: each field point's rays along the pupil's line in the field's
// direction (measured along it) and across it (measured across), from the
// chief ray on the focal surface; NaN when the file is not a design.
double largestFanAberration(const std::string& path) {
    const std::optional<OpticalDesign> read = readDesignFile(path.substr(0, path.size() - 3), OpticalDesign{}).design;
    if (!read) return NAN;
    OpticalDesign design;
    try {
        design = withLaunchPlane(*read);
    } catch (const TraceFailure&) {
        return 0;
    }
    double largest = 0;
    for (const FieldPoint field : reportFieldPoints(design)) {
        const bool alongY = field == FieldPoint::Y || field == FieldPoint::MirroredY;
        auto landing = [&](double px, double py) {
            Ray ray = launchRayAt(design, field, px, py);
            traceRay(design, ray, TraceMode::LastSurfaceFrame);
            return ray;
        };
        try {
            const Ray chief = landing(0, 0);
            for (int k = 0; k < RAY_FAN_POINTS; ++k) {
                const double h = (-1 + (2.0 * k) / (RAY_FAN_POINTS - 1)) * design.semiAperture;
                try {
                    const Ray x = landing(h, 0);
                    largest = std::max(largest, std::fabs(alongY ? x.y - chief.y : x.x - chief.x));
                } catch (const TraceFailure&) {
                }
                try {
                    const Ray y = landing(0, h);
                    largest = std::max(largest, std::fabs(alongY ? y.x - chief.x : y.y - chief.y));
                } catch (const TraceFailure&) {
                }
            }
        } catch (const TraceFailure&) {
        }
    }
    return largest;
}

// Writes the sheet and the JSON of `design` (a path from `dir`) and runs the checker on them.
void expectSheetChecks(const TemporaryDirectory& dir, const std::string& design, const std::string& checkOptions) {
    const CommandRun html = runProgramIn(dir.path(), "report --format=html '" + design + "'");
    const CommandRun json = runProgramIn(dir.path(), "report --format=json '" + design + "'");
    ASSERT_EQ(html.status, EXIT_OK) << html.err;
    ASSERT_EQ(json.status, EXIT_OK) << json.err;
    std::ofstream(dir.prefix() + "sheet.html") << html.out;
    std::ofstream(dir.prefix() + "report.json") << json.out;
    const double fan = largestFanAberration(design.starts_with('/') ? design : dir.prefix() + design);
    ASSERT_TRUE(std::isfinite(fan)) << design;
    char fanOption[64];
    std::snprintf(fanOption, sizeof fanOption, "--fan-aberration=%.17g ", fan);
    const std::string command = std::string("python3 ") + QUANDOMETRIX_SHEET_CHECK + " '" + dir.prefix() + "sheet.html' '" +
                                dir.prefix() + "report.json' " + fanOption + checkOptions;
    EXPECT_EQ(std::system(command.c_str()), 0) << design;
}

TEST(DesignSheet, EveryFigureMatchesTheReportAndStaysInItsBox) {
    TemporaryDirectory dir("design-sheet");
    for (const char* name : {"cass8", "newton8", "rc8", "tilted6"}) {
        SCOPED_TRACE(name);
        // The tilted example's drawn gap between the beam and its secondary is its clearance.
        expectSheetChecks(dir, std::string(QUANDOMETRIX_EXAMPLES) + "/" + name + ".qd",
                          std::string(name) == "tilted6" ? "--clearance" : "");
    }
    const CommandRun made = runProgramIn(dir.path(), "new newtonian --aperture=10 --f-ratio=4 --field=0.5 --out=f4.qd");
    ASSERT_EQ(made.status, EXIT_OK) << made.err;
    expectSheetChecks(dir, "f4.qd", "");
}

TEST(DesignSheet, FiguresAsSvgFilesAndPngsBesideThem) {
    TemporaryDirectory dir("design-sheet-figures");
    fs::create_directory(dir.prefix() + "figures");
    const CommandRun run = runProgramIn(dir.path(), std::string("report --figures=figures --png ") + QUANDOMETRIX_EXAMPLES + "/cass8.qd");
    ASSERT_EQ(run.status, EXIT_OK) << run.err;
    for (const char* name : {"spots", "through_focus", "ray_fans", "layout", "footprints", "wavefront", "psf", "mtf",
                             "encircled_energy"}) {
        SCOPED_TRACE(name);
        const std::string svg = fileContents(dir.prefix() + "figures/" + name + ".svg");
        EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\""));
        const std::string png = fileContents(dir.prefix() + "figures/" + name + ".png");
        EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n")) << png.size();
    }
    const CommandRun refused = runProgramIn(dir.path(), std::string("report --png ") + QUANDOMETRIX_EXAMPLES + "/cass8.qd");
    EXPECT_EQ(refused.status, EXIT_USAGE);
    EXPECT_EQ(refused.err, "quandometrix report: --png needs --figures\n");
}

TEST(DesignSheet, PngWithoutRsvgConvertWritesNothing) {
    TemporaryDirectory dir("design-sheet-no-renderer");
    fs::create_directory(dir.prefix() + "figures");
    // The shell and the program are found by their paths; rsvg-convert is not found at all.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.path().c_str(), 1);
    const CommandRun run =
        runProgramIn(dir.path(), std::string("report --format=html --figures=figures --png ") + QUANDOMETRIX_EXAMPLES + "/cass8.qd");
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(run.status, EXIT_REPORT_NOT_WRITTEN);
    EXPECT_EQ(run.err, "quandometrix report: --png needs rsvg-convert (Debian's librsvg2-bin)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(dir.prefix() + "figures"));
}

// A word the shell passes on as it is.
std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST(DesignSheet, HostileNamesAppearAsText) {
    TemporaryDirectory dir("design-sheet-names");
    // Markup, quotes, an ampersand and a byte that is not UTF-8.
    const std::string name = "<b>x<i>&amp;\"q\"'\xff";
    fs::copy_file(std::string(QUANDOMETRIX_EXAMPLES) + "/cass8.qd", dir.prefix() + name + ".qd");
    const CommandRun html = runProgramIn(dir.path(), "report --format=html " + shellQuoted(name + ".qd"));
    const CommandRun json = runProgramIn(dir.path(), "report --format=json " + shellQuoted(name + ".qd"));
    ASSERT_EQ(html.status, EXIT_OK) << html.err;
    ASSERT_EQ(json.status, EXIT_OK) << json.err;
    EXPECT_EQ(html.out.find("<b>"), std::string::npos);
    EXPECT_EQ(html.out.find("<i>"), std::string::npos);
    EXPECT_NE(html.out.find("<h1>&lt;b&gt;x&lt;i&gt;&amp;amp;&quot;q&quot;&#39;\xEF\xBF\xBD: design sheet</h1>"), std::string::npos);
    std::ofstream(dir.prefix() + "sheet.html") << html.out;
    std::ofstream(dir.prefix() + "report.json") << json.out;
    // Every figure still parses as the same drawing, its name in its text alone.
    const std::string command = std::string("python3 ") + QUANDOMETRIX_SHEET_CHECK + " '" + dir.prefix() + "sheet.html' '" +
                                dir.prefix() + "report.json'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
