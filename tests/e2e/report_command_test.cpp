// The report command through the real executable: its residual values
// against the Trace screen of a session that loads the same file, its keys,
// its spot picture against the Plot command's pixels, and its exit statuses.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/airy_radius.h"
#include "analysis/print_using.h"
#include "analysis/residual_table.h"
#include "design/design_file.h"
#include "platform/exit_status.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/layout_svg_check.h"
#include "tests/support/png_bitmap.h"
#include "tests/support/shell_command.h"
#include "tests/support/scripted_session.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/trace_screen_fields.h"

namespace {

using Json = nlohmann::ordered_json;

// Fixture for the report command. GoogleTest builds a new one for each test, so the tests share no
// files. Commands run with the fixture's directory as their working directory, which is why design
// files and output pictures are named without a path in the arguments.
class ReportCommandTest : public ::testing::Test {
protected:
    // Runs `quandometrix report ARGS` in the test's directory.
    CommandRun report(const std::string& args) { return runProgramIn(dir.path(), "report " + args); }

    // Binary mode keeps the CR LF pairs of the hand-written design files exactly as given. The
    // stream is a temporary that closes at the end of the statement, so the file is complete on
    // disk before the next command reads it.
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() + "/" + name, std::ios::binary) << text;
    }

    // Builds a design, saves it as name.qd and returns the design as it was before being turned
    // into text. Tests that compare exact bits do not use the returned values directly: they pass
    // them through designFileText and parseDesignFile first, so that both sides start from the
    // numbers the file holds.
    OpticalDesign writeDesign(const std::string& name, const std::vector<SurfaceValues>& surfaces, double aperture,
                              double field) {
        OpticalDesign design;
        buildDesign(design, surfaces, aperture, field);
        writeFile(name + ".qd", designFileText(design));
        return design;
    }

    // The same file loaded in a session, then the session's keys.
    const PcDisplay& loadedThen(ScriptedSession& session) {
        // The session has to run before its shot exists. "after" is the name given by the "<shot
        // after>" that callers put at the end of their keys. Callers keep the session in a local
        // variable for as long as they read the display.
        session.run();
        return session.shot("after");
    }
    // Gives the keys up to the point where the design is loaded; the caller appends the command to
    // look at, "T" for Trace or "P" for Plot, and the shot. The name goes in without its .qd
    // extension.
    std::string loadKeys(const std::string& name) { return "<F10>" + dir.prefix() + "<Enter>L" + name + "<Enter>"; }

    TemporaryDirectory dir{"report"};
};

