// The new command and the report's workshop figures through the real
// executable: every kind written as a file the report reads and traces, the
// refusals, the stock mirrors, and the figures the README and the guide
// quote, checked against the program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/layout_geometry.h"
#include "design/design_file.h"
#include "platform/exit_status.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

namespace {

using Json = nlohmann::ordered_json;

// Two levels above the test data directory, so that examples/, docs/ and README.md can be reached
// whatever directory the tests are started from.
const std::string REPOSITORY = std::string(QUANDOMETRIX_TEST_DATA) + "/../..";

// GoogleTest builds a new fixture for each test, so each has its own directory and cannot meet
// files left by another. The program runs inside that directory, so a bare name in its arguments
// and path(name) mean the same file.
class NewCommandTest : public ::testing::Test {
protected:
    // Runs `quandometrix ARGS` in the test's directory.
    CommandRun run(const std::string& args) { return runProgramIn(dir.path(), args); }
    // The arguments follow --format=json, so they may hold further options before the file name. A
    // wrong status is recorded without stopping, and the parse is still tried; output that is not
    // JSON makes it throw, which GoogleTest counts as a failure of the test.
    Json reportJson(const std::string& args) {
        const CommandRun report = run("report --format=json " + args);
        EXPECT_EQ(report.status, EXIT_OK) << report.err;
        return Json::parse(report.out);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    void writeDesign(const std::string& name, const std::vector<SurfaceValues>& surfaces, double aperture, double field) {
        OpticalDesign design;
        buildDesign(design, surfaces, aperture, field);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole file is on disk before the program is run on it. Binary mode keeps the line ends
        // as the writer made them.
        std::ofstream(path(name), std::ios::binary) << designFileText(design);
    }

    TemporaryDirectory dir{"new"};
};

// Arguments for `new`, without --out, which the test adds. The second Newtonian covers the options
// given in millimetres, and the last schiefspiegler a --case other than the default.
const char* const EVERY_KIND[] = {
    "newtonian --aperture=10 --f-ratio=5",
    "newtonian --aperture=150 --f-ratio=8 --units=mm --lit-field=20 --diagonal-to-focus=120 --field=0.4",
    "cassegrain --aperture=8 --primary-f-ratio=4 --f-ratio=12 --back-focus=6",
    "ritchey-chretien --aperture=10 --primary-f-ratio=3 --f-ratio=8 --back-focus=10",
    "dall-kirkham --aperture=8 --primary-f-ratio=4 --f-ratio=15 --back-focus=8",
    "gregorian --aperture=6 --primary-f-ratio=3 --f-ratio=15 --back-focus=5",
    "herschelian --aperture=6 --f-ratio=12 --tilt=2.5",
    "schiefspiegler --aperture=6 --f-ratio=40",
    "schiefspiegler --aperture=6 --f-ratio=40 --case=coma-free --field=0.2",
};

TEST_F(NewCommandTest, EveryKindWritesADesignTheReportReadsAndTraces) {
    for (const char* kind : EVERY_KIND) {
        SCOPED_TRACE(kind);
        // The name has no extension here, yet the file is looked for below as made.qd: the command
        // adds .qd itself.
        const CommandRun made = run(std::string("new ") + kind + " --out=made");
        // ASSERT leaves the whole test, so a kind that is not written also ends the loop; the
        // EXPECT lines below let the remaining kinds run.
        ASSERT_EQ(made.status, EXIT_OK) << made.err;
        EXPECT_EQ(made.err, "");
        const std::string text = fileContents(path("made.qd"));
        const auto design = parseDesignFile(text, OpticalDesign{});
        ASSERT_TRUE(design) << text;
        const Json report = reportJson("made.qd");
        EXPECT_TRUE(report["failure"].is_null());
        for (const Json& spot : report["spots"]) EXPECT_EQ(spot["lost"], 0);
        // The mirrors as large as their footprints light the whole field.
        for (const Json& point : report["workshop"]["illumination"]) EXPECT_EQ(point["fraction"], 1.0);
        // Obstructed or clear, never both.
        EXPECT_NE(report["workshop"]["obstruction"].is_null(), report["workshop"]["clearance"].is_null());
        // The next kind writes to the same name, and without --force `new` refuses a file that
        // exists.
        std::filesystem::remove(path("made.qd"));
    }
}

// 254 mm is 10 inches and 12.7 mm is 0.5 inch, while the focal ratio has no unit. Both commands
// therefore describe one telescope, and the report gives its lengths in inches.
TEST_F(NewCommandTest, MillimetresMakeTheSameTelescopeInInches) {
    ASSERT_EQ(run("new newtonian --aperture=254 --f-ratio=5 --lit-field=12.7 --units=mm --out=metric.qd").status, 0);
    ASSERT_EQ(run("new newtonian --aperture=10 --f-ratio=5 --lit-field=0.5 --out=imperial.qd").status, 0);
    const Json metric = reportJson("metric.qd");
    const Json imperial = reportJson("imperial.qd");
    EXPECT_NEAR(metric["aperture"].get<double>(), 10, 1e-12);
    // Looser than for the aperture, since these values come out of a trace whose starting lengths
    // may differ in their last bits after the conversion.
    for (const char* key : {"B.F.L.", "F/ratio", "Field diameter"})
        EXPECT_NEAR(metric["trace"][key].get<double>(), imperial["trace"][key].get<double>(), 1e-9) << key;
}

TEST_F(NewCommandTest, ExistingFileIsReplacedOnlyWithForce) {
    // Text that is no design: the refusal depends on the file being there, not on what it holds.
    std::ofstream(path("keep.qd")) << "notes";
    const CommandRun refused = run("new newtonian --aperture=8 --f-ratio=6 --out=keep.qd");
    EXPECT_EQ(refused.status, EXIT_USAGE);
    EXPECT_EQ(refused.err, "quandometrix new: keep.qd exists (--force replaces it)\n");
    // Shows that the old file was not opened for writing, and so emptied, before the refusal.
    EXPECT_EQ(fileContents(path("keep.qd")), "notes");
    const CommandRun forced = run("new newtonian --aperture=8 --f-ratio=6 --out=keep.qd --force");
    EXPECT_EQ(forced.status, EXIT_OK) << forced.err;
    // The notes could not be parsed, so a design here means that the old contents are gone.
    EXPECT_TRUE(parseDesignFile(fileContents(path("keep.qd")), OpticalDesign{}));
}

// Covers a missing kind, an unknown kind, missing or malformed values, options of another kind and
// dimensions that do not work. For example, a 0.2° tilt on a 6-inch f/10 mirror moves the focus
// only 60·sin 0.4° = 0.42 inch sideways, well inside the 3-inch half aperture.
TEST_F(NewCommandTest, BadOptionsPrintOneLineAndWriteNoFile) {
    const char* const BAD[] = {
        "",
        "--aperture=8 --out=x",
        "gizmo --aperture=8 --f-ratio=6 --out=x",
        "newtonian --aperture=8 --f-ratio=6",
        "newtonian --f-ratio=6 --out=x",
        "newtonian --aperture=eight --f-ratio=6 --out=x",
        "newtonian --aperture=8 --f-ratio=6 --out",
        "newtonian --aperture=8 --f-ratio=6 --tilt=3 --out=x",
        "newtonian --aperture=8 --f-ratio=6 --colour=red --out=x",
        "newtonian --aperture=8 --f-ratio=6 --units=cubits --out=x",
        "newtonian --aperture=8 --f-ratio=6 --diagonal-to-focus=2 --out=x",
        "newtonian --aperture=-8 --f-ratio=6 --out=x",
        "newtonian --aperture=8 --f-ratio=6 stray --out=x",
        "cassegrain --aperture=8 --f-ratio=12 --back-focus=6 --out=x",
        "cassegrain --aperture=8 --primary-f-ratio=4 --f-ratio=3 --back-focus=6 --out=x",
        "herschelian --aperture=6 --f-ratio=10 --tilt=0.2 --out=x",
        "schiefspiegler --aperture=6 --f-ratio=40 --case=both --out=x",
        "schiefspiegler --aperture=6 --f-ratio=40 --field=45 --out=x",
    };
    for (const char* args : BAD) {
        SCOPED_TRACE(args);
        const CommandRun refused = run(std::string("new ") + args);
        EXPECT_EQ(refused.status, EXIT_USAGE);
        EXPECT_EQ(refused.out, "");
        // Needed before the next check: on an empty string size() - 1 wraps round to npos, which
        // is also what find returns, and the two would agree.
        ASSERT_FALSE(refused.err.empty());
        // The first newline is the last character, so the message is one complete line.
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
        EXPECT_EQ(refused.err.rfind("quandometrix new: ", 0), 0u) << refused.err;
        // Both spellings are looked for, as the command adds .qd to a name without an extension.
        EXPECT_FALSE(std::filesystem::exists(path("x.qd")));
        EXPECT_FALSE(std::filesystem::exists(path("x")));
    }
}

TEST_F(NewCommandTest, StockDiagonalVignettesTheEdgesAndItsLossIsInMagnitudes) {
    std::filesystem::copy_file(REPOSITORY + "/examples/newton8.qd", path("newton8.qd"));
    // The baseline, with each mirror as large as its footprint. The workshop object is copied, not
    // bound by reference, because the report it belongs to is a temporary that ends with this
    // statement.
    const Json footprint = reportJson("newton8.qd")["workshop"];
    const Json stock = reportJson("--mirror=2:1.5 newton8.qd")["workshop"];
    // --mirror takes SURFACE:DIAMETER, so 2:1.5 fits a 1.5-inch mirror at surface 2, the diagonal.
    EXPECT_EQ(stock["stock_mirrors"], Json::parse(R"([{"surface": 2, "diameter": 1.5}])"));
    const Json& points = stock["illumination"];
    // The centre and four edge points; a shorter array stops the test before it is indexed.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0]["field"], "centre");
    EXPECT_EQ(points[0]["fraction"], 1.0);
    EXPECT_EQ(points[0]["light_loss_magnitudes"], 0.0);
    // The guide: the edges keep 92 to 94 % of their light, 0.07 to 0.10 magnitude lost.
    for (size_t k = 1; k < points.size(); ++k) {
        const double fraction = points[k]["fraction"].get<double>();
        // The limits are those of rounding to whole percents: 0.915 is the least that reads as 92
        // %, and anything below 0.945 reads as 94 % or less.
        EXPECT_GT(fraction, 0.915);
        EXPECT_LT(fraction, 0.945);
        // A fraction of 0.92, for instance, loses -2.5·log10(0.92) = 0.09 magnitude.
        EXPECT_DOUBLE_EQ(points[k]["light_loss_magnitudes"].get<double>(), -2.5 * std::log10(fraction));
    }
    EXPECT_NEAR(stock["fully_illuminated_field"].get<double>(), 0.169, 0.0005);
    EXPECT_LT(stock["fully_illuminated_field"].get<double>(), footprint["fully_illuminated_field"].get<double>());
    // The sizes the light needs do not change with what is fitted.
    EXPECT_EQ(stock["mirrors"], footprint["mirrors"]);

    // No diameter, a surface that is not a number, a negative diameter, a trailing comma, and two
    // surfaces that are not mirrors: newton8 has mirrors 1 and 2, and surface 3 is its focal
    // surface.
    for (const char* bad : {"--mirror=2", "--mirror=two:1.5", "--mirror=2:-1", "--mirror=2:1.5,", "--mirror=3:1",
                            "--mirror=0:1"}) {
        SCOPED_TRACE(bad);
        const CommandRun refused = run(std::string("report ") + bad + " newton8.qd");
        EXPECT_EQ(refused.status, EXIT_USAGE);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
    }
}

// The figures that the README and the guide quote, from the program.
TEST_F(NewCommandTest, DocumentedFiguresAreTheProgramsOwn) {
    const std::string readme = fileContents(REPOSITORY + "/README.md");
    const std::string guide = fileContents(REPOSITORY + "/docs/guide.md");

    // A 45° flat in front of an 8-inch f/6 paraboloid: the beam is 8·cos 45°
    // = 5.657 inches wide in the plane of the tilts, the Trace F/ratio 7.25.
    writeDesign("flat45.qd", {{0, 0, 45, 40}, {96, 1, 0, 48}, {0, 0, 0, 0}}, 8, 0);
    const Json flat = reportJson("flat45.qd");
    // Footprints count from 0, so this is surface 2. The flat's tilt narrows the beam in x only,
    // and y keeps the full 8 inches.
    const Json& paraboloid = flat["footprints"][1];
    EXPECT_NEAR(paraboloid["x"][1].get<double>() - paraboloid["x"][0].get<double>(), 8 * std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(paraboloid["y"][1].get<double>() - paraboloid["y"][0].get<double>(), 8, 1e-9);
    EXPECT_NEAR(flat["trace"]["F/ratio"].get<double>(), 7.25, 0.005);
    // The paraxial ratio ignores the narrowed beam: focal length 96/2 = 48 over the aperture 8
    // gives 6.
    EXPECT_NEAR(flat["workshop"]["focal_ratio_paraxial"].get<double>(), 6, 1e-6);
    for (const std::string& text : {readme, guide}) {
        EXPECT_NE(text.find("5.657 × 8 inches"), std::string::npos);
        EXPECT_NE(text.find("7.25"), std::string::npos);
    }

    // B.F.L. three quarters of the way from the paraxial to the marginal focus.
    writeDesign("sphere.qd", {{48, 0, 0, 24}, {0, 0, 0, 0}}, 8, 0);
    const Json sphere = reportJson("sphere.qd")["trace"];
    const double paraxial = (sphere["l's"].get<double>() + sphere["l't"].get<double>()) / 2;
    const double marginal = (sphere["L'S"].get<double>() + sphere["L'T"].get<double>()) / 2;
    // By geometry the marginal ray of this sphere, with sin θ = 4/48, crosses the axis at 48 −
    // 24/cos θ = 23.916, about 0.084 short of the paraxial 24. A clear gap is required first, or
    // the three-quarter point below would fit any fraction.
    EXPECT_GT(paraxial - marginal, 0.05);
    EXPECT_NEAR(sphere["B.F.L."].get<double>(), paraxial + 0.75 * (marginal - paraxial), 1e-12);
    EXPECT_NE(guide.find("three quarters of the way from the paraxial to the marginal focus"), std::string::npos);
    EXPECT_NE(guide.find("circle of least confusion"), std::string::npos);
    EXPECT_NE(readme.find("circle of least confusion"), std::string::npos);

    // The tilted example clears its beam by 60·sin 5° − 3 − 1.5 = 0.73 inch on
    // axis, and by the report's 0.308502 over its 0.2° field.
    std::filesystem::copy_file(REPOSITORY + "/examples/tilted6.qd", path("tilted6.qd"));
    const CommandRun tilted = run("report tilted6.qd");
    EXPECT_NE(tilted.out.find("  Clearance                       0.308502\n"), std::string::npos) << tilted.out;
    EXPECT_NE(guide.find("0.308502"), std::string::npos);
    // The 5° is twice the primary's 2.5° tilt, since reflection doubles the angle.
    EXPECT_NEAR(60 * std::sin(5 * M_PI / 180) - 3 - 1.5, 0.73, 0.005);
    EXPECT_NE(guide.find("60·sin 5° = 5.23"), std::string::npos);
    // The 60 inches run along the tilted beam, so they are the hypotenuse and the sine applies;
    // the tangent would give 5.25.
    EXPECT_EQ(guide.find("60·tan 5°"), std::string::npos);

    // The guide's Newtonian diagonal and obstruction.
    std::filesystem::copy_file(REPOSITORY + "/examples/newton8.qd", path("newton8.qd"));
    const CommandRun newton = run("report newton8.qd");
    // At 45° the flat's long axis is √2 times its short one: 1.696906·1.414214 = 2.399788.
    EXPECT_NE(newton.out.find("        2      2.399788      1.696906      2.399788      0.094895  elliptical flat\n"),
              std::string::npos)
        << newton.out;
    // From the short axis over the 8-inch aperture: 1.696906/8 = 21.21 %, and its square is 4.50
    // %.
    EXPECT_NE(newton.out.find("21.21 % by diameter,   4.50 % by area"), std::string::npos) << newton.out;
    EXPECT_NE(guide.find("1.696906 by 2.399788"), std::string::npos);
    EXPECT_NE(guide.find("21.21 % and 4.50 %"), std::string::npos);

    // In JSON the focal surface's axis is reflected back toward the last
    // mirror, and the -x field's light travels toward +x in the layout's
    // frame for an even number of mirrors, toward -x for an odd number.
    const Json newtonJson = reportJson("newton8.qd");
    const Json& axes = newtonJson["layout"]["axes"];
    // Index 2 is the focal surface and index 1 the diagonal, the last mirror; a reversed axis has
    // the opposite x.
    EXPECT_NEAR(axes[2][0].get<double>(), -axes[1][0].get<double>(), 1e-12);
    EXPECT_NE(readme.find("reflected there as if the focal surface were a mirror"), std::string::npos);
    EXPECT_NE(readme.find("toward +x when the design has an even number of mirrors"), std::string::npos);
    struct Parity {
        std::vector<SurfaceValues> surfaces;
        double travelSign;
    };
    // Two mirrors, a paraboloid and a 45° flat, then the paraboloid alone; the last surface in
    // each list is the focal surface and does not count.
    for (const Parity& p : {Parity{{{96, 1, 0, 40}, {0, 0, 45, 8}, {0, 0, 0, 0}}, +1},
                            Parity{{{96, 1, 0, 48}, {0, 0, 0, 0}}, -1}}) {
        OpticalDesign design;
        // The field must not be zero: rays parallel to the axis would have no x travel whose sign
        // could be tested.
        buildDesign(design, p.surfaces, 8, 0.25);
        const LayoutGeometry layout = computeLayoutGeometry(design);
        for (const LayoutRay& ray : layout.rays) {
            if (ray.field != FieldPoint::MinusX) continue;
            // From the start of the entrance stub to surface 1.
            EXPECT_GT((ray.points[1].x - ray.points[0].x) * p.travelSign, 0);
        }
    }
}

}  // namespace
