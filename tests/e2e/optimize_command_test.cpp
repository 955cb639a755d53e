// The optimize command through the real executable: the design it writes,
// the input it leaves alone, its JSON, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "analysis/residual_table.h"
#include "design/design_file.h"
#include "platform/exit_status.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string EXAMPLES = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";

// Each test begins with a directory that holds tilted6.qd and nothing else, which is what lets the
// tests compare the complete list of files afterwards.
class OptimizeCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(EXAMPLES + "tilted6.qd", dir.path() + "/tilted6.qd");
        // Kept to show later that the command left the input's bytes as they were.
        input = fileContents(dir.path() + "/tilted6.qd");
    }

    CommandRun optimize(const std::string& args) { return runProgramIn(dir.path(), "optimize " + args); }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        // A directory is iterated in no specified order, so the names are sorted before they are
        // compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    OpticalDesign written(const std::string& name) const {
        // A file that does not parse gives a default design, so the caller's comparison of values
        // fails instead of an empty optional being read.
        return parseDesignFile(fileContents(dir.path() + "/" + name), OpticalDesign{}).value_or(OpticalDesign{});
    }

    TemporaryDirectory dir{"optimize"};
    std::string input;
};

TEST_F(OptimizeCommandTest, WritesTheOptimisedDesignBesideTheInputAndLeavesTheInput) {
    // The double quotes are for the shell, which would otherwise take the apostrophe in Coma'T as
    // the start of a quoted string.
    const CommandRun run = optimize("tilted6.qd --vary=2.tilt \"--target=Coma'T=0\"");
    EXPECT_EQ(run.status, EXIT_OK) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fileContents(dir.path() + "/tilted6.qd"), input);
    // Without --out the result goes to the input's name with -opt added. It sorts first because
    // '-' comes before '.' in byte order.
    ASSERT_EQ(files(), (std::vector<std::string>{"tilted6-opt.qd", "tilted6.qd"}));
    const OpticalDesign design = written("tilted6-opt.qd");
    EXPECT_NEAR(design.surface(2).tiltDeg, -6.626367, 1e-6);
    // The bound is scaled by the primary's radius of 240, giving 2.4e-7, since the design read
    // back has been rounded to the file's digits.
    EXPECT_LT(std::abs(computeResidualTable(design).comaTangential), 1e-9 * 240);
    EXPECT_NE(run.out.find("2.tilt                -5.000000000      -6.626367030"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the merit fell"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nmerit (the targets given) 0.001221160 before"), std::string::npos) << run.out;
}

// Without a target the merit is the RMS wavefront over the five field points,
// each operand weighted 1/√5, and both outputs say so.
TEST_F(OptimizeCommandTest, WithoutATargetTheMeritIsTheRmsWavefrontAndSaysSo) {
    // focus.tilt is the tilt of the focal surface, which is surface 3 in this design.
    const CommandRun text = optimize("tilted6.qd --vary=focus.tilt");
    ASSERT_EQ(text.status, EXIT_OK) << text.err;
    EXPECT_NE(text.out.find("\nmerit (RMS wavefront over the field, waves) "), std::string::npos) << text.out;
    // The weight 1/√5 = 0.4472 prints as 0.447.
    for (const char* row : {"\nWFE.centre          0.000000     0.447 ", "\nWFE.+y              0.000000     0.447 "})
        EXPECT_NE(text.out.find(row), std::string::npos) << text.out;
    // A separate output name keeps the first run's tilted6-opt.qd, so that the two results can be
    // compared at the end.
    const CommandRun run = optimize("tilted6.qd --vary=focus.tilt --out=json.qd --format=json");
    ASSERT_EQ(run.status, EXIT_OK) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["merit"]["used"], "rms_wavefront");
    ASSERT_EQ(json["operands"].size(), 5u);
    EXPECT_EQ(json["operands"][0]["name"], "WFE.centre");
    EXPECT_EQ(json["operands"][4]["name"], "WFE.+y");
    EXPECT_DOUBLE_EQ(json["operands"][0]["weight"].get<double>(), 1 / std::sqrt(5.0));
    EXPECT_TRUE(json["merit"]["fell"]);
    // Exact equality: the output format must not change the search, and both tilts went through
    // the same file format.
    EXPECT_EQ(written("json.qd").surface(3).tiltDeg, written("tilted6-opt.qd").surface(3).tiltDeg);
}

TEST_F(OptimizeCommandTest, JsonGivesTheValuesAndEachIterationsMerit) {
    // Surface 2's tilt may move between -10 and 0, and surface 1's follows it at -0.5 times. The
    // loaded tilts, -5 and 2.5, already satisfy the tie. In the target, 0.0005 is the value sought
    // and the 2 after @ its weight.
    const CommandRun run = optimize("tilted6.qd --vary=2.tilt:-10:0,1.tilt=-0.5*2.tilt \"--target=Coma'T=0.0005@2\" "
                                    "--out=new.qd --format=json");
    ASSERT_EQ(run.status, EXIT_OK) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["out"], "new.qd");
    ASSERT_EQ(json["variables"].size(), 2u);
    EXPECT_EQ(json["variables"][1]["master"], "2.tilt");
    // Multiplying by -0.5 is exact in binary floating point, so the tie can be tested without a
    // tolerance.
    EXPECT_EQ(json["variables"][1]["after"].get<double>(), -0.5 * json["variables"][0]["after"].get<double>());
    EXPECT_EQ(json["operands"][0]["name"], "Coma'T");
    EXPECT_EQ(json["operands"][0]["weight"], 2.0);
    EXPECT_NEAR(json["operands"][0]["after"].get<double>(), 0.0005, 1e-12);
    EXPECT_TRUE(json["merit"]["fell"]);
    EXPECT_EQ(json["merit"]["used"], "targets");
    ASSERT_FALSE(json["iterations"].empty());
    // The history ends at the merit that is reported for the finished design.
    EXPECT_EQ(json["iterations"].back(), json["merit"]["after"]);
    // A double needs 17 significant digits to survive being written and read, so the file's tilt
    // is compared with a small tolerance.
    const OpticalDesign design = written("new.qd");
    // The file holds 16 significant digits.
    EXPECT_NEAR(design.surface(2).tiltDeg, json["variables"][0]["after"].get<double>(), 1e-14);
}