// Designs that trace, and designs that stop at a failure.
struct NamedDesign {
    // Serves as the file's base name, as the name typed in the session and as the prefix of
    // failure messages.
    const char* name;
    // Radius, conic, tilt in degrees and separation to the next surface. The last entry is the
    // focal plane, so the mirrors are one fewer than the surfaces.
    std::vector<SurfaceValues> surfaces;
    double aperture;
    // Field angle in degrees. With 0 the report has a centre spot alone and leaves out the keys
    // that belong to the field, such as "-field" and "+field".
    double field;
};
// Tests pick these by index: 0 for cass, 1 for newton, 2 for tilted3, 4 for missing and 5 for
// parallel. Several also spell the file name out in their arguments, so a new design belongs at
// the end and a renamed one needs those strings changed too.
const NamedDesign DESIGNS[] = {
    {"cass", {{100, 1, 0, 30}, {-60, 4, 0, 60}, {0, 0, 0, 0}}, 10, 0.5},
    {"newton", {{60, 1, 0, 25}, {0, 0, 45, 5}, {0, 0, 0, 0}}, 6, 0},
    {"tilted3", {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25},
    {"sphere", {{48.002, 0, 0, 24}, {0, 0, 0, 0}}, 6, 0.25},
    // Field rays miss the small secondary: the trace stops at the - field edge.
    {"missing", {{100, 1, 0, 30}, {-6, 0, 0, 60}, {0, 0, 0, 0}}, 10, 10},
    // A flat alone sends the light on parallel: the trace stops at the first marginal ray.
    {"parallel", {{0, 0, 0, 30}, {0, 0, 0, 0}}, 6, 0},
};

// The value the screen shows in a field: what the report's value prints as
// in that field, or blanks where the report has none.
void expectPrinted(const PcDisplay& screen, const ScreenField& f, int columnOffset, const Json& value,
                   const std::string& where, bool failed) {
    // The failure report over the partial table covers its odd rows.
    if (failed && f.row % 2 == 1) return;
    // The last column is inclusive, hence the -1: a field 14 wide starting at column 20 is read
    // from 20 to 33. The offset moves the same field to the columns of the + field edge.
    const std::string shown = textAt(screen, f.row, f.column + columnOffset, f.column + columnOffset + f.width - 1);
    if (value.is_null()) {
        EXPECT_EQ(trimmed(shown), "") << where << screenDump(screen);
        return;
    }
    // Compared untrimmed, so the padding and the place of the decimal point have to agree as well
    // as the digits.
    EXPECT_EQ(shown, printUsing(value.get<double>(), pictureOfWidth(f.width))) << where << screenDump(screen);
}

// The report's number is the record's, bit for bit.
void expectSameBits(const Json& value, double recorded, bool reached, const std::string& where) {
    // JSON has no way to write an infinity or a NaN, so a value that is not finite is expected as
    // null, just like one whose step the trace did not reach.
    if (!reached || !std::isfinite(recorded)) {
        EXPECT_TRUE(value.is_null()) << where;
        return;
    }
    ASSERT_TRUE(value.is_number()) << where;
    // Comparing the bit patterns is stricter than ==, which would take -0.0 for 0.0. It works
    // through JSON text because the library writes a double with enough digits to read the same
    // double back.
    EXPECT_EQ(std::bit_cast<uint64_t>(value.get<double>()), std::bit_cast<uint64_t>(recorded)) << where;
}

// Checks two things for each design: that the screen shows the report's numbers in the screen's
// own pictures, and that those numbers are the ones computeResidualTable records. The first
// catches a wrong label or position, the second a loss of precision too small for the screen to
// show.
TEST_F(ReportCommandTest, ResidualsAreTheTraceScreensValuesAndTheRecordsBits) {
    for (const NamedDesign& d : DESIGNS) {
        const OpticalDesign design = writeDesign(d.name, d.surfaces, d.aperture, d.field);
        const CommandRun run = report("--format=json " + std::string(d.name) + ".qd");
        // The table is computed from the design after a trip through the file's text, because that
        // is what the program reads. Using the design in memory could differ in the last bits
        // wherever the text rounds a number.
        const ResidualTable table = computeResidualTable(*parseDesignFile(designFileText(design), OpticalDesign{}));
        EXPECT_EQ(run.status, table.failure ? 4 : 0) << d.name << run.err;
        const Json json = Json::parse(run.out);
        const Json& trace = json["trace"];

        ScriptedSession session(loadKeys(d.name) + "T<shot after>");
        const PcDisplay& screen = loadedThen(session);
        for (const ScreenField& f : CENTRE_FIELDS) {
            const std::string where = std::string(d.name) + " " + f.label;
            // Without a field angle a missing label is accepted here, since the off-axis values
            // have no meaning; the loop over RESIDUAL_VALUES below settles which keys must be
            // there. With a field angle a missing label fails the next assertion.
            if (!table.hasFieldAngle && !trace.contains(f.label)) continue;
            ASSERT_TRUE(trace.contains(f.label)) << where;
            expectPrinted(screen, f, 0, trace[f.label], where, table.failure.has_value());
        }
        for (const ResidualValue& v : RESIDUAL_VALUES) {
            const std::string label(v.label);
            // Two separate rules meet here. A key is present when its step is no later than the
            // design's final step, even if the trace failed earlier; whether it then holds a
            // number or null depends on reachedStep. A failed design therefore keeps its keys and
            // shows null for what was not worked out.
            ASSERT_EQ(trace.contains(label), v.step <= finalStep(table)) << d.name << " " << label;
            if (trace.contains(label))
                expectSameBits(trace[label], table.*(v.value), reachedStep(table, v.step), d.name + (" " + label));
        }
        EXPECT_EQ(trace.contains("-field"), table.hasFieldAngle) << d.name;
        if (!table.hasFieldAngle) continue;
        for (const FieldEdgeSide& side : FIELD_EDGE_SIDES) {
            const Json& edge = trace[std::string(side.label)];
            // EDGE_FIELDS gives the positions for the - edge; the + edge has the same rows,
            // shifted right by PLUS_EDGE_COLUMNS.
            const int offset = side.label == "+field" ? PLUS_EDGE_COLUMNS : 0;
            for (const ScreenField& f : EDGE_FIELDS) {
                const std::string where = std::string(d.name) + " " + std::string(side.label) + " " + f.label;
                expectPrinted(screen, f, offset, edge[f.label], where, table.failure.has_value());
            }
            for (const FieldEdgeValue& v : FIELD_EDGE_VALUES) {
                // An edge's values come from two steps of the trace: those of the chief ray from
                // the coma step, the others from the foci step. Each is judged by its own step, so
                // a failure between the two may leave one edge with both numbers and nulls.
                const ResidualStep step = v.chiefRay ? side.comaStep : side.fociStep;
                // Two pointers to members are applied in turn: side.edge picks the - or + edge in
                // the table, then v.value picks the number within that edge.
                expectSameBits(edge[std::string(v.label)], (table.*(side.edge)).*(v.value), reachedStep(table, step),
                               std::string(d.name) + " " + std::string(side.label) + std::string(v.label));
            }
        }
    }
}

TEST_F(ReportCommandTest, TextShowsTheTraceScreensDigitsUnderEveryLabel) {
    // The tilted design has a field angle and traces to the end, so the off-axis labels have
    // values to compare too.
    const NamedDesign& d = DESIGNS[2];
    writeDesign(d.name, d.surfaces, d.aperture, d.field);
    const CommandRun run = report(std::string(d.name) + ".qd");
    ASSERT_EQ(run.status, 0) << run.err;
    ScriptedSession session(loadKeys(d.name) + "T<shot after>");
    const PcDisplay& screen = loadedThen(session);
    for (const ScreenField& f : CENTRE_FIELDS) {
        if (f.width == 7) continue;  // the anamorphism shows three decimals on the screen
        // The newline and two spaces tie the match to the start of a table line, and the space
        // after the label stops a longer label with the same beginning from matching.
        const size_t at = run.out.find("\n  " + std::string(f.label) + " ");
        ASSERT_NE(at, std::string::npos) << f.label << "\n" << run.out;
        const size_t lineEnd = run.out.find('\n', at + 1);
        const std::string line = run.out.substr(at + 1, lineEnd - at - 1);
        const std::string shown = trimmed(textAt(screen, f.row, f.column, f.column + f.width - 1));
        // The value is looked for in the last 14 characters of the line, and trimming both sides
        // removes the padding of narrower fields. A line shorter than 14 characters would make the
        // subtraction wrap and substr throw.
        EXPECT_EQ(trimmed(line.substr(line.size() - 14)), shown) << f.label << "\n" << run.out;
    }
    for (const char* heading : {"Design (lengths in inches, angles in degrees)", "Residual aberrations",
                                "Spots on the focal surface", "Airy radius", "Mirror footprints"})
        EXPECT_NE(run.out.find(heading), std::string::npos) << heading << "\n" << run.out;
}

// Returns the keys in the order they stand in the file, which ordered_json preserves. With the
// plain json type they would come back sorted and the order checks would mean nothing.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Pins the JSON's structure for programs that read it: adding, removing or moving a key in one of
// the objects listed here fails the test, so such a change has to be made in both places.
TEST_F(ReportCommandTest, JsonHasExactlyTheKeysInOrder) {
    const NamedDesign& d = DESIGNS[2];
    writeDesign(d.name, d.surfaces, d.aperture, d.field);
    const CommandRun run = report("--format=json " + std::string(d.name) + ".qd");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    using Keys = std::vector<std::string>;
    EXPECT_EQ(keysOf(json), (Keys{"design", "units", "surfaces", "field", "aperture", "trace", "failure", "spots",
                                  "airy_radius", "footprints", "layout", "workshop", "wavelength", "wavefront"}));
    // In the design's own unit, here inches: 0.000022 inch is 558.8 nm. Times 1.22 it gives
    // 2.684e-05, the Airy radius per unit of focal ratio used further down.
    EXPECT_EQ(json["wavelength"], 0.000022);
    // The wavefront entries run parallel to the spots, with the same fields in the same order, so
    // a reader may pair them by index.
    ASSERT_EQ(json["wavefront"].size(), json["spots"].size());
    for (size_t i = 0; i < json["spots"].size(); ++i) EXPECT_EQ(json["wavefront"][i]["field"], json["spots"][i]["field"]);
    EXPECT_EQ(keysOf(json["wavefront"][0]),
              (Keys{"field", "rms_waves", "pv_waves", "rms_waves_defocus_removed", "strehl", "strehl_marechal",
                    "obstructed_fraction", "zernike", "encircled_energy", "mtf"}));
    ASSERT_EQ(json["wavefront"][0]["zernike"].size(), 15u);
    EXPECT_EQ(keysOf(json["wavefront"][0]["zernike"][10]), (Keys{"index", "name", "coefficient_waves"}));
    EXPECT_EQ(json["wavefront"][0]["zernike"][10]["name"], "spherical");
    EXPECT_EQ(keysOf(json["wavefront"][0]["encircled_energy"]), (Keys{"radius", "diffraction", "geometric"}));
    EXPECT_EQ(keysOf(json["wavefront"][0]["mtf"]), (Keys{"frequency", "sagittal", "tangential", "diffraction_limit"}));
    EXPECT_EQ(keysOf(json["workshop"]),
              (Keys{"mirrors", "obstruction", "clearance", "fully_illuminated_field", "illuminated_75_field",
                    "focal_length_paraxial", "focal_ratio_paraxial", "focal_length_marginal", "focal_ratio_marginal",
                    "stock_mirrors", "illumination"}));
    ASSERT_EQ(json["workshop"]["mirrors"].size(), 3u);
    EXPECT_EQ(keysOf(json["workshop"]["mirrors"][0]), (Keys{"surface", "diameter", "minor_axis", "major_axis", "offset"}));
    EXPECT_EQ(keysOf(json["workshop"]["illumination"][0]), (Keys{"field", "fraction", "light_loss_magnitudes"}));
    EXPECT_EQ(json["design"], "tilted3");
    EXPECT_EQ(json["units"], "inch");
    EXPECT_EQ(json["field"], 0.25);
    EXPECT_EQ(json["aperture"], 6.0);
    ASSERT_EQ(json["surfaces"].size(), 4u);
    EXPECT_EQ(keysOf(json["surfaces"][0]), (Keys{"radius", "conic", "tilt", "separation"}));
    EXPECT_EQ(json["surfaces"][1]["tilt"], 45.0);
    EXPECT_EQ(json["surfaces"][0]["separation"], 40.0);
    EXPECT_TRUE(json["surfaces"][3]["separation"].is_null()) << "the focal plane has none";
    EXPECT_EQ(keysOf(json["trace"]),
              (Keys{"ast'", "l's", "l't", "AST'", "L'S", "L'T", "Coma'S", "Coma'T", "LA'S", "LA'T", "Focus'S",
                    "Focus'T", "F/ratio", "LA'toler", "B.F.L.", "TILT", "Tilt'S", "Tilt'T", "Field diameter",
                    "Anamorphism", "-field", "+field"}));
    EXPECT_EQ(keysOf(json["trace"]["+field"]), (Keys{"AST'", "X'S", "X'T", "Coma'S", "Coma'T"}));
    EXPECT_TRUE(json["failure"].is_null());

    ASSERT_EQ(json["spots"].size(), 5u);
    Keys fields;
    for (const Json& spot : json["spots"]) {
        EXPECT_EQ(keysOf(spot), (Keys{"field", "rays", "lost", "centroid", "rms", "geo", "rms_over_airy"}));
        fields.push_back(spot["field"]);
        EXPECT_GE(spot["rays"].get<int>(), 10000);
        EXPECT_EQ(spot["lost"], 0);
        EXPECT_EQ(spot["centroid"].size(), 2u);
        // The ratio is worked out again from the two printed numbers, so the three figures have to
        // agree with one another to within a few units in the last place.
        EXPECT_DOUBLE_EQ(spot["rms_over_airy"].get<double>(),
                         spot["rms"].get<double>() / json["airy_radius"].get<double>());
    }
    EXPECT_EQ(fields, (Keys{"centre", "-x", "+x", "-y", "+y"}));
    // A focal ratio of 10 gives an Airy radius of about 10 × 2.684e-05.
    EXPECT_NEAR(json["airy_radius"].get<double>(), 10 * 2.684e-05, 1e-6);
    // Four surfaces, of which the last is the focal plane, leave three mirrors.
    ASSERT_EQ(json["footprints"].size(), 3u) << "one per mirror";
    for (int i = 0; i < 3; ++i) {
        const Json& f = json["footprints"][static_cast<size_t>(i)];
        EXPECT_EQ(keysOf(f), (Keys{"surface", "x", "y", "radius_from_vertex"}));
        EXPECT_EQ(f["surface"], i + 1);
        EXPECT_LE(f["x"][0].get<double>(), f["x"][1].get<double>());
    }

    // The layout: surface 1 at the origin, each vertex its separation along the axis after the one before.
    EXPECT_EQ(keysOf(json["layout"]), (Keys{"vertices", "axes"}));
    const Json& vertices = json["layout"]["vertices"];
    const Json& axes = json["layout"]["axes"];
    ASSERT_EQ(vertices.size(), 4u);
    ASSERT_EQ(axes.size(), 4u);
    EXPECT_EQ(vertices[0], Json::array({0.0, 0.0}));
    for (size_t i = 0; i < 4; ++i) {
        // The axes are directions of length 1, which the vertex check below relies on when it
        // multiplies them by a separation in inches.
        EXPECT_NEAR(std::hypot(axes[i][0].get<double>(), axes[i][1].get<double>()), 1, 1e-12);
        // The focal plane has an axis but no surface after it, so there is no further vertex to
        // compare.
        if (i == 3) continue;
        const double separation = d.surfaces[i].separation;
        for (size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(vertices[i + 1][k].get<double>() - vertices[i][k].get<double>(),
                        separation * axes[i][k].get<double>(), 1e-9)
                << "surface " << i + 2;
    }

    // Without a field angle: the centre spot only, and no field keys.
    const NamedDesign& newton = DESIGNS[1];
    writeDesign(newton.name, newton.surfaces, newton.aperture, newton.field);
    const Json plain = Json::parse(report("--format=json newton.qd").out);
    // The full list above has 22 keys. Taking away the seven from "TILT" to "+field" leaves these
    // 15.
    EXPECT_EQ(plain["trace"].size(), 15u);
    EXPECT_FALSE(plain["trace"].contains("TILT"));
    ASSERT_EQ(plain["spots"].size(), 1u);
    EXPECT_EQ(plain["spots"][0]["field"], "centre");
}

TEST_F(ReportCommandTest, AFailedTraceIsReportedWithStatus4) {
    const NamedDesign& d = DESIGNS[4];
    writeDesign(d.name, d.surfaces, d.aperture, d.field);
    const CommandRun json = report("--format=json missing.qd");
    // A design that fails to trace still gets a complete report on stdout. The status tells a
    // script about the failure, the "failure" object describes it, and stderr stays empty.
    EXPECT_EQ(json.status, 4);
    EXPECT_EQ(json.err, "");
    const Json parsed = Json::parse(json.out);
    EXPECT_EQ(parsed["failure"], (Json{{"kind", "ray misses surface"}, {"step", "-field sagittal focus"}}));
    EXPECT_TRUE(parsed["trace"]["F/ratio"].is_number()) << "the values before the failure are given";
    EXPECT_TRUE(parsed["trace"]["-field"]["AST'"].is_null());
    // Entry 1 is the "-x" field. The spots are given even though the residual trace stopped, with
    // the rays that missed counted as lost.
    EXPECT_GT(parsed["spots"][1]["lost"].get<int>(), 0) << "field rays miss the secondary";

    const CommandRun text = report("missing.qd");
    EXPECT_EQ(text.status, 4);
    EXPECT_NE(text.out.find("The trace stopped: ray misses surface, at -field sagittal focus"), std::string::npos)
        << text.out;

    // The spot diagram cannot be drawn past the ray that misses: no picture, and the design's status.
    const CommandRun spots = report("--spots=missing.png missing.qd");
    EXPECT_EQ(spots.status, 4);
    EXPECT_EQ(spots.err, "quandometrix report: the spot diagram was not drawn: a ray misses a surface\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing.png"));

    // A beam wider than the primary has no launch plane: nothing to trace at all.
    writeDesign("small", {{4, 0, 0, 2}, {0, 0, 0, 0}}, 10, 0);
    // The semi-aperture is 5 while the sphere's radius is 4, so a ray at the rim is higher than
    // the sphere reaches. The parts that need a traced beam are null, which a reader can tell
    // apart from an empty list.
    const Json none = Json::parse(report("--format=json small.qd").out);
    EXPECT_EQ(none["failure"]["step"], "marginal ray");
    EXPECT_TRUE(none["spots"].is_null());
    EXPECT_TRUE(none["footprints"].is_null());
    EXPECT_TRUE(none["airy_radius"].is_null());

    // A flat alone: the light leaves it parallel, and there is no Airy ring to measure against.
    const NamedDesign& parallel = DESIGNS[5];
    writeDesign(parallel.name, parallel.surfaces, parallel.aperture, parallel.field);
    const CommandRun flat = report("--format=json parallel.qd");
    EXPECT_EQ(flat.status, 4);
    const Json flatParsed = Json::parse(flat.out);
    EXPECT_EQ(flatParsed["failure"], (Json{{"kind", "parallel light exits"}, {"step", "marginal ray"}}));
    EXPECT_TRUE(flatParsed["airy_radius"].is_null());
}

// Covers refusals of the file, of the options and of the output path. In each case stdout has to
// stay empty, so that a script piping the report never takes part of one for a result.
TEST_F(ReportCommandTest, RefusalsPrintOneLineOnStderrAndNothingOnStdout) {
    const NamedDesign& d = DESIGNS[0];
    writeDesign(d.name, d.surfaces, d.aperture, d.field);
    writeFile("short.qd", " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 \r\n");
    writeFile("count.qd", " 19 \r\n");
    writeFile("words.qd", " 2 \r\n-1 , one ,-1 \r\n");
    writeFile("broken.qd", " 2 \r\n-1 , 1 ,-1 \r\n 48 , 1 , 0 , 24 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 3 , 0 , 0 , 1 \r\n");
    writeFile("large.qd", " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 2E+38 , 0 , 0 , 1 \r\n");
    // One byte over the limit and nothing but spaces, so the expected message can come only from
    // the size check and not from reading the contents.
    writeFile("huge.qd", std::string(MAX_DESIGN_FILE_BYTES + 1, ' '));
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    // The messages are searched for as parts of stderr. Those that end in a newline also fix the
    // end of the line; the others leave room for wording that follows.
    const Case cases[] = {
        // A file that is not a design: the file, its line and what is wrong there.
        {"short.qd", EXIT_USAGE, "short.qd: line 3: expected 6 numbers, found 2\n"},
        {"count.qd", EXIT_USAGE, "count.qd: line 1: the surface count must be 1 to 18 when rounded, not 19\n"},
        {"--format=json words.qd", EXIT_USAGE, "words.qd: line 2: direction sign 2 is not a number: one\n"},
        {"broken.qd", EXIT_USAGE, "broken.qd: line 3: expected 6 numbers, found 4\n"},
        {"large.qd", EXIT_USAGE, "large.qd: line 4: the semi-aperture is too large: 2E+38\n"},
        {"huge.qd", EXIT_USAGE, "huge.qd: larger than 1 MiB\n"},
        {"absent.qd", EXIT_USAGE, "cannot read absent.qd: no such file"},
        {"", EXIT_USAGE, "no design file"},
        {"cass.qd cass.qd", EXIT_USAGE, "one design file only"},
        {"--format=xml cass.qd", EXIT_USAGE, "unknown format 'xml'"},
        {"--colour=red cass.qd", EXIT_USAGE, "unknown option '--colour=red'"},
        {"cass.qd --spots", EXIT_USAGE, "--spots needs a value"},
        {"--spots= cass.qd", EXIT_USAGE, "--spots needs a value"},
        {"--display=cga cass.qd", EXIT_USAGE, "--display needs --spots"},
        {"--spots=s.png --display=vga cass.qd", EXIT_USAGE, "unknown display 'vga'"},
        {"--spots=s.png --display=none cass.qd", EXIT_USAGE, "no graphics mode"},
        {"cass.qd --layout", EXIT_USAGE, "--layout needs a value"},
        {"--threads=0 cass.qd", EXIT_USAGE, "--threads needs a whole number from 1 to 1024, not '0'"},
        {"--threads=-2 cass.qd", EXIT_USAGE, "not '-2'"},
        {"--threads=eight cass.qd", EXIT_USAGE, "not 'eight'"},
        {"--threads=2000 cass.qd", EXIT_USAGE, "not '2000'"},
        {"--threads=99999999999 cass.qd", EXIT_USAGE, "not '99999999999'"},
        // Output that cannot be written.
        {"--spots=nowhere/s.png cass.qd", EXIT_REPORT_NOT_WRITTEN, "cannot write nowhere/s.png"},
        {"--layout=nowhere/l.svg cass.qd", EXIT_REPORT_NOT_WRITTEN, "cannot write nowhere/l.svg"},
    };
    for (const Case& c : cases) {
        const CommandRun run = report(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        // This also rules out an empty stderr, which the single-line check below would let
        // through: with no newline find gives npos, and size() - 1 wraps to the same value.
        EXPECT_EQ(run.err.find("quandometrix report: "), 0u) << c.args << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        // The first newline has to be the last character, which means exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.args << ": one line: " << run.err;
    }
    EXPECT_EQ(report("cass").status, 0) << "the extension may be left out, as Load leaves it";
    for (const char* format : {"text", "json"}) {
        // Linux's /dev/full opens normally and then fails writes as if the disk were full. As
        // output is buffered, the error may appear only when it is flushed, so the program has to
        // check the stream after its last write to return this status.
        const CommandRun full = report(std::string("--format=") + format + " cass.qd >/dev/full");
        EXPECT_EQ(full.status, EXIT_REPORT_NOT_WRITTEN) << format << ": a report that cannot be written";
        EXPECT_EQ(full.err, "quandometrix: cannot write the output\n") << format;
    }
    const CommandRun separate = report("--format json cass.qd");
    EXPECT_EQ(separate.status, 0) << "a value may come as the next argument";
    EXPECT_EQ(separate.out.front(), '{');
}

// The whole output is compared byte for byte. Floating-point sums depend on the order of addition,
// so partial results have to be combined in an order that does not depend on the number of threads
// or on which finishes first.
TEST_F(ReportCommandTest, EveryFigureIsTheSameOnAnyNumberOfThreads) {
    // A tilted system with a field: five field points, three footprints.
    writeDesign("tilted", {{120, 1, 1, 40}, {0, 0, 45, 6}, {0, 0, -45, 14}, {0, 0, 0.5, 0}}, 6, 0.25);
    const CommandRun all = report("--format=json tilted.qd");
    ASSERT_EQ(all.status, 0) << all.err;
    // Five field points do not divide evenly among 3 threads, and 8 threads are more than there
    // are points. The run without the option gives the output to match.
    for (const char* threads : {"1", "3", "8"}) {
        const CommandRun run = report(std::string("--format=json --threads=") + threads + " tilted.qd");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, all.out) << threads << " threads";
    }
}

// A file's name is written as valid UTF-8 in the text, the JSON and the SVG:
// UTF-8 as it is, a byte that is no UTF-8 as U+FFFD.
TEST_F(ReportCommandTest, NamesAreWrittenAsValidUtf8) {
    const NamedDesign& d = DESIGNS[1];
    // 0xff never occurs in UTF-8 and becomes one U+FFFD. The two- and three-byte characters pass
    // through unchanged. The last name breaks off after two bytes of a three-byte character and
    // gets one U+FFFD for each of those bytes, not one for the pair. When adding a case, note that
    // a \x escape swallows any hex digits that follow it, so the next letter must not be one of a
    // to f.
    const struct {
        std::string file;
        std::string shown;
    } names[] = {
        {"bad\xffname", "bad\xef\xbf\xbdname"},
        {"M\xc3\xbcller", "M\xc3\xbcller"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"cut\xe6\x97", "cut\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& name : names) {
        writeDesign(name.file, d.surfaces, d.aperture, d.field);
        // The arguments go through a shell, so the name is put in single quotes; a test name must
        // not contain one itself.
        const std::string file = "'" + name.file + ".qd'";
        const CommandRun json = report("--format=json --layout=layout.svg " + file);
        ASSERT_EQ(json.status, 0) << name.shown << json.err;
        EXPECT_EQ(Json::parse(json.out)["design"], name.shown);
        EXPECT_NE(fileContents(dir.path() + "/layout.svg").find("<title>" + name.shown + ": layout</title>"), std::string::npos)
            << name.shown;
        const CommandRun text = report(file);
        ASSERT_EQ(text.status, 0) << name.shown << text.err;
        EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "QUANDOMETRIX design report: " + name.shown);
    }
}

TEST_F(ReportCommandTest, SpotPictureIsThePlotCommandsPixels) {
    const NamedDesign& d = DESIGNS[2];
    writeDesign(d.name, d.surfaces, d.aperture, d.field);
    struct Mode {
        // Starts with a space because it is appended straight after "spots.png". The empty option
        // checks that EGA is the default.
        const char* option;
        DisplayAdapter adapter;
        // Pixel rows in one text row, used to find where the bottom row of the screen begins.
        int cellHeight;
    };
    for (const Mode& m : {Mode{"", DisplayAdapter::Ega, 14}, Mode{" --display=hercules", DisplayAdapter::Hercules, 14},
                          Mode{" --display=cga", DisplayAdapter::Cga, 8}}) {
        const CommandRun run = report(std::string("--spots=spots.png") + m.option + " tilted3.qd");
        ASSERT_EQ(run.status, 0) << m.option << run.err;
        const Bitmap picture = bitmapFromPng(fileContents(dir.path() + "/spots.png"));
        ScriptedSession session(loadKeys(d.name) + "P<shot after>", m.adapter);
        const PcDisplay& plot = loadedThen(session);
        // The sizes are asserted before the loops so that reading both images at the same x and y
        // stays within both.
        ASSERT_EQ(picture.width, plot.pixelWidth()) << m.option;
        ASSERT_EQ(picture.height, plot.pixelHeight()) << m.option;
        // 24 text rows lie above the bar: it starts at pixel row 336 where a cell is 14 high, and
        // at 192 for CGA with cells of 8.
        const int barTop = 24 * m.cellHeight;
        int lit = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const bool set = picture.lit(x, y);
                lit += set;
                // Row 25 holds the graphics bar in the session and nothing in the picture.
                if (y >= barTop) {
                    ASSERT_FALSE(set) << m.option << " pixel " << x << "," << y;
                } else {
                    ASSERT_EQ(set, plot.pixel(x, y)) << m.option << " pixel " << x << "," << y;
                }
            }
        }
        // Two blank images would also agree pixel for pixel; the count makes sure that something
        // was drawn.
        EXPECT_GT(lit, 1000) << "the frame and five spots";
    }
}

