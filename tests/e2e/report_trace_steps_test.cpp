// What the report's text and JSON and the Trace screen show for designs
// without a field, with a negative field, and for one design stopping at
// each step of the residual table; and a design whose table traces while the
// layout's rays miss.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/print_using.h"
#include "analysis/residual_table.h"
#include "design/design_file.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/scripted_session.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/trace_screen_fields.h"

namespace {

using Json = nlohmann::ordered_json;
using Step = ResidualStep;

constexpr const char* MISSES = "ray misses surface";
constexpr const char* PARALLEL = "parallel light exits";
constexpr const char* MISSES_BANNER = "CANNOT TRACE - RAY MISSES SURFACE ENTIRELY";
constexpr const char* PARALLEL_BANNER = "PARALLEL LIGHT EXITS - SYSTEM UNTRACEABLE";

struct StepCase {
    const char* what;
    std::vector<SurfaceValues> surfaces;
    double aperture;
    double field;
    const char* kind;  // nullptr: the table is traced to its end
    const char* stepName;
    Step failedStep;   // the step that failed; the values of every step before it are given
    int spots;         // spots in the report; -1 when there is no launch plane
};

const SurfaceValues FLAT_FOCAL_PLANE{0, 0, 0, 0};
const std::vector<SurfaceValues> CASSEGRAIN = {{100, 1, 0, 30}, {-60, 4, 0, 60}, FLAT_FOCAL_PLANE};

// The designs were found by tracing many designs and keeping the first that
// stopped at each step. Two steps have none: "centre coma", whose values are
// finite whenever the marginal foci before it are, and "image tilt", which
// needs both field edges' foci at exactly one height.
const StepCase CASES[] = {
    {"no field", CASSEGRAIN, 10, 0, nullptr, "", Step::Anamorphism, 1},
    {"a positive field", CASSEGRAIN, 10, 0.5, nullptr, "", Step::Anamorphism, 5},
    {"a negative field", CASSEGRAIN, 10, -0.5, nullptr, "", Step::Anamorphism, 5},
    {"a sphere smaller than the beam: no launch plane", {{4, 0, 0, 2}, FLAT_FOCAL_PLANE}, 10, 0, MISSES,
     "marginal ray", Step::MarginalRay, -1},
    {"a flat alone sends the light on parallel", {{0, 0, 0, 30}, FLAT_FOCAL_PLANE}, 6, 0, PARALLEL, "marginal ray",
     Step::MarginalRay, 1},
    {"the paraxial image on the secondary's vertex", {{64, 0, 0, 32}, {0, 0, 0, 20}, FLAT_FOCAL_PLANE}, 4, 0.5,
     PARALLEL, "paraxial foci", Step::ParaxialFoci, 5},
    {"marginal rays miss a tilted secondary", {{10, 1, -45, 50}, {30, 0, 45, 50}, {30, 2, -10, 20}}, 6, 20, MISSES,
     "marginal foci", Step::MarginalFoci, 5},
    {"a beam so wide that its focal lengths leave parallel", {{6, 2, 60, 10}, {96, 1, 0, 30}}, 1e20, 10, PARALLEL,
     "focal lengths", Step::FocalLengths, 5},
    {"field rays miss a small secondary", {{100, 1, 0, 30}, {-6, 0, 0, 60}, FLAT_FOCAL_PLANE}, 10, 10, MISSES,
     "-field sagittal focus", Step::MinusEdgeSagittal, 5},
    {"the - field's tangential rays miss", {{-6, 2, 90, 50}, {-60, 1, 30, 5}, {-6, 2, 45, 100}}, 20, 0.25, MISSES,
     "-field foci", Step::MinusEdgeFoci, 5},
    {"the - field's chief ray misses", {{1, 2, 60, 20}, {-60, 2, 89, 5}, {1, 4, 0, 30}, {6, 0.5, 0, 50}}, 10, 0.25,
     MISSES, "-field coma", Step::MinusEdgeComa, 5},
    {"the + field's sagittal ray misses", {{48, 0.5, 45, 50}, {48, 4, -10, 5}, {10, 1, -45, 60}, {10, 0.5, 3, 100}}, 1,
     40, MISSES, "+field sagittal focus", Step::PlusEdgeSagittal, 5},
    {"the + field's tangential rays miss", {{30, 4, 0, 10}, {-10, 0.5, 1, 10}, {-10, -3, 60, 20}, {1, 1, 1, 60}}, 4, 0.5,
     MISSES, "+field foci", Step::PlusEdgeFoci, 5},
    {"the + field's chief ray misses", {{2, 2, 3, 20}, {48, 4, -45, 10}, {-60, 4, 90, 100}, {10, 0.5, -45, 50}}, 10, 1,
     MISSES, "+field coma", Step::PlusEdgeComa, 5},
    {"field chief rays miss a small focal surface", {{100, 1, 0, 30}, {-60, 4, 0, 60}, {1, 0, 3, 0}}, 10, 0.5, MISSES,
     "field diameter", Step::FieldDiameter, 5},
    {"the x field's chief rays miss the focal surface", {{-60, 1, 3, 50}, {48, 0.5, -45, 30}, {-10, -3, -45, 1}}, 20, 10,
     MISSES, "anamorphism", Step::Anamorphism, 5},
};

// The text report's lines of the residual section: the centre's "label value"
// lines, then the field edges' "label value value" lines under their header.
struct TextResiduals {
    std::vector<std::pair<std::string, std::string>> centre;
    std::vector<std::pair<std::string, std::vector<std::string>>> edges;
    bool edgeHeader = false;
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

TextResiduals textResiduals(const std::string& text) {
    TextResiduals r;
    std::istringstream in(text.substr(text.find("\nResidual aberrations") + 1));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && !line.empty() && !line.starts_with("  The trace stopped")) {
        const std::vector<std::string> w = words(line);
        if (w == std::vector<std::string>{"-field", "+field"}) {
            r.edgeHeader = true;
        } else if (r.edgeHeader) {
            r.edges.push_back({w[0], {w.begin() + 1, w.end()}});
        } else {
            // "Field diameter" is the one label of two words.
            r.centre.push_back({line.substr(2, 16), w.back()});
        }
    }
    return r;
}

// The value as the text report prints it: six decimals, or "-" when not computed.
std::string textValue(const Json& value) {
    return value.is_null() ? "-" : trimmed(printUsing(value.get<double>(), "#######.######"));
}

class ReportTraceSteps : public ::testing::Test {
protected:
    void writeDesign(const std::string& name, const std::vector<SurfaceValues>& surfaces, double aperture, double field) {
        OpticalDesign design;
        buildDesign(design, surfaces, aperture, field);
        std::ofstream(dir.prefix() + name + ".qd", std::ios::binary) << designFileText(design);
    }
    CommandRun report(const std::string& args) { return runProgramIn(dir.path(), "report " + args); }
    std::string loadKeys(const std::string& name) { return "<F10>" + dir.prefix() + "<Enter>L" + name + "<Enter>"; }

