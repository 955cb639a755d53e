// The report's --psf and --wavefront pictures through the real executable:
// they decode to the panels' size, the PSF's brightest pixel lies at the
// PSF's peak (off the grid's centre for a comatic field point), and the
// wavefront map shows the pupil with its obstruction.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/wavefront.h"
#include "design/design_file.h"
#include "plot/wavefront_pictures.h"
#include "tests/support/command_run.h"
#include "tests/support/design_builder.h"
#include "tests/support/png_bitmap.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace wavefront_picture;
using Json = nlohmann::ordered_json;

const std::string EXAMPLES = std::string(QUANDOMETRIX_TEST_DATA) + "/../../examples/";

int pictureWidth(int panels) { return panelLeft(panels) + SCALE_WIDTH + SCALE_LABELS; }
constexpr int PICTURE_HEIGHT = TITLE_HEIGHT + PANEL + FOOTER_HEIGHT;

TEST(WavefrontPictures, BrightestPixelOfEachPsfIsAtItsPeak) {
    // An f/4 paraboloid 0.1° off axis: third-order coma W131 = θh³/(4f²)
    // ≈ 1.9 waves, whose image's peak lies samples away from the grid's centre.
    TemporaryDirectory dir;
    OpticalDesign design;
    buildDesign(design, {{96, 1, 0, 48}, {0, 0, 0, 0}}, 12, 0.1);
    std::ofstream(dir.path() + "/coma.qd", std::ios::binary) << designFileText(design);
    const CommandRun run = runProgramIn(dir.path(), "report --psf=psf.png coma.qd");
    ASSERT_EQ(run.status, 0) << run.err;
    const RgbPixels png = rgbFromPng(fileContents(dir.path() + "/psf.png"));
    ASSERT_EQ(png.width, pictureWidth(5));
    ASSERT_EQ(png.height, PICTURE_HEIGHT);

    const OpticalDesign read = *parseDesignFile(designFileText(design), OpticalDesign{});
    const std::optional<WavefrontAnalysis> analysis = analyseWavefront(read, WavefrontSampling{});
    ASSERT_TRUE(analysis);
    const int magnification = PANEL / PSF_CROP;
    double farthest = 0;
    for (size_t k = 0; k < analysis->fields.size(); ++k) {
        SCOPED_TRACE(k);
        const ImageFigures& image = analysis->fields[k].image;
        // The peak in samples from the grid's centre, and where its sample is drawn.
        const double u = image.peakX / image.sampleSpacing, v = image.peakY / image.sampleSpacing;
        farthest = std::max(farthest, std::hypot(u, v));
        const double expectedX = (std::round(u) + PSF_CROP / 2) * magnification + (magnification - 1) / 2.0;
        const double expectedY = PANEL - 1 - ((std::round(v) + PSF_CROP / 2) * magnification + (magnification - 1) / 2.0);
        int brightest = -1;
        double sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < PANEL; ++y)
            for (int x = 0; x < PANEL; ++x) {
                const int grey = png.at(panelLeft(static_cast<int>(k)) + x, PANEL_TOP + y)[0];
                if (grey > brightest) {
                    brightest = grey;
                    sumX = sumY = count = 0;
                }
                if (grey == brightest) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
            }
        EXPECT_NEAR(sumX / count, expectedX, magnification);
        EXPECT_NEAR(sumY / count, expectedY, magnification);
        // The log scale: the peak's grey is its Strehl ratio's level, within the sampling.
        EXPECT_NEAR(brightest, 255 * (std::log10(image.strehl) + 6) / 6, 8);
    }
    EXPECT_GT(farthest, 1.5) << "the comatic peak lies samples away from the centre";
}

TEST(WavefrontPictures, WavefrontMapShowsTheObstructedPupilOnItsScale) {
    TemporaryDirectory dir;
    const CommandRun run = runProgramIn(dir.path(), "report --format=json --wavefront=wf.png --psf=psf.png " + EXAMPLES + "cass8.qd");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json json = Json::parse(run.out);
    const RgbPixels map = rgbFromPng(fileContents(dir.path() + "/wf.png"));
    ASSERT_EQ(map.width, pictureWidth(5));
    ASSERT_EQ(map.height, PICTURE_HEIGHT);
    ASSERT_EQ(rgbFromPng(fileContents(dir.path() + "/psf.png")).width, pictureWidth(5));
    for (size_t k = 0; k < json["wavefront"].size(); ++k) {
        SCOPED_TRACE(k);
        // The pupil is the panel's inscribed disc; the secondary's shadow is
        // black in it. Cells that the rims cross show whole: some 2 % more.
        int coloured = 0;
        for (int y = 0; y < PANEL; ++y)
            for (int x = 0; x < PANEL; ++x) {
                const uint8_t* p = map.at(panelLeft(static_cast<int>(k)) + x, PANEL_TOP + y);
                if (p[0] || p[1] || p[2]) ++coloured;
            }
        const double disc = M_PI * (PANEL / 2.0) * (PANEL / 2.0);
        EXPECT_NEAR(coloured / disc, 1 - json["wavefront"][k]["obstructed_fraction"].get<double>() + 0.02, 0.01);
        const uint8_t* middle = map.at(panelLeft(static_cast<int>(k)) + PANEL / 2, PANEL_TOP + PANEL / 2);
        EXPECT_EQ(middle[0] + middle[1] + middle[2], 0) << "the centre is in the secondary's shadow";
    }
    // The scale runs from blue (most negative) at the bottom to red at the top.
    const uint8_t* top = map.at(panelLeft(5) + SCALE_WIDTH / 2, PANEL_TOP);
    const uint8_t* bottom = map.at(panelLeft(5) + SCALE_WIDTH / 2, PANEL_TOP + PANEL - 1);
    EXPECT_GT(top[0], 100);
    EXPECT_EQ(top[2], 0);
    EXPECT_GT(bottom[2], 100);
    EXPECT_EQ(bottom[0], 0);
}

TEST(WavefrontPictures, DesignWithoutAMirrorWritesNoPicture) {
    TemporaryDirectory dir;
    std::ofstream(dir.path() + "/flat.qd", std::ios::binary) << " 1 \r\n 1 ,-1 \r\n 0 , 1 , 0 , 0 , 0 , 1 \r\n 4 , 0 , 0 , 1 \r\n";
    const CommandRun run = runProgramIn(dir.path(), "report --psf=psf.png flat.qd");
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("no wavefront pictures"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(dir.path() + "/psf.png").good());
}

}  // namespace