TEST_F(ReportCommandTest, LayoutDrawingParsesWithOnePathPerMirrorAndOnePolylinePerRay) {
    const NamedDesign& d = DESIGNS[2];
    writeDesign(d.name, d.surfaces, d.aperture, d.field);
    const CommandRun run = report("--layout=layout.svg tilted3.qd");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The first count follows the design's mirrors, 3 here and 2 for the design below. The other
    // two are the same for both, so rays that stop early still have to appear in the failed
    // drawing.
    EXPECT_EQ(checkLayoutSvg(dir.path() + "/layout.svg", 3, 9, 3), 0);

    // A design whose field rays miss the secondary: the drawing holds what they reached.
    const NamedDesign& missing = DESIGNS[4];
    writeDesign(missing.name, missing.surfaces, missing.aperture, missing.field);
    const CommandRun failed = report("--layout=failed.svg missing.qd");
    EXPECT_EQ(failed.status, 4);
    EXPECT_EQ(failed.err, "quandometrix report: the layout's rays stop where a ray misses a surface\n");
    EXPECT_EQ(checkLayoutSvg(dir.path() + "/failed.svg", 2, 9, 3), 0);
    EXPECT_NE(fileContents(dir.path() + "/failed.svg").find("class=\"failure\""), std::string::npos);
}

