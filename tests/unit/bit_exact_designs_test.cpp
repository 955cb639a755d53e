// The optics bit for bit: for every design of tests/data/bit_exact_designs.txt
// the launch-plane offset, the landing points of one spot pass, every value of
// the residual record and the table as printed, bestFocus and bestTilt, and
// the design file saved after Trace and Focus must equal the recorded values
// exactly. The order of the floating-point operations fixes these bits; the
// screens alone show too few digits to notice a regrouped sum or product.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/print_using.h"
#include "analysis/residual_table.h"
#include "analysis/spot_samples.h"
#include "design/design_file.h"
#include "tests/unit/trace_fixture.h"

namespace {

struct RecordedDesign {
    std::string name;
    std::vector<SurfaceValues> surfaces;
    double aperture = 0;
    double fieldAngleDeg = 0;
    double launchOffset = 0;
    std::map<std::string, double> values;  // by the residual table's printed label
    std::vector<double> spots;             // x, y of each ray of the spot pass, in order
    std::string designFile;
    bool ended = false;  // its "end" line was read
};

// The designs of the table and the count its last line declares, so that a
// table cut short, by whole designs or within one, shows.
struct RecordedTable {
    std::vector<RecordedDesign> designs;
    size_t declaredCount = 0;
};

double hexNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The bits of a double: equal bits tell -0 from 0, and show a difference in the last place.
uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }
std::vector<uint64_t> bits(const std::vector<double>& values) {
    std::vector<uint64_t> out;
    for (double value : values) out.push_back(bits(value));
    return out;
}

RecordedTable readRecordedDesigns() {
    std::ifstream file(std::string(QUANDOMETRIX_TEST_DATA) + "/bit_exact_designs.txt", std::ios::binary);
    RecordedTable table;
    std::vector<RecordedDesign>& designs = table.designs;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::istringstream in(rest);
        if (key == "design") {
            designs.push_back({});
            designs.back().name = rest;
            continue;
        }
        if (key == "designs") {
            table.declaredCount = std::stoul(rest);
            continue;
        }
        if (designs.empty()) throw std::runtime_error("a line before the first design: " + line);
        RecordedDesign& d = designs.back();
        if (key == "surface") {
            SurfaceValues s;
            in >> s.radius >> s.conicConstant >> s.tiltDeg >> s.separation;
            d.surfaces.push_back(s);
        } else if (key == "aperture") {
            in >> d.aperture;
        } else if (key == "field") {
            in >> d.fieldAngleDeg;
        } else if (key == "launchOffset") {
            d.launchOffset = hexNumber(rest);
        } else if (key == "value") {
            const size_t equals = rest.rfind(" = ");
            d.values[rest.substr(0, equals)] = hexNumber(rest.substr(equals + 3));
        } else if (key == "spot") {
            std::string x, y;
            in >> x >> y;
            d.spots.push_back(hexNumber(x));
            d.spots.push_back(hexNumber(y));
        } else if (key == "file") {
            d.designFile += rest + "\r\n";
        } else if (key == "end") {
            d.ended = true;
        }
    }
    return table;
}

// One pass of the spot diagram as the Plot command traces it: the field
// centre, or with a field angle the x field of side -1; the chief ray, then
// each pupil sample and its mirror image in x.
std::vector<double> spotPass(const OpticalDesign& design) {
    const FieldPoint field = design.fieldSin == 0 ? FieldPoint::Centre : FieldPoint::MinusX;
    std::vector<double> landing;
    const PlotStep step = traceSpotSamples(design, [&](const SpotSample& sample) {
        if (fieldPointOf(sample.pass) == field) {
            landing.push_back(sample.x);
            landing.push_back(sample.y);
        }
        return PlotStep::Completed;
    });
    EXPECT_EQ(step, PlotStep::Completed);
    return landing;
}

// Every value of the residual record against its recorded bits; the values
// of a table without a field angle are not recorded and not reached.
void expectRecordValues(const ResidualTable& table, const RecordedDesign& recorded) {
    EXPECT_FALSE(table.failure);
    auto expectValue = [&](const std::string& label, double value, ResidualStep step) {
        const auto found = recorded.values.find(label);
        if (found == recorded.values.end()) {
            EXPECT_FALSE(reachedStep(table, step)) << label;
            return;
        }
        EXPECT_TRUE(reachedStep(table, step)) << label;
        EXPECT_EQ(bits(value), bits(found->second)) << label;
    };
    for (const ResidualValue& v : RESIDUAL_VALUES) expectValue(std::string(v.label), table.*(v.value), v.step);
    for (const FieldEdgeSide& side : FIELD_EDGE_SIDES) {
        for (const FieldEdgeValue& v : FIELD_EDGE_VALUES) {
            expectValue(std::string(side.label) + " " + std::string(v.label), (table.*(side.edge)).*(v.value),
                        v.chiefRay ? side.comaStep : side.fociStep);
        }
    }
}

