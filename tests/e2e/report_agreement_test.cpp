// The report's JSON against its own text and against figures worked by hand:
// each spot's centroid, each mirror's footprint and the layout's vertices and
// axes, for the example designs the guide ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/print_using.h"
#include "tests/support/command_run.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string EXAMPLES = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";
const char* const EXAMPLE_NAMES[] = {"newton8", "cass8", "rc8", "tilted6"};

// The text report's pictures: spot figures to 1e-8, lengths to 1e-6.
constexpr const char* SPOT_PICTURE = "###.########";
constexpr const char* LENGTH_PICTURE = "#######.######";

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// The rows of the table under a section's heading, split into words, up to the blank line that ends it.
std::vector<std::vector<std::string>> tableRows(const std::string& text, const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    const size_t at = text.find("\n" + heading);
    if (at == std::string::npos) return rows;
    std::istringstream in(text.substr(at + 1));
    std::string line;
    std::getline(in, line);  // the heading
    std::getline(in, line);  // the column names
    while (std::getline(in, line) && !line.empty()) rows.push_back(words(line));
    return rows;
}

std::string printed(const Json& value, const char* picture) {
    const std::vector<std::string> shown = words(printUsing(value.get<double>(), picture));
    return shown.empty() ? "" : shown[0];
}

struct Reports {
    CommandRun text;
    Json json;
};

Reports reportsOf(const std::string& name) {
    const CommandRun text = runProgramIn("/tmp", "report '" + EXAMPLES + name + ".qd'");
    const CommandRun json = runProgramIn("/tmp", "report --format=json '" + EXAMPLES + name + ".qd'");
    EXPECT_EQ(text.status, 0) << name << text.err;
    EXPECT_EQ(json.status, 0) << name << json.err;
    return {text, Json::parse(json.out)};
}

// Every spot row and every footprint row of the text shows the JSON's numbers in their columns.
TEST(ReportAgreement, JsonCentroidsAndFootprintsAreTheTextsColumns) {
    for (const char* name : EXAMPLE_NAMES) {
        SCOPED_TRACE(name);
        const Reports r = reportsOf(name);
        const auto spotRows = tableRows(r.text.out, "Spots on the focal surface");
        const Json& spots = r.json["spots"];
        ASSERT_EQ(spotRows.size(), spots.size() + 1) << "one row a spot, then the Airy radius\n" << r.text.out;
        for (size_t i = 0; i < spots.size(); ++i) {
            const Json& spot = spots[i];
            const std::vector<std::string>& row = spotRows[i];
            ASSERT_EQ(row.size(), 8u) << r.text.out;
            EXPECT_EQ(row[0], spot["field"].get<std::string>());
            EXPECT_EQ(row[1], std::to_string(spot["rays"].get<int>()));
            EXPECT_EQ(row[2], std::to_string(spot["lost"].get<int>()));
            // Columns "Centroid x" and "Centroid y" are the centroid's [x, y].
            EXPECT_EQ(row[3], printed(spot["centroid"][0], SPOT_PICTURE)) << spot["field"];
            EXPECT_EQ(row[4], printed(spot["centroid"][1], SPOT_PICTURE)) << spot["field"];
            EXPECT_EQ(row[5], printed(spot["rms"], SPOT_PICTURE)) << spot["field"];
            EXPECT_EQ(row[6], printed(spot["geo"], SPOT_PICTURE)) << spot["field"];
        }

        const auto footprintRows = tableRows(r.text.out, "Mirror footprints");
        const Json& footprints = r.json["footprints"];
        ASSERT_EQ(footprintRows.size(), footprints.size()) << r.text.out;
        for (size_t i = 0; i < footprints.size(); ++i) {
            const Json& f = footprints[i];
            const std::vector<std::string>& row = footprintRows[i];
            ASSERT_EQ(row.size(), 6u) << r.text.out;
            EXPECT_EQ(row[0], std::to_string(f["surface"].get<int>()));
            // Columns x min, x max, y min, y max, then the radius from the vertex.
            EXPECT_EQ(row[1], printed(f["x"][0], LENGTH_PICTURE)) << "surface " << i + 1;
            EXPECT_EQ(row[2], printed(f["x"][1], LENGTH_PICTURE)) << "surface " << i + 1;
            EXPECT_EQ(row[3], printed(f["y"][0], LENGTH_PICTURE)) << "surface " << i + 1;
            EXPECT_EQ(row[4], printed(f["y"][1], LENGTH_PICTURE)) << "surface " << i + 1;
            EXPECT_EQ(row[5], printed(f["radius_from_vertex"], LENGTH_PICTURE)) << "surface " << i + 1;
        }
    }
}