TEST_F(ReportCommandTest, WavefrontTermsThatRoundToZeroPrintWithoutASign) {
    // A paraboloid on axis: every aberration term is rounding noise, some of
    // it negative; the text prints each as 0.0000, never -0.0000.
    writeDesign("parabola", {{96, 1, 0, 48}, {0, 0, 0, 0}}, 8, 0);
    const Json json = Json::parse(report("--format=json parabola.qd").out);
    bool negative = false;
    for (const Json& term : json["wavefront"][0]["zernike"])
        if (term["index"].get<int>() >= 4 && term["coefficient_waves"].get<double>() < 0) negative = true;
    // Makes sure the premise holds. If no term were negative, the text could not show a negative
    // zero and the check below would pass without testing anything.
    ASSERT_TRUE(negative);
    const CommandRun text = report("parabola.qd");
    const size_t section = text.out.find("Wavefront (waves");
    ASSERT_NE(section, std::string::npos) << text.out;
    const std::string centre = text.out.substr(text.out.find("  centre", section));
    // A value such as -3e-17 printed to four decimals normally keeps its sign, as "-0.0000". The
    // search covers the rest of the report from the centre row on, not just that one line.
    EXPECT_EQ(centre.find("-0.0000"), std::string::npos) << centre;
    EXPECT_NE(centre.find(" 0.0000,"), std::string::npos) << centre;
}