// Naming the input in --out is consent enough: it is overwritten without a --force option, and no
// -opt file appears beside it.
TEST_F(OptimizeCommandTest, TheInputIsReplacedOnlyWhenNamedAsTheOutput) {
    const CommandRun run = optimize("tilted6.qd --vary=2.tilt \"--target=Coma'T=0\" --out=tilted6.qd");
    EXPECT_EQ(run.status, EXIT_OK) << run.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"tilted6.qd"}));
    EXPECT_NEAR(written("tilted6.qd").surface(2).tiltDeg, -6.626367, 1e-6);
}

TEST_F(OptimizeCommandTest, AStartingDesignThatDoesNotTraceWritesNothing) {
    OpticalDesign design;
    // The mirror's radius is 4 but the aperture is 10, so a marginal ray at height 5 passes
    // outside the sphere and never meets it.
    buildDesign(design, {{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0);
    std::ofstream(dir.path() + "/small.qd", std::ios::binary) << designFileText(design);
    const CommandRun run = optimize("small.qd --vary=1.conic");
    // A design that cannot be traced has its own status, apart from that of a bad command line.
    EXPECT_EQ(run.status, EXIT_TRACE_FAILED);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quandometrix optimize: small.qd does not trace; nothing was written\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"small.qd", "tilted6.qd"}));
}

TEST_F(OptimizeCommandTest, BadCommandLinesAndFilesWriteNothing) {
    // Among the cases that depend on the design, -3:-1 excludes the starting tilt of -5, and
    // 2*3.tilt follows a value that is not itself being varied. The starts are drawn between a
    // variable's bounds, so --starts=4 fails where none are given.
    const struct {
        const char* args;
        // Null where the wording is left open; such a case must still give one line with the
        // command's prefix.
        const char* message;
    } cases[] = {
        {"tilted6.qd", "nothing to vary (--vary=2.tilt,...)"},
        {"--vary=2.tilt", "no design file"},
        {"tilted6.qd --vary=2.bend", "unknown variable '2.bend' (N.radius, N.conic, N.tilt, N.separation, focus or focus.tilt)"},
        {"tilted6.qd --vary=7.tilt", "the design has no such value at surface 7"},
        {"tilted6.qd --vary=2.tilt:-3:-1", "the design's value lies outside its bounds at surface 2"},
        {"tilted6.qd --vary=2.tilt:x:1", "bounds are written VAR:MIN:MAX (either may be empty), not '2.tilt:x:1'"},
        {"tilted6.qd --vary=2.tilt=2*3.tilt", "a tied value follows a value that is not free at surface 2"},
        {"tilted6.qd --vary=2.tilt --target=Coma=0", nullptr},
        {"tilted6.qd --vary=2.tilt --target=WFE.x=0",
         "unknown operand 'WFE.x' (a label of the residual table, -field.LABEL, +field.LABEL, or RMS., WFE. or Strehl. "
         "before centre, -x, +x, -y or +y)"},
        {"tilted6.qd --vary=2.tilt \"--target=Coma'T=0@0\"", nullptr},
        {"tilted6.qd --vary=2.tilt --starts=4", "--starts needs a variable with both bounds (VAR:MIN:MAX) to draw the starts from"},
        {"tilted6.qd --vary=2.tilt --starts=0", "--starts needs a whole number from 1 to 100000, not '0'"},
        {"tilted6.qd --vary=2.tilt --format=xml", "unknown format 'xml' (text or json)"},
        {"tilted6.qd --vary=2.tilt --speed=9", "unknown option '--speed=9'"},
        {"tilted6.qd --vary=2.tilt --out", "--out needs a value"},
        {"missing.qd --vary=2.tilt", "cannot read missing.qd: no such file"},
    };
    for (const auto& c : cases) {
        const CommandRun run = optimize(c.args);
        EXPECT_EQ(run.status, EXIT_USAGE) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
        EXPECT_TRUE(run.err.starts_with("quandometrix optimize: ")) << run.err;
        if (c.message) {
            EXPECT_EQ(run.err, "quandometrix optimize: " + std::string(c.message) + "\n") << c.args;
        }
        // Checked after each case, so a stray tilted6-opt.qd is blamed on the command line that
        // left it.
        EXPECT_EQ(files(), (std::vector<std::string>{"tilted6.qd"})) << c.args;
    }
    EXPECT_EQ(fileContents(dir.path() + "/tilted6.qd"), input);
}

TEST_F(OptimizeCommandTest, AnOutputThatCannotBeWrittenIsAnOutputError) {
    // The arguments are good and the design traces, so only the missing directory can fail. The
    // empty output below shows that no results are printed for a design that was not saved.
    const CommandRun run = optimize("tilted6.qd --vary=2.tilt --out=no/such/dir/x.qd");
    EXPECT_EQ(run.status, EXIT_OUTPUT_ERROR);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quandometrix optimize: cannot write no/such/dir/x.qd\n");
}

}  // namespace
