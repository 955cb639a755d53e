// The layout drawing as SVG, checked by an XML parser (tests/svg/check_layout_svg.py).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "analysis/layout_geometry.h"
#include "plot/layout_svg.h"
#include "tests/support/design_builder.h"
#include "tests/support/layout_svg_check.h"
#include "tests/support/temporary_directory.h"

namespace {

// Writes the drawing to a file and runs the checker on it.
int checkSvg(const std::string& svg, int mirrors, int rays, int fields) {
    // The directory has to outlive the checker's run, so it is a local of this function.
    TemporaryDirectory dir("layout-svg");
    const std::string file = dir.prefix() + "layout.svg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the checker opens it.
    std::ofstream(file) << svg;
    return checkLayoutSvg(file, mirrors, rays, fields);
}

TEST(LayoutSvg, OnePathPerMirrorAndOnePolylinePerRayInTheColourOfItsField) {
    struct Case {
        const char* name;
        std::vector<SurfaceValues> surfaces;
        double fieldAngleDeg;
        int rays, fields;
    };
    // A field angle gives three field points with three rays each, 9 in all. Without one, a single
    // field point with 3 rays remains.
    const Case cases[] = {
        {"tilted two-mirror", {{200, 0, 4, 60}, {-200, 0, 12, 90}, {0, 0, -3, 0}}, 0.3, 9, 3},
        {"Newtonian without a field", {{96, 1, 0, 40}, {0, 0, 45, 8}, {0, 0, 0, 0}}, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpticalDesign design;
        buildDesign(design, c.surfaces, 6, c.fieldAngleDeg);
        // The name holds the characters that XML must escape, and the title is compared in its
        // escaped form below.
        design.designName = "a <b> & \"c\"";
        const std::string svg = layoutSvg(design, computeLayoutGeometry(design));
        // The last surface is the focal plane and not a mirror, so three surfaces make two mirror
        // paths.
        EXPECT_EQ(checkSvg(svg, static_cast<int>(c.surfaces.size()) - 1, c.rays, c.fields), 0) << svg;
        EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; &quot;c&quot;: layout</title>"), std::string::npos);
    }
}

TEST(LayoutSvg, ADesignThatFailsDrawsWhatItReachedAndSaysSo) {
    OpticalDesign design;
    // The second mirror's radius of 1.5 is too small for the wide beam, so the outer rays miss it.
    // They still count among the 3 polylines.
    buildDesign(design, {{100, 1, 0, 30}, {-1.5, 0, 0, 60}, {0, 0, 0, 0}}, 10, 0);
    const std::string svg = layoutSvg(design, computeLayoutGeometry(design));
    EXPECT_EQ(checkSvg(svg, 2, 3, 1), 0) << svg;
    EXPECT_NE(svg.find("class=\"failure\""), std::string::npos);
}

}  // namespace
