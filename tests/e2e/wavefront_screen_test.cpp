// The wavefront screen (Alt+W) in scripted sessions: its rows for an example
// design against the report's JSON for the same file, the key that hands back
// to the text bar, and the key ignored without a design.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_colours.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/scripted_session.h"
#include "tests/support/temporary_directory.h"

namespace {

using Json = nlohmann::ordered_json;

// The test data path is set at build time; the examples directory is reached by going up from it,
// and the trailing slash lets a bare file name be appended.
const std::string EXAMPLES = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";
constexpr int FIRST_FIELD_ROW = 5;
constexpr int ROWS_PER_FIELD = 3;

// Stops at the first token that is not a number, so a stray word shortens the result. Callers
// check the count before they index into it.
std::vector<double> numbersIn(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// The report's three largest terms from Z4 on that print as other than zero.
std::vector<Json> largestPrintedTerms(const Json& zernike) {
    std::vector<Json> terms;
    // Terms below index 4 are left out because the screen shows figures with piston and tilt
    // removed.
    for (const Json& z : zernike)
        if (z["index"].get<int>() >= 4) terms.push_back(z);
    // Sorted by magnitude, so -0.3 comes before 0.2. The stable sort keeps terms of equal size in
    // the report's order, which makes the expected rows definite.
    std::stable_sort(terms.begin(), terms.end(), [](const Json& a, const Json& b) {
        return std::fabs(a["coefficient_waves"].get<double>()) > std::fabs(b["coefficient_waves"].get<double>());
    });
    std::vector<Json> printed;
    // 0.00005 is half of the fourth decimal: a term of 0.00004 would print as 0.0000 and is
    // dropped. The result may therefore hold fewer than three terms, or none.
    for (const Json& z : terms)
        if (printed.size() < 3 && std::fabs(z["coefficient_waves"].get<double>()) >= 0.00005) printed.push_back(z);
    return printed;
}

TEST(WavefrontScreen, RowsOfEachExampleMatchTheReportsJson) {
    TemporaryDirectory dir;
    for (const char* name : {"cass8", "newton8"}) {
        SCOPED_TRACE(name);
        ScriptedSession session(std::string("L") + name + "<Enter><Alt-W><shot wave>");
        // The script names only the bare design, so the prefix has to be in place before run()
        // plays the keys.
        session.state().designPathPrefix = EXAMPLES;
        ASSERT_EQ(session.run(), 0);
        const PcDisplay& wave = session.shot("wave");
        const CommandRun run = runProgramIn(dir.path(), "report --format=json " + EXAMPLES + name + ".qd");
        ASSERT_EQ(run.status, 0) << run.err;
        const Json json = Json::parse(run.out);

        // The title is 12 characters up to the name and one blank after it, hence 13 plus the
        // name's length: columns 1 to 18 for cass8.
        EXPECT_EQ(textAt(wave, 1, 1, 13 + static_cast<int>(std::string(name).size())),
                  std::string(" Wavefront: ") + name + " ")
            << screenDump(wave);
        EXPECT_EQ(wave.cell(1, 2).fg, colour::BLACK);
        EXPECT_EQ(wave.cell(1, 2).bg, colour::LIGHT_GREY);
        EXPECT_EQ(textAt(wave, 2, 1, 24), "In waves of .000022 inch") << screenDump(wave);
        const std::vector<std::string> labels = {"Center", "- Field X", "+ Field X", "- Field Y", "+ Field Y"};
        // The labels below are taken by index in the order of the report's entries, centre first.
        ASSERT_EQ(json["wavefront"].size(), json["spots"].size());
        for (size_t i = 0; i < json["wavefront"].size(); ++i) {
            const Json& field = json["wavefront"][i];
            // Each field takes three rows, one per term: field 0 starts on row 5, field 1 on row 8
            // and field 4 on row 17.
            const int row = FIRST_FIELD_ROW + ROWS_PER_FIELD * static_cast<int>(i);
            SCOPED_TRACE(field["field"].get<std::string>());
            EXPECT_EQ(textAt(wave, row, 1, 10), labels[i] + std::string(10 - labels[i].size(), ' ')) << screenDump(wave);
            // RMS, P-V, Strehl and obstruction, each to its four printed decimals.
            const std::vector<double> figures = numbersIn(textAt(wave, row, 11, 46));
            ASSERT_EQ(figures.size(), 4u) << screenDump(wave);
            const char* keys[] = {"rms_waves", "pv_waves", "strehl", "obstructed_fraction"};
            // Half a unit of the fourth decimal is the most that rounding can move a figure:
            // 0.12344 prints as 0.1234, which is 0.00004 away.
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(figures[k], field[keys[k]].get<double>(), 0.5e-4) << keys[k];
            const std::vector<Json> terms = largestPrintedTerms(field["zernike"]);
            for (int t = 0; t < ROWS_PER_FIELD; ++t) {
                const std::string text = textAt(wave, row + t, 47, 80);
                // Rows without a term must be blank over all 34 columns, 47 to 80, so that nothing
                // of another term shows there.
                if (t >= static_cast<int>(terms.size())) {
                    EXPECT_EQ(text, std::string(34, ' ')) << screenDump(wave);
                    continue;
                }
                // The first 8 characters, columns 47 to 54, hold the coefficient; the name starts
                // at offset 9, column 56, and has 25 columns up to 80.
                EXPECT_NEAR(std::stod(text.substr(0, 8)), terms[t]["coefficient_waves"].get<double>(), 0.5e-4);
                // Converted before it is padded, since the display holds one byte per cell while a
                // UTF-8 letter can take several. The resize also cuts a name longer than 25.
                std::string shownName = utf8NameToCp437(terms[t]["name"].get<std::string>());
                shownName.resize(25, ' ');
                EXPECT_EQ(text.substr(9), shownName) << screenDump(wave);
            }
        }
    }
}

TEST(WavefrontScreen, AnyKeyHandsBackToTheTextBarUnderTheScreen) {
    // From the text bar after Load and from the graphics bar after Plot; the
    // key that ends the screen ("D", Escape) is not taken as a command.
    struct Case {
        const char* script;
        // Selects the expected label below: 1 stands for Load at column 5, the other value for
        // Plot at column 43.
        int highlighted;
    } cases[] = {{"Lcass8<Enter><Alt-W><shot wave>D<shot back>", 1}, {"Lcass8<Enter>P<Alt-W><shot wave><Esc><shot back>", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedSession session(c.script);
        session.state().designPathPrefix = EXAMPLES;
        ASSERT_EQ(session.run(), 0);
        const PcDisplay& wave = session.shot("wave");
        const PcDisplay& back = session.shot("back");
        EXPECT_FALSE(wave.inGraphicsMode());
        EXPECT_EQ(textAt(wave, 23, 1, 30), "    Press any key for the menu") << screenDump(wave);
        // Only row 23 may change when the menu bar returns; the wavefront figures above it have to
        // stay.
        for (int row = 1; row <= 22; ++row) EXPECT_EQ(back.rowText(row), wave.rowText(row)) << screenDump(back);
        const std::string label = c.highlighted == 1 ? "Load" : "Plot";
        const int column = c.highlighted == 1 ? 5 : 43;
        EXPECT_EQ(textAt(back, 23, column, column + 3), label) << screenDump(back);
        EXPECT_EQ(back.cell(23, column).bg, colour::LIGHT_GREY) << "the item run last stays highlighted";
        EXPECT_EQ(textAt(back, 23, 1, 4), "    ");
    }
}

// The same keyless screen is captured before and after Alt+W, and the text of all 25 rows must
// agree.
TEST(WavefrontScreen, KeyDoesNothingWithoutADesign) {
    ScriptedSession session("<shot help><Alt-W><shot ignored>");
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& help = session.shot("help");
    const PcDisplay& ignored = session.shot("ignored");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ignored.rowText(row), help.rowText(row)) << screenDump(ignored);
}

TEST(WavefrontScreen, DesignWithoutAMirrorSaysSoAndHandsBack) {
    ScriptedSession session("<Alt-W><shot wave>x<shot back>");
    // The last surface is the focal plane, so a list of one surface gives a design with no mirror
    // at all.
    buildDesign(session.state().design, {{0, 0, 0, 0}}, 4, 0);
    // This script has no Load step, so the flag is set by hand before run(); without a design the
    // key would be ignored.
    session.state().design.designLoaded = true;
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& wave = session.shot("wave");
    EXPECT_EQ(textAt(wave, FIRST_FIELD_ROW, 1, 13), "No wavefront:") << screenDump(wave);
    EXPECT_EQ(textAt(session.shot("back"), 23, 5, 8), "Load") << screenDump(session.shot("back"));
}

TEST(WavefrontScreen, FiguresFollowTheSessionsWavelength) {
    // At 550 nm instead of 0.000022 inch (558.8 nm) every wave figure of the
    // same optical path difference is 558.8/550 times as large.
    ScriptedSession session("Lcass8<Enter><Alt-W><shot wave>");
    session.state().designPathPrefix = EXAMPLES;
    // 550 nm is 550e-6 mm, and dividing by 25.4 gives 2.165354E-5 inch, the value expected in the
    // note on row 2.
    session.state().wavelength = 550e-6 / 25.4;
    ASSERT_EQ(session.run(), 0);
    const PcDisplay& wave = session.shot("wave");
    EXPECT_EQ(textAt(wave, 2, 1, 53), "In waves of 2.165354E-5 inch, piston and tilt removed") << screenDump(wave);
    // Row 8 is the second field, which matches entry 1 of the report's wavefront list.
    const std::vector<double> edge = numbersIn(textAt(wave, FIRST_FIELD_ROW + ROWS_PER_FIELD, 11, 46));
    ASSERT_EQ(edge.size(), 4u);
    TemporaryDirectory dir;
    const Json json = Json::parse(runProgramIn(dir.path(), "report --format=json " + EXAMPLES + "cass8.qd").out);
    // The report runs at its default wavelength, so its RMS is scaled by 1.016: 0.1000 becomes
    // 0.1016.
    EXPECT_NEAR(edge[0], json["wavefront"][1]["rms_waves"].get<double>() * 558.8 / 550, 1e-4);
}

// The launcher's --units and --wavelength reach the session: the Trace
// screen's LA'toler scales with the wavelength and the wavefront screen
// names it in the design's unit.
TEST(WavefrontScreen, LauncherOptionsSetTheSessionsWavelength) {
    TemporaryDirectory dir;
    // The design is copied into the working directory, where the bare name in the key script finds
    // it.
    std::filesystem::copy_file(EXAMPLES + "cass8.qd", dir.path() + "/cass8.qd");
    // The temporary stream closes at the end of this statement, so the keys are on disk before the
    // program starts.
    std::ofstream(dir.path() + "/keys.txt") << "Lcass8<Enter>T<shot trace><Alt-W><shot wave>";
    // Runs the program once and returns the tolerance from the Trace screen with row 2 of the
    // wavefront screen. Each run gets its own shots directory, so results do not mix.
    const auto session = [&](const std::string& options, const std::string& shots) {
        const CommandRun run = runProgramIn(dir.path(), options + " --keys=keys.txt --shots=" + shots);
        // A fatal assertion cannot be used in a lambda that returns a value, so failures are
        // recorded and the run goes on.
        EXPECT_EQ(run.status, 0) << run.err;
        const auto rows = [&](const std::string& shot) {
            return Json::parse(fileContents(dir.path() + "/" + shots + "/" + shot + ".json"))["rows"];
        };
        // LA'toler, the fourth figure of row 12, after the box's "│" (three bytes of UTF-8).
        const std::vector<double> row12 = numbersIn(rows("trace")[11].get<std::string>().substr(3));
        EXPECT_EQ(row12.size(), 4u);
        // Falls back to 0 when the row did not parse, so a failed count is not followed by a read
        // past the end.
        const double tolerance = row12.size() == 4 ? row12[3] : 0;
        return std::pair{tolerance, rows("wave")[1].get<std::string>()};
    };
    const auto [tolerance, defaultNote] = session("", "default");
    EXPECT_EQ(defaultNote.substr(0, 24), "In waves of .000022 inch");
    const auto [scaled, note] = session("--wavelength=550", "green");
    EXPECT_NEAR(scaled, tolerance * 550 / 558.8, 1e-6);
    EXPECT_EQ(note.substr(0, 28), "In waves of 2.165354E-5 inch");
    const auto [same, metricNote] = session("--units=mm", "metric");
    EXPECT_EQ(metricNote.substr(0, 23), "In waves of .0005588 mm");
    // 0.000022 inch is 0.0005588 mm, a number 25.4 times as large, and the tolerance grows in step
    // with it.
    EXPECT_NEAR(same, tolerance * 25.4, 1e-6) << "the inch design read as millimetres: its wavelength in mm";
}

}  // namespace