double at(const Json& pair, size_t i) { return pair[i].get<double>(); }

// The Newtonian: a paraboloid of radius 96 (focal length f = 48), aperture 8
// (h = 4), a flat diagonal 40 from it tilted 45 degrees, the focal plane 8
// from the diagonal, a field semi-angle of 0.25 degrees.
TEST(ReportAgreement, NewtonianSpotsFootprintsAndLayoutAsWorkedByHand) {
    const Reports r = reportsOf("newton8");
    const double theta = 0.25 * M_PI / 180;

    // Layout: surface 1 at the origin, the light arriving along +z. The
    // paraboloid sends it straight back, along -z, so the diagonal's vertex is
    // 40 along -z: [0, -40]. The diagonal tilted by t = 45 degrees turns the
    // axis by 2t = 90 degrees, towards -x: the focal plane's vertex is 8
    // further along -x, at [-8, -40].
    const Json& vertices = r.json["layout"]["vertices"];
    const Json& axes = r.json["layout"]["axes"];
    ASSERT_EQ(vertices.size(), 3u);
    ASSERT_EQ(axes.size(), 3u);
    const double expectedVertices[3][2] = {{0, 0}, {0, -40}, {-8, -40}};
    const double expectedAxes[2][2] = {{0, -1}, {-std::sin(2 * M_PI / 4), std::cos(2 * M_PI / 4)}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(at(vertices[i], 0), expectedVertices[i][0], 1e-9) << "vertex " << i + 1 << " x";
        EXPECT_NEAR(at(vertices[i], 1), expectedVertices[i][1], 1e-9) << "vertex " << i + 1 << " z";
    }
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(at(axes[i], 0), expectedAxes[i][0], 1e-9) << "axis after surface " << i + 1 << " dx";
        EXPECT_NEAR(at(axes[i], 1), expectedAxes[i][1], 1e-9) << "axis after surface " << i + 1 << " dz";
    }

    // Spots: a field angle's image lies F·tan(theta) from the axis, with F the
    // equivalent focal length h/sin u' = f + h²/(4f) = 48.0833; the centroid
    // sits there up to the coma's shift, a few millionths. The -x field lands
    // at positive x, the -y field at positive y.
    const double image = (48 + 16.0 / (4 * 48)) * std::tan(theta);
    struct Spot {
        const char* field;
        double x, y;
    };
    const Spot expectedSpots[] = {{"centre", 0, 0}, {"-x", image, 0}, {"+x", -image, 0}, {"-y", 0, image}, {"+y", 0, -image}};
    const Json& spots = r.json["spots"];
    ASSERT_EQ(spots.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const Spot& e = expectedSpots[i];
        EXPECT_EQ(spots[i]["field"], e.field);
        EXPECT_NEAR(at(spots[i]["centroid"], 0), e.x, 1e-5) << e.field << " x";
        EXPECT_NEAR(at(spots[i]["centroid"], 1), e.y, 1e-5) << e.field << " y";
    }

    // Footprints. The primary is the pupil: the rim rays meet it at ±h in x and y.
    const Json& footprints = r.json["footprints"];
    ASSERT_EQ(footprints.size(), 2u);
    for (const char* axis : {"x", "y"}) {
        EXPECT_NEAR(at(footprints[0][axis], 0), -4, 1e-9) << axis;
        EXPECT_NEAR(at(footprints[0][axis], 1), 4, 1e-9) << axis;
    }
    // On the diagonal, 8 before the focus, the beam of a field edge reaches
    // 40·tan(theta) + h·8/48 = 0.841 from the axis across the fold plane (y),
    // within a few thousandths of sag and coma. In the fold plane the 45-degree
    // mirror cuts the beam obliquely: its x range is about √2 times as wide.
    const double halfBeam = 40 * std::tan(theta) + 4.0 * 8 / 48;
    const Json& diagonal = footprints[1];
    EXPECT_NEAR(at(diagonal["y"], 1), halfBeam, 0.01);
    EXPECT_NEAR(at(diagonal["y"], 0), -halfBeam, 0.01);
    const double xHalfWidth = (at(diagonal["x"], 1) - at(diagonal["x"], 0)) / 2;
    EXPECT_NEAR(xHalfWidth, halfBeam * std::sqrt(2.0), 0.02);
    EXPECT_NEAR(diagonal["radius_from_vertex"].get<double>(),
                std::max(-at(diagonal["x"], 0), at(diagonal["x"], 1)), 0.01)
        << "the far end of the long axis";
}

}  // namespace