constexpr const char* WIDE = "#####.######";
constexpr const char* NARROW = "####.######";

// The print statements of the residual table: where each starts and the labels of its fields.
struct PrintStatement {
    int row, column;
    std::vector<std::pair<std::string, const char*>> fields;
};

const std::vector<PrintStatement>& residualStatements() {
    static const std::vector<PrintStatement> statements = {
        {3, 2, {{"ast'", WIDE}, {"l's", WIDE}, {"l't", WIDE}}},
        {3, 56, {{"B.F.L.", WIDE}}},
        {3, 68, {{"TILT", NARROW}}},
        {6, 2, {{"AST'", WIDE}, {"L'S", WIDE}, {"L'T", WIDE}}},
        {6, 57, {{"Tilt'S", NARROW}, {"Tilt'T", NARROW}}},
        {9, 2, {{"Coma'S", WIDE}, {"Coma'T", WIDE}, {"LA'S", WIDE}, {"LA'T", WIDE}}},
        {9, 63, {{"Field diameter", NARROW}}},
        {12, 2, {{"Focus'S", WIDE}, {"Focus'T", WIDE}, {"F/ratio", WIDE}, {"LA'toler", WIDE}}},
        {12, 65, {{"Anamorphism", "###.###"}}},
        {16, 2, {{"-field AST'", NARROW}, {"-field X'S", WIDE}, {"-field X'T", WIDE}}},
        {19, 2, {{"-field Coma'S", NARROW}, {"-field Coma'T", WIDE}}},
        {16, 44, {{"+field AST'", NARROW}, {"+field X'S", WIDE}, {"+field X'T", WIDE}}},
        {19, 44, {{"+field Coma'S", NARROW}, {"+field Coma'T", WIDE}}},
    };
    return statements;
}

// Every statement whose values were recorded must print exactly their digits.
void expectPrintedValues(const TraceRun& run, const RecordedDesign& recorded) {
    for (const PrintStatement& statement : residualStatements()) {
        std::string expected;
        for (const auto& [label, picture] : statement.fields) {
            const auto value = recorded.values.find(label);
            if (value == recorded.values.end()) break;
            expected += printUsing(value->second, picture);
        }
        if (expected.empty()) continue;
        const int last = statement.column + static_cast<int>(expected.size()) - 1;
        EXPECT_EQ(textAt(run.display(), statement.row, statement.column, last), expected)
            << "row " << statement.row << ", " << statement.fields.front().first << run.screen();
    }
}

TEST(BitExactDesigns, EveryRecordedBitIsReproduced) {
    const RecordedTable table = readRecordedDesigns();
    ASSERT_FALSE(table.designs.empty()) << "tests/data/bit_exact_designs.txt is missing";
    EXPECT_EQ(table.designs.size(), table.declaredCount) << "designs read against the count the table declares";
    for (const RecordedDesign& recorded : table.designs) {
        SCOPED_TRACE(recorded.name);
        EXPECT_TRUE(recorded.ended) << "the design's lines stop before its end";
        TraceRun run;
        OpticalDesign& design = run.design();
        buildDesign(design, recorded.surfaces, recorded.aperture, recorded.fieldAngleDeg);

        setLaunchPlane(design);
        EXPECT_EQ(bits(design.launchOffset()), bits(recorded.launchOffset));
        EXPECT_EQ(bits(spotPass(design)), bits(recorded.spots));

        // The paraxial trace to the last mirror, as Trace runs it.
        ParaxialState paraxial;
        --design.surfaceCount;
        paraxialFocus(design, paraxial);
        ++design.surfaceCount;
        EXPECT_EQ(bits(paraxial.paraxialSagittal), bits(recorded.values.at("l's")));
        EXPECT_EQ(bits(paraxial.paraxialTangential), bits(recorded.values.at("l't")));

        expectRecordValues(computeResidualTable(design), recorded);

        ASSERT_EQ(run.trace(), MenuReturn::TextAfterFlush) << run.screen();
        expectPrintedValues(run, recorded);
        EXPECT_EQ(bits(design.bestFocus), bits(recorded.values.at("B.F.L.")));
        // Without a field angle Trace keeps the tilt of the new design.
        const auto tilt = recorded.values.find("TILT");
        EXPECT_EQ(bits(design.bestTilt), bits(tilt == recorded.values.end() ? 0.0 : tilt->second));

        runFocusCommand(run.state());
        EXPECT_EQ(designFileText(design), recorded.designFile);
    }
}

}  // namespace