TEST_F(ReportCommandTest, MillimetreDesignGivesTheInchDesignsWaves) {
    // The Cassegrain in inches and the same in millimetres (every length
    // times 25.4), at the program's wavelength and at 550 nm.
    writeDesign("inch", DESIGNS[0].surfaces, 10, 0.5);
    // Lengths are multiplied by 25.4, for example 100 to 2540, 30 to 762 and the aperture 10 to
    // 254. The conics, the tilts and the field angle have no length in them and stay as they are.
    writeDesign("metric", {{2540, 1, 0, 762}, {-1524, 4, 0, 1524}, {0, 0, 0, 0}}, 254, 0.5);
    for (const std::string wavelength : {"", " --wavelength=550"}) {
        const CommandRun inch = report("--format=json inch.qd" + wavelength);
        const CommandRun metric = report("--format=json --units=mm metric.qd" + wavelength);
        ASSERT_EQ(inch.status, 0) << inch.err;
        ASSERT_EQ(metric.status, 0) << metric.err;
        const Json a = Json::parse(inch.out), b = Json::parse(metric.out);
        EXPECT_EQ(a["units"], "inch");
        EXPECT_EQ(b["units"], "mm");
        // The option is in nanometres whatever the units, but the report gives the wavelength in
        // the design's unit: the default is 0.000022 inch or 0.0005588 mm, a ratio of 25.4.
        EXPECT_NEAR(b["wavelength"].get<double>() / a["wavelength"].get<double>(), 25.4, 1e-9);
        // These figures are in waves or are plain ratios, so the unit must cancel out. A length
        // left unconverted anywhere would put them off by far more than the tolerance.
        for (size_t i = 0; i < a["wavefront"].size(); ++i)
            for (const char* key : {"rms_waves", "pv_waves", "strehl", "obstructed_fraction"})
                EXPECT_NEAR(a["wavefront"][i][key].get<double>(), b["wavefront"][i][key].get<double>(), 1e-6) << key;
    }
    EXPECT_EQ(report("--units=furlong inch.qd").status, 2);
    EXPECT_EQ(report("--wavelength=-5 inch.qd").status, 2);
}