    TemporaryDirectory dir{"trace-steps"};
};

// A value of the report in its place on the Trace screen.
struct ShownValue {
    ScreenField field;
    int offset;
    Json value;
};

// Each field shows its value as the report has it, or blanks where the report has none.
void expectScreenFields(const PcDisplay& screen, const std::vector<ShownValue>& values, bool failed) {
    // A value too wide for its field runs on over the rest of its row.
    std::vector<bool> overrun(PcDisplay::ROWS + 1, false);
    for (const ShownValue& v : values)
        if (v.value.is_number() &&
            printUsing(v.value.get<double>(), pictureOfWidth(v.field.width)).size() > static_cast<size_t>(v.field.width))
            overrun[static_cast<size_t>(v.field.row)] = true;
    for (const ShownValue& v : values) {
        const ScreenField& f = v.field;
        // A failure's banner covers the odd rows of the partial table.
        if ((failed && f.row % 2 == 1) || overrun[static_cast<size_t>(f.row)]) continue;
        const std::string shown = textAt(screen, f.row, f.column + v.offset, f.column + v.offset + f.width - 1);
        const std::string expected =
            v.value.is_null() ? std::string(static_cast<size_t>(f.width), ' ') : printUsing(v.value.get<double>(), pictureOfWidth(f.width));
        EXPECT_EQ(shown, expected) << f.label << (v.offset ? " +field" : "") << screenDump(screen);
    }
}

TEST_F(ReportTraceSteps, EachStepShowsTheValuesBeforeItAndNoneAfter) {
    for (const StepCase& c : CASES) {
        SCOPED_TRACE(c.what);
        writeDesign("design", c.surfaces, c.aperture, c.field);
        const bool hasField = c.field != 0;
        const Step last = hasField ? Step::Anamorphism : Step::FocalLengths;
        // A value is given when its step came before the failed one (or all, with no failure).
        const auto given = [&c](Step step) { return c.kind == nullptr || step < c.failedStep; };

        const CommandRun jsonRun = report("--format=json design.qd");
        ASSERT_EQ(jsonRun.status, c.kind ? 4 : 0) << jsonRun.err;
        const Json json = Json::parse(jsonRun.out);
        if (c.kind) {
            EXPECT_EQ(json["failure"], (Json{{"kind", c.kind}, {"step", c.stepName}}));
        } else {
            EXPECT_TRUE(json["failure"].is_null()) << json["failure"];
        }
        const Json& trace = json["trace"];
        EXPECT_EQ(trace.contains("-field"), hasField);
        EXPECT_EQ(trace.contains("TILT"), hasField);
        if (c.spots < 0) {
            EXPECT_TRUE(json["spots"].is_null());
        } else {
            ASSERT_TRUE(json["spots"].is_array());
            EXPECT_EQ(json["spots"].size(), static_cast<size_t>(c.spots));
        }

        const CommandRun textRun = report("design.qd");
        EXPECT_EQ(textRun.status, jsonRun.status);
        const std::string& text = textRun.out;
        const TextResiduals lines = textResiduals(text);
        EXPECT_EQ(lines.edgeHeader, hasField) << text;
        const std::string stopped = std::string("The trace stopped: ") + (c.kind ? c.kind : "") + ", at " + c.stepName;
        EXPECT_EQ(text.find(stopped) != std::string::npos, c.kind != nullptr) << text;
        EXPECT_EQ(text.find("The trace stopped") != std::string::npos, c.kind != nullptr) << text;

        size_t line = 0;
        for (const ResidualValue& v : RESIDUAL_VALUES) {
            if (v.step > last) {
                EXPECT_FALSE(trace.contains(std::string(v.label))) << v.label;
                continue;
            }
            const Json& value = trace[std::string(v.label)];
            EXPECT_EQ(value.is_number(), given(v.step)) << v.label << " " << value;
            ASSERT_LT(line, lines.centre.size()) << text;
            EXPECT_EQ(trimmed(lines.centre[line].first), v.label) << text;
            EXPECT_EQ(lines.centre[line].second, textValue(value)) << v.label << "\n" << text;
            ++line;
        }
        EXPECT_EQ(line, lines.centre.size()) << text;
        if (hasField) {
            ASSERT_EQ(lines.edges.size(), FIELD_EDGE_VALUES.size()) << text;
            for (size_t i = 0; i < FIELD_EDGE_VALUES.size(); ++i) {
                const FieldEdgeValue& v = FIELD_EDGE_VALUES[i];
                EXPECT_EQ(lines.edges[i].first, v.label) << text;
                ASSERT_EQ(lines.edges[i].second.size(), 2u) << text;
                for (size_t s = 0; s < FIELD_EDGE_SIDES.size(); ++s) {
                    const FieldEdgeSide& side = FIELD_EDGE_SIDES[s];
                    const Json& value = trace[std::string(side.label)][std::string(v.label)];
                    EXPECT_EQ(value.is_number(), given(v.chiefRay ? side.comaStep : side.fociStep))
                        << side.label << " " << v.label;
                    EXPECT_EQ(lines.edges[i].second[s], textValue(value)) << side.label << " " << v.label << "\n" << text;
                }
            }
        }

        // The Trace screen of the same file shows the same values, and blanks for the others.
        ScriptedSession session(loadKeys("design") + "T<shot trace>");
        ASSERT_EQ(session.run(), 0);
        const PcDisplay& screen = session.shot("trace");
        const std::string banner = c.kind == nullptr ? "" : c.kind == std::string(MISSES) ? MISSES_BANNER : PARALLEL_BANNER;
        EXPECT_EQ(textAt(screen, 1, 1, 80).find(MISSES_BANNER) != std::string::npos, banner == MISSES_BANNER)
            << screenDump(screen);
        EXPECT_EQ(textAt(screen, 1, 1, 80).find(PARALLEL_BANNER) != std::string::npos, banner == PARALLEL_BANNER)
            << screenDump(screen);
        std::vector<ShownValue> shown;
        for (const ScreenField& f : CENTRE_FIELDS) shown.push_back({f, 0, trace.contains(f.label) ? trace[f.label] : Json(nullptr)});
        if (hasField) {
            for (const FieldEdgeSide& side : FIELD_EDGE_SIDES) {
                const int offset = side.label == "+field" ? PLUS_EDGE_COLUMNS : 0;
                for (const ScreenField& f : EDGE_FIELDS) shown.push_back({f, offset, trace[std::string(side.label)][f.label]});
            }
        }
        expectScreenFields(screen, shown, c.kind != nullptr);
        // The field boxes, rows 14 to 20, and the labels of the field values
        // only with a field angle, once the table has come to them.
        const auto drawnFor = [&](Step step) { return hasField && (c.kind == nullptr || c.failedStep >= step); };
        EXPECT_EQ(textAt(screen, 14, 12, 26) == " - Field angle ", drawnFor(Step::MinusEdgeSagittal)) << screenDump(screen);
        EXPECT_EQ(textAt(screen, 2, 73, 76) == "TILT", drawnFor(Step::ImageTilt)) << screenDump(screen);
        EXPECT_EQ(textAt(screen, 8, 63, 76) == "Field diameter", drawnFor(Step::FieldDiameter)) << screenDump(screen);
        if (!hasField) {
            for (int row = 14; row <= 20; ++row) {
                if (c.kind != nullptr && row % 2 == 1) continue;  // the banner's rows
                EXPECT_EQ(trimmed(screen.rowText(row)), "") << row << screenDump(screen);
            }
        }
    }
}

int litPixels(const PcDisplay& plot) {
    int lit = 0;
    for (int y = 0; y < plot.pixelHeight(); ++y)
        for (int x = 0; x < plot.pixelWidth(); ++x) lit += plot.pixel(x, y);
    return lit;
}

// A negative field angle is a field like a positive one: the Plot command
// draws the four edge spots too, and in a system symmetric about its axis the
// picture holds about as many lit pixels as that of the positive angle.
TEST_F(ReportTraceSteps, NegativeFieldPlotsTheFieldEdgesToo) {
    int lit[3];
    const double fields[3] = {0, 0.5, -0.5};
    for (int i = 0; i < 3; ++i) {
        writeDesign("design", CASSEGRAIN, 10, fields[i]);
        ScriptedSession session(loadKeys("design") + "P<shot plot>");
        ASSERT_EQ(session.run(), 0);
        lit[i] = litPixels(session.shot("plot"));
    }
    EXPECT_NEAR(lit[2], lit[1], lit[1] / 50) << "negative and positive field, up to the rounding of mirrored points";
    EXPECT_GT(lit[2], lit[0] + 100) << "the four edge spots against the centre spot alone";
}

// The residual table traces, but the rays of the layout, which go on to the
// focal surface where the design puts it, miss it: a focal sphere of radius 3
// stands 200 behind the secondary, where the beam is wider than it.
TEST_F(ReportTraceSteps, LayoutOnlyFailureIsTheDesignsFailure) {
    writeDesign("layout", {{100, 1, 0, 30}, {-60, 4, 0, 200}, {3, 0, 0, 0}}, 10, 0.5);
    const CommandRun plain = report("--format=json layout.qd");
    EXPECT_EQ(plain.status, 0) << "without the drawing the design traced" << plain.err;
    EXPECT_TRUE(Json::parse(plain.out)["failure"].is_null());

    const CommandRun drawn = report("--format=json --layout=layout.svg layout.qd");
    EXPECT_EQ(drawn.status, 4);
    EXPECT_EQ(drawn.err, "quandometrix report: the layout's rays stop where a ray misses a surface\n");
    EXPECT_TRUE(Json::parse(drawn.out)["failure"].is_null()) << "the table itself traced";
    EXPECT_NE(fileContents(dir.prefix() + "layout.svg").find("class=\"failure\""), std::string::npos);
    EXPECT_EQ(report("--layout=text.svg layout.qd").status, 4) << "the text report alike";

    // In the program the table traces and Alt+L ends in the failure report.
    ScriptedSession session(loadKeys("layout") + "T<shot trace><Alt-L><shot layout>");
    ASSERT_EQ(session.run(), 0);
    EXPECT_EQ(session.shot("trace").rowText(1).find("CANNOT TRACE"), std::string::npos) << screenDump(session.shot("trace"));
    EXPECT_NE(session.shot("layout").rowText(1).find(MISSES_BANNER), std::string::npos) << screenDump(session.shot("layout"));
}

}  // namespace
