/*
 * Runs the whole plotSpotDiagram command on a simulated display and a scripted keyboard, then
 * inspects what it leaves behind. The number of key polls stands for the number of sample rays,
 * which shows which passes ran and where Escape stopped them. Lit pixels, read in a box around
 * each spot centre, show placement, scale and symmetry. The remaining tests cover the frame text,
 * the reduced variant, and the state kept after an abort or a trace failure.
 */
#include <gtest/gtest.h>

#include "tests/unit/plot_fixture.h"

namespace {

// In the normal layout the spots lie 120 columns or 93 rows apart, so boxes reaching 50 and 40
// pixels from their centres do not overlap.
constexpr int SPOT_HALF_WIDTH = 50;
constexpr int SPOT_HALF_HEIGHT = 40;

// The pixels come back relative to (cx, cy), which lets spots at different centres be compared, or
// mirrored by changing a sign.
PixelSet spotAt(const PlotRun& run, int cx, int cy) {
    return spotAround(run.display(), cx, cy, SPOT_HALF_WIDTH, SPOT_HALF_HEIGHT);
}

// Every sample ray of a pass is polled once; chief rays are not.
TEST(SpotDiagram, RaysTracedPerPassAndPassCount) {
    struct Case {
        const char* what;
        double fieldAngleDeg, focalTiltDeg, aperture;
        long polls;
    };
    // A half-pupil pass polls 60 table entries plus 56 mirror rays, since 4 entries lie on the
    // mirror axis: 116. The y-field pass covers the whole grid of 216. With semiAperture 0 the
    // mirror rays drop out and each pass polls 60.
    const Case cases[] = {
        {"field 0: the centre pass alone", 0, 0, 6, 116},
        {"field 0 with a tilted focal plane", 0, 3, 6, 116},
        {"no tilt: centre and one symmetric pass", 0.25, 0, 6, 116 + 116},
        {"a tilt on the focal plane only: four passes", 0.25, 3, 6, 116 + 116 + 116 + 216},
        {"semiAperture 0: every sample at the pupil centre, no mirror rays", 0.25, 3, 0, 60 + 60 + 60 + 60},
    };
    for (const Case& c : cases) {
        PlotRun run;
        buildNewtonian(run.design(), c.fieldAngleDeg, c.focalTiltDeg, 0, c.aperture);
        EXPECT_EQ(plotSpotDiagram(run.state(), PlotVariant::Normal), MenuReturn::Graphics) << c.what;
        EXPECT_EQ(run.platform.polls, c.polls) << c.what;
    }
}

TEST(SpotDiagram, TiltOnAMirrorMakesFourPasses) {
    PlotRun run;
    // A flat mirror tilted by 45 degrees sits between the paraboloid and an untilted focal plane,
    // so the tilt that calls for separate field passes is on a mirror alone.
    buildDesign(run.design(), {{96, 1, 0, 40}, {0, 0, 45, 8}, {0, 0, 0, 0}}, 6, 0.25);
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    EXPECT_EQ(run.platform.polls, 116 + 116 + 116 + 216);
}

TEST(SpotDiagram, FrameAndAbortHint) {
    PlotRun run;
    buildNewtonian(run.design(), 0.25);
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    const PcDisplay& d = run.display();
    ASSERT_EQ(d.mode(), 10);
    // Rows are 80 characters wide: two border characters around 78 blanks. The bytes are the
    // single-line box characters of the PC character set.
    const std::string inside = "\xB3" + std::string(78, ' ') + "\xB3";
    EXPECT_EQ(d.rowText(1), "\xDA" + std::string(78, '\xC4') + "\xBF") << screenDump(d);
    for (int row = 2; row <= 22; ++row) EXPECT_EQ(d.rowText(row), inside) << "row " << row << screenDump(d);
    EXPECT_EQ(d.rowText(23), "\xC0" + std::string(78, '\xC4') + "\xD9") << screenDump(d);
    EXPECT_EQ(d.rowText(24), std::string(80, ' ')) << screenDump(d);
    EXPECT_EQ(d.rowText(25), "    press ESC to abort" + std::string(58, ' ')) << screenDump(d);
    EXPECT_EQ(d.cursorRow(), 25);
    // The hint takes 4 blanks and 18 letters and spaces, so the cursor rests in column 23, just
    // after it.
    EXPECT_EQ(d.cursorColumn(), 23);
}

TEST(SpotDiagram, ZeroSemiApertureGivesOnePixelASpot) {
    for (double focalTilt : {0.0, 3.0}) {
        PlotRun run;
        buildNewtonian(run.design(), 0.25, focalTilt, 0, 0);
        plotSpotDiagram(run.state(), PlotVariant::Normal);
        // With no aperture the samples land on their chief ray, so each spot shrinks to its
        // centre: columns 320 ± 120 and rows 161 ± 93. Tilt 0 takes the symmetric pass and tilt 3
        // the separate ones, and both must agree.
        const PixelSet expected = {{320, 161}, {200, 161}, {440, 161}, {320, 68}, {320, 254}};
        const PixelSet lit = litPixelsInsideFrame(run.display());
        EXPECT_EQ(lit, expected) << "focal tilt " << focalTilt << ":" << describe(lit);
    }
}

// An untilted system: the right spot is the left one mirrored, the upper and
// lower spots are its quarter-turned copies, and these match the spots that
// the y-field rays themselves draw in the same system made "tilted" by a
// vanishing focal-plane tilt.
TEST(SpotDiagram, UntiltedSystemMirrorsAndTurnsTheLeftSpot) {
    PlotRun symmetric;
    buildNewtonian(symmetric.design(), 0.25);
    plotSpotDiagram(symmetric.state(), PlotVariant::Normal);
    const PixelSet left = spotAt(symmetric, 200, 161);
    const PixelSet right = spotAt(symmetric, 440, 161);
    const PixelSet upper = spotAt(symmetric, 320, 68);
    const PixelSet lower = spotAt(symmetric, 320, 254);
    // Without a minimum size, the mirror comparisons below would also pass on empty spots.
    ASSERT_GT(left.size(), 20u) << "the field spot should show its coma";
    PixelSet leftMirrored, upperMirrored;
    for (const auto& [x, y] : left) leftMirrored.insert({-x, y});
    for (const auto& [x, y] : upper) upperMirrored.insert({x, -y});
    EXPECT_EQ(right, leftMirrored) << describe(right) << "\n" << describe(left);
    EXPECT_EQ(lower, upperMirrored) << describe(lower) << "\n" << describe(upper);
    const Extent l = extentOf(left), u = extentOf(upper);
    EXPECT_GT(l.width(), l.height()) << "coma lies along x in the x field";
    EXPECT_GT(u.height(), u.width()) << "and along y once turned";

    PlotRun traced;
    // Any nonzero tilt selects the separate field passes; this one is small enough that the left
    // spot must still match pixel for pixel.
    buildNewtonian(traced.design(), 0.25, 1e-9);
    plotSpotDiagram(traced.state(), PlotVariant::Normal);
    EXPECT_EQ(spotAt(traced, 200, 161), left) << describe(spotAt(traced, 200, 161));
    // Traced directly, the other spots differ from the symmetric copies only
    // where floor rounds a mirrored offset the other way.
    const std::pair<Pixel, const PixelSet*> copies[] = {
        {{440, 161}, &right}, {{320, 68}, &upper}, {{320, 254}, &lower}};
    // Extents are compared instead of pixel sets because floor is not symmetric: 2.5 gives 2 but
    // -2.5 gives -3, one pixel further out.
    for (const auto& [centre, copy] : copies) {
        const Extent t = extentOf(spotAt(traced, centre.first, centre.second));
        const Extent c = extentOf(*copy);
        EXPECT_NEAR(t.left, c.left, 1) << "spot at " << centre.first << "," << centre.second;
        EXPECT_NEAR(t.right, c.right, 1) << "spot at " << centre.first << "," << centre.second;
        EXPECT_NEAR(t.top, c.top, 1) << "spot at " << centre.first << "," << centre.second;
        EXPECT_NEAR(t.bottom, c.bottom, 1) << "spot at " << centre.first << "," << centre.second;
    }
}

TEST(SpotDiagram, ReducedVariantScalesAndShifts) {
    struct Case {
        DisplayAdapter adapter;
        float normalScale, reducedScale;
        int reducedShift, centreX, centreY, shiftY;
    };
    // The reduced horizontal scale is 7/9 of the normal one: 45000 becomes 35000 and 53000 becomes
    // 41222.22 as a float. The rows keep their full shift.
    const Case cases[] = {
        {DisplayAdapter::EgaMono, 45000, 35000, 93, 320, 161, 93},
        {DisplayAdapter::Ega, 45000, 35000, 93, 320, 161, 93},
        {DisplayAdapter::Hercules, 53000, 41222.22265625f, 115, 360, 161, 93},
        {DisplayAdapter::Cga, 45000, 35000, 93, 320, 92, 53},
    };
    for (const Case& c : cases) {
        PlotRun run(c.adapter);
        // Aperture 0 leaves one pixel a spot, so the lit pixels are the spot centres themselves.
        buildNewtonian(run.design(), 0.25, 3, 0, 0);
        plotSpotDiagram(run.state(), PlotVariant::Reduced);
        EXPECT_EQ(run.state().plot.currentScaleX, c.reducedScale);
        EXPECT_EQ(run.state().plot.currentShiftX, c.reducedShift);
        const PixelSet expected = {{c.centreX, c.centreY},
                                   {c.centreX - c.reducedShift, c.centreY},
                                   {c.centreX + c.reducedShift, c.centreY},
                                   {c.centreX, c.centreY - c.shiftY},
                                   {c.centreX, c.centreY + c.shiftY}};
        EXPECT_EQ(litPixelsInsideFrame(run.display()), expected) << "mode " << run.state().screenMode;
        // Plotting again on the same state shows that the reduced scale does not carry over into a
        // normal plot.
        plotSpotDiagram(run.state(), PlotVariant::Normal);
        EXPECT_EQ(run.state().plot.currentScaleX, c.normalScale);
    }
}

TEST(SpotDiagram, ReducedSpotsAreSevenNinthsAsWideAndAsHigh) {
    PlotRun normal, reduced;
    for (PlotRun* run : {&normal, &reduced}) buildNewtonian(run->design(), 0.25, 0.5, 0.005);
    plotSpotDiagram(normal.state(), PlotVariant::Normal);
    plotSpotDiagram(reduced.state(), PlotVariant::Reduced);
    const struct {
        const char* spot;
        // The reduced field spots sit 93 columns from the centre instead of 120, at 227 and 413;
        // their rows do not move.
        int normalX, reducedX, y;
    } spots[] = {{"centre", 320, 320, 161}, {"left", 200, 227, 161}, {"right", 440, 413, 161}, {"lower", 320, 320, 254}};
    for (const auto& s : spots) {
        const Extent n = extentOf(spotAt(normal, s.normalX, s.y));
        const Extent r = extentOf(spotAt(reduced, s.reducedX, s.y));
        // A spot must be wide enough for a 7/9 change to stand out from the tolerance of 2 pixels.
        ASSERT_GT(n.width(), 20) << s.spot;
        // Each end of a span may move by a pixel in the floor.
        EXPECT_NEAR(r.width() - 1, (n.width() - 1) * 7.0 / 9.0, 2.0) << s.spot;
        // Only the horizontal scale is reduced, so the vertical extents must match exactly.
        EXPECT_EQ(r.top, n.top) << s.spot;
        EXPECT_EQ(r.bottom, n.bottom) << s.spot;
    }
}

TEST(SpotDiagram, OtherKeysAreSwallowedAndThePlotGoesOn) {
    PlotRun quiet, typedAt;
    for (PlotRun* run : {&quiet, &typedAt}) buildNewtonian(run->design(), 0.25, 3);
    // Poll 5 falls in the first pass and poll 300 in the third, which spans polls 233 to 348.
    typedAt.platform.keysAtPoll = {{5, Key::character('x')}, {300, Key::extended(keys::SCAN_F10)}};
    plotSpotDiagram(quiet.state(), PlotVariant::Normal);
    plotSpotDiagram(typedAt.state(), PlotVariant::Normal);
    EXPECT_EQ(typedAt.platform.polls, 564);
    EXPECT_EQ(litPixels(typedAt.display()), litPixels(quiet.display()));
}

TEST(SpotDiagram, EscapeDuringTheYFieldPassLeavesThePartialPicture) {
    PlotRun full, stopped;
    for (PlotRun* run : {&full, &stopped}) {
        run->state().screenMode = 10;
        buildNewtonian(run->design(), 0.25, 3, 0.002);
    }
    // Three passes of 116 polls are complete, and Escape arrives at the 40th sample of the y-field
    // pass. That sample is not drawn, so the upper and lower spots come from 39 samples.
    constexpr long escapeAt = 116 * 3 + 40;
    stopped.platform.keysAtPoll = {{escapeAt, Key::character(keys::ESCAPE)}};
    plotSpotDiagram(full.state(), PlotVariant::Normal);
    EXPECT_EQ(plotSpotDiagram(stopped.state(), PlotVariant::Normal), MenuReturn::Graphics);
    EXPECT_EQ(stopped.platform.polls, escapeAt) << "no ray after Escape";
    for (const auto& [x, y] : {Pixel{320, 161}, Pixel{200, 161}, Pixel{440, 161}})
        EXPECT_EQ(spotAt(stopped, x, y), spotAt(full, x, y)) << "spot at " << x;
    for (const auto& [x, y] : {Pixel{320, 68}, Pixel{320, 254}}) {
        const PixelSet partial = spotAt(stopped, x, y);
        const PixelSet whole = spotAt(full, x, y);
        EXPECT_FALSE(partial.empty());
        EXPECT_LT(partial.size(), whole.size());
        // Both sets are ordered, as std::includes requires. The partial spot must be a subset:
        // stopping early may leave pixels out but not add others.
        EXPECT_TRUE(std::includes(whole.begin(), whole.end(), partial.begin(), partial.end()));
    }
    EXPECT_EQ(stopped.display().rowText(25).substr(0, 22), "    press ESC to abort");
}

TEST(SpotDiagram, EachPassStartsFromTheFirstTableEntryAfterAnEscape) {
    PlotRun run;
    buildNewtonian(run.design(), 0.25, 3, 0.002);
    run.platform.keysAtPoll = {{7, Key::character(keys::ESCAPE)}};
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    // The count and the script are both reset; otherwise the Escape at poll 7 could end the second
    // plot too. A full 564 polls then shows that no position in the table was carried over.
    run.platform.polls = 0;
    run.platform.keysAtPoll.clear();
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    EXPECT_EQ(run.platform.polls, 564);
}

TEST(SpotDiagram, ATraceFailureLeavesTheDesignAndTheStoredPictureAsTheyWere) {
    PlotRun run(DisplayAdapter::Hercules);
    buildNewtonian(run.design(), 0.25, 3);
    plotSpotDiagram(run.state(), PlotVariant::Normal);
    const PlotCapture stored = run.state().plotCapture;
    // Makes sure the first plot really stored a picture, so the comparison after the failure means
    // something.
    ASSERT_EQ(stored[0], 714);
    // A convex secondary smaller than the beam: the chief ray passes, the rim rays miss.
    buildDesign(run.design(), {{96, 1, 0, 40}, {-0.3, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0.25);
    // Copied after the design is replaced, so it holds the failing design. At 40 of the
    // paraboloid's focal length of 48, the rim height of 3 has shrunk to about 0.5, still more
    // than the secondary's radius of 0.3.
    const OpticalDesign before = run.design();
    run.platform.polls = 0;
    EXPECT_THROW(plotSpotDiagram(run.state(), PlotVariant::Normal), TraceFailure);
    // A sample is traced before its key poll and chief rays are not polled, so a failure at the
    // first sample leaves the count at 0.
    EXPECT_EQ(run.platform.polls, 0) << "the first sample ray fails";
    EXPECT_TRUE(run.state().plotCapture == stored);
    for (int i = 1; i <= 3; ++i) {
        const Surface& s = run.design().surface(i);
        const Surface& b = before.surface(i);
        EXPECT_EQ(s.signedRadius, b.signedRadius);
        EXPECT_EQ(s.tiltDeg, b.tiltDeg);
        EXPECT_EQ(s.signedSeparation, b.signedSeparation);
    }
    EXPECT_EQ(run.design().surfaceCount, 3);
}

}  // namespace