TEST_F(ReportCommandTest, AiryRadiusAndToleranceFollowUnitsAndWavelength) {
    // Both are a wavelength times a function of the ray angles alone: the
    // millimetre design's are the inch design's times 25.4, and 550 nm
    // scales them by 550/558.8 (0.000022 inch is 558.8 nm). The factors are
    // held in single precision, hence the tolerance.
    const OpticalDesign inch = writeDesign("inch", DESIGNS[0].surfaces, 10, 0.5);
    writeDesign("metric", {{2540, 1, 0, 762}, {-1524, 4, 0, 1524}, {0, 0, 0, 0}}, 254, 0.5);
    // Runs the report and returns the Airy radius and the longitudinal tolerance, in that order.
    // It uses EXPECT because GoogleTest's ASSERT macros return without a value and do not compile
    // in a function that returns one.
    const auto figures = [this](const std::string& args) {
        const CommandRun run = report("--format=json " + args);
        EXPECT_EQ(run.status, 0) << run.err;
        const Json json = Json::parse(run.out);
        return std::pair{json["airy_radius"].get<double>(), json["trace"]["LA'toler"].get<double>()};
    };
    // The defaults give the program's own figures, bit for bit.
    const auto [airy, tolerance] = figures("inch.qd");
    const OpticalDesign read = *parseDesignFile(designFileText(inch), OpticalDesign{});
    EXPECT_EQ(tolerance, computeResidualTable(read).longitudinalTolerance);
    // The report gives the radius as a magnitude, so the sign of airyRadius is dropped before the
    // exact comparison.
    EXPECT_EQ(airy, std::fabs(*airyRadius(read)));
    struct Case {
        std::string args;
        // The expected ratio to the default inch figures. With both options it is 25.4 × 550 /
        // 558.8 = 25, and with the wavelength alone about 0.984. The last case spells out the
        // defaults and has to change nothing.
        double scale;
    } cases[] = {{"--units=mm metric.qd", 25.4},
                 {"--wavelength=550 inch.qd", 550 / 558.8},
                 {"--units=mm --wavelength=550 metric.qd", 25.4 * 550 / 558.8},
                 {"--units=inch --wavelength=558.8 inch.qd", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto [scaledAiry, scaledTolerance] = figures(c.args);
        // The tolerance is multiplied by the scale so that it stays one part in a million for each
        // case.
        EXPECT_NEAR(scaledAiry / airy, c.scale, 1e-6 * c.scale);
        EXPECT_NEAR(scaledTolerance / tolerance, c.scale, 1e-6 * c.scale);
    }
}

}  // namespace
