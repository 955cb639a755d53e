// Degenerate designs through Trace, Focus, Disp, Plot, Airy, Call, the
// reduced plot and the layout, as whole-program sessions in two graphics modes. Each
// command ends in a failure report or a valid screen; nothing escapes, no
// screen reads "nan" or "inf", and the design keeps its invariants.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/design_invariants.h"
#include "tests/support/scripted_session.h"
#include "tests/unit/plot_fixture.h"
#include "trace/trace_loop.h"

namespace {

const std::string MISSES_SURFACE = "    *************   CANNOT TRACE - RAY MISSES SURFACE ENTIRELY   ***********";
const std::string PARALLEL_LIGHT = "    ************   PARALLEL LIGHT EXITS - SYSTEM UNTRACEABLE   *************";

// How a command's screen ended.
enum class Outcome { Table, Picture, Ring, NoRing, MissesSurface, ParallelLight };

const char* name(Outcome o) {
    switch (o) {
        case Outcome::Table:
            return "table";
        case Outcome::Picture:
            return "picture";
        case Outcome::Ring:
            return "ring";
        case Outcome::NoRing:
            return "no ring";
        case Outcome::MissesSurface:
            return "misses surface";
        case Outcome::ParallelLight:
            return "parallel light";
    }
    return "?";
}

// A design as the entry screens leave it.
OpticalDesign entered(const std::vector<SurfaceValues>& surfaces, double aperture, double fieldAngleDeg) {
    OpticalDesign design;
    buildDesign(design, surfaces, aperture, fieldAngleDeg);
    return design;
}

// A surface whose stored tilt sine and cosine are exact, as a design file can hold them.
OpticalDesign withStoredTilt(OpticalDesign design, int i, double tiltDeg, double tiltSin, double tiltCos) {
    Surface& s = design.surface(i);
    s.tiltDeg = tiltDeg;
    s.tiltDegDisplay = static_cast<float>(tiltDeg);
    s.tiltSin = tiltSin;
    s.tiltCos = tiltCos;
    return design;
}

// A surface with a stored conic factor, read back as Load derives the conic constant.
OpticalDesign withStoredConicFactor(OpticalDesign design, int i, double conicFactor) {
    Surface& s = design.surface(i);
    s.conicFactor = conicFactor;
    deriveFromStoredSurface(design, i);
    return design;
}

double fieldSinOf(double fieldAngleDeg) {
    OpticalDesign design;
    design.fieldAngleDeg = fieldAngleDeg;
    deriveField(design);
    return design.fieldSin;
}

// A flat mirror, then 10 further a concave sphere of radius 100 tilted by
// the given angle, the focal plane 50 behind it.
OpticalDesign flatThenTiltedSphere(double aperture, double tiltDeg = 10) {
    return entered({{0, 0, 0, 10}, {100, 0, tiltDeg, 50}, {0, 0, 0, 0}}, aperture, 0.5);
}

// The exit component l of Trace's lower marginal ray (x = -h), traced to the last mirror.
double lowerMarginalExitL(const OpticalDesign& design, double h) {
    OpticalDesign mirrors = design;
    mirrors.semiAperture = h;
    --mirrors.surfaceCount;
    setLaunchPlane(mirrors);
    Ray ray;
    launchAxialRay(ray);
    ray.x = -h;
    traceRay(mirrors, ray, TraceMode::Full);
    return ray.l;
}

// The flat and tilted sphere with a pupil radius at which the lower marginal
// ray of Trace leaves the tilted sphere exactly parallel to the exit axis
// while the upper one does not. The exit l crosses zero at a few 1e-15 from
// the axis; bisection finds a pupil radius where it is exactly 0, for the
// first tilt at which the rounding steps of l meet 0.
OpticalDesign rayBLeavesParallel() {
    for (double tilt = 10; tilt < 20; tilt += 0.5) {
        OpticalDesign design = flatThenTiltedSphere(2, tilt);
        double low = 1e-18, high = 1e-12;
        const double lowSign = lowerMarginalExitL(design, low);
        if (lowSign * lowerMarginalExitL(design, high) >= 0) continue;
        for (int step = 0; step < 200; ++step) {
            const double middle = low + (high - low) / 2;
            const double l = lowerMarginalExitL(design, middle);
            if (l == 0) {
                design.aperture = middle * 2;
                deriveAperture(design);
                return design;
            }
            (l * lowSign > 0 ? low : high) = middle;
        }
    }
    ADD_FAILURE() << "no pupil radius found at which ray B leaves parallel";
    return flatThenTiltedSphere(2);
}

struct DegenerateCase {
    const char* what;
    std::function<OpticalDesign()> design;
    Outcome trace, plot, airy;
};

// An f/8 paraboloid and its focal plane, as the plots' tests use it.
std::vector<SurfaceValues> newtonian() { return {{96, 1, 0, 48}, {0, 0, 0, 0}}; }

std::vector<SurfaceValues> eighteenSurfaces() {
    std::vector<SurfaceValues> surfaces;
    for (int i = 1; i < MAX_SURFACES; ++i) surfaces.push_back({i % 2 ? 400.0 : -300.0, 0, i % 3 ? 0.0 : 2.0, 50});
    surfaces.push_back({0, 0, 0, 0});
    return surfaces;
}

using O = Outcome;
const std::vector<DegenerateCase>& cases() {
    static const std::vector<DegenerateCase> table = {
        {"only flat mirrors (zero radii)",
         [] {
             return entered({{0, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0.5);
         },
         O::ParallelLight, O::Picture, O::NoRing},
        {"a convex primary (negative radius)",
         [] {
             return entered({{-48, 0, 0, 24}, {0, 0, 0, 0}}, 6, 0.5);
         },
         O::Table, O::Picture, O::Ring},
        {"zero back focal distance",
         [] {
             return entered({{96, 1, 0, 0}, {0, 0, 0, 0}}, 6, 0.25);
         },
         O::Table, O::Picture, O::Ring},
        {"a focal surface of radius 1",
         [] {
             return entered({{96, 1, 0, 48}, {1, 0, 0, 0}}, 6, 0.25);
         },
         O::Table, O::Picture, O::Ring},
        {"a primary smaller than the beam",
         [] {
             return entered({{2, 0, 0, 1}, {0, 0, 0, 0}}, 6, 0);
         },
         O::MissesSurface, O::MissesSurface, O::MissesSurface},
        {"a secondary smaller than the beam",
         [] {
             return entered({{0, 0, 0, 10}, {1, 0, 0, 5}, {0, 0, 0, 0}}, 6, 0);
         },
         O::MissesSurface, O::MissesSurface, O::MissesSurface},
        {"a primary tilted 90 degrees",
         [] {
             return entered({{96, 1, 90, 48}, {0, 0, 0, 0}}, 6, 0.5);
         },
         O::ParallelLight, O::MissesSurface, O::NoRing},
        {"a focal plane tilted 90 degrees",
         [] {
             return entered({{96, 1, 0, 48}, {0, 0, 90, 0}}, 6, 0.5);
         },
         O::Table, O::Picture, O::NoRing},
        {"a ray exactly parallel to a plane (n = 0)",
         [] {
             return withStoredTilt(entered({{0, 0, 0, 10}, {0, 0, 0, 0}}, 6, 0.5), 1, 90, 1, 0);
         },
         O::MissesSurface, O::MissesSurface, O::MissesSurface},
        {"a ray exactly parallel to a tangent plane (n = 0)",
         [] { return withStoredTilt(entered(newtonian(), 6, 0.5), 1, 90, 1, 0); }, O::MissesSurface, O::MissesSurface,
         O::MissesSurface},
        {"a count of 18", [] { return entered(eighteenSurfaces(), 6, 0.1); }, O::Table, O::Picture, O::NoRing},
        {"a field angle of 89.9 degrees", [] { return entered(newtonian(), 6, 89.9); }, O::Table, O::Picture, O::Ring},
        {"a field angle of 90 degrees", [] { return entered(newtonian(), 6, 90); }, O::ParallelLight, O::Picture,
         O::Ring},
        {"an aperture of 0", [] { return entered(newtonian(), 0, 0.5); }, O::ParallelLight, O::Picture, O::NoRing},
        {"an aperture of 1e30 on a paraboloid", [] { return entered(newtonian(), 1e30, 0.5); }, O::ParallelLight,
         O::MissesSurface, O::NoRing},
        {"an aperture of 1e30 on a sphere",
         [] {
             return entered({{96, 0, 0, 48}, {0, 0, 0, 0}}, 1e30, 0.5);
         },
         O::MissesSurface, O::MissesSurface, O::MissesSurface},
        {"a negative aperture", [] { return entered(newtonian(), -6, 0.5); }, O::Table, O::Picture, O::Ring},
        // The conic path: a flat mirror, then at distance 0 a paraboloid whose
        // signed radius is minus the field sine, met by the upper x-field ray
        // (x = 1, l = -fieldSin, n = 1): a1 = 2((l·x) - n·R) = 0, with a2 = l² ≠ 0.
        // The plot's field pass meets it; Trace stops before, at ray S of a field edge.
        {"a conic met with a1 = 0 and a2 ≠ 0",
         [] {
             const double fieldSin = fieldSinOf(1e-9);
             return entered({{0, 0, 0, 0}, {-fieldSin, 1, 0, 1}, {0, 0, 0, 0}}, 2, 1e-9);
         },
         O::ParallelLight, O::MissesSurface, O::NoRing},
        // The same with the conic factor -l² stored, so that a2 = 0 too; Trace
        // meets it in the field-edge rays, the plot in its field pass.
        {"a conic met with a1 = 0 and a2 = 0",
         [] {
             const double fieldSin = fieldSinOf(1e-9);
             return withStoredConicFactor(entered({{0, 0, 0, 0}, {-fieldSin, 1, 0, 1}, {0, 0, 0, 0}}, 2, 1e-9), 2,
                                          -(fieldSin * fieldSin));
         },
         O::MissesSurface, O::MissesSurface, O::NoRing},
        // A paraboloid of radius 1e-300 met at a height of 1e-170: the squares
        // in the normal's length underflow and the length is 0.
        {"a conic normal of length 0",
         [] {
             return entered({{1e-300, 1, 0, 1}, {0, 0, 0, 0}}, 2e-170, 0.5);
         },
         O::MissesSurface, O::MissesSurface, O::MissesSurface},
        // The paraboloid's focus lies on the second mirror's vertex.
        {"a paraxial image on the next vertex",
         [] {
             return entered({{100, 1, 0, 50}, {100, 0, 0, 50}, {0, 0, 0, 0}}, 10, 0.5);
         },
         O::ParallelLight, O::Picture, O::Ring},
        {"ray B leaving parallel (l = 0)", rayBLeavesParallel, O::ParallelLight, O::Picture, O::NoRing},
        // So small an aperture that m = -(y·g)/R of ray S underflows to 0.
        {"ray S leaving parallel (m = 0)", [] { return flatThenTiltedSphere(2e-322); }, O::ParallelLight, O::Picture,
         O::NoRing},
        // So small an aperture that rays A and B, and the Airy plot's two
        // marginal rays, take the same path: equal directions, non-zero l.
        {"a tangential pair that never crosses", [] { return flatThenTiltedSphere(2e-20); }, O::ParallelLight,
         O::Picture, O::NoRing},
        // A field so small that the field edges' focus heights underflow to 0 on both sides.
        {"equal field-edge heights",
         [] {
             return entered({{0.2, 1, 0, 0.1}, {0, 0, 0, 0}}, 0.02, 3e-322);
         },
         O::ParallelLight, O::Picture, O::Ring},
    };
    return table;
}

bool showsNanOrInf(const PcDisplay& d) {
    for (int row = 1; row <= PcDisplay::ROWS; ++row) {
        std::string text = d.rowText(row);
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos) return true;
    }
    return false;
}

std::optional<Outcome> failureShown(const PcDisplay& d) {
    if (d.inGraphicsMode()) return std::nullopt;
    if (d.rowText(1).starts_with(MISSES_SURFACE)) return Outcome::MissesSurface;
    if (d.rowText(1).starts_with(PARALLEL_LIGHT)) return Outcome::ParallelLight;
    return std::nullopt;
}

Outcome traceOutcome(const PcDisplay& d) {
    if (auto failure = failureShown(d)) return *failure;
    return Outcome::Table;
}

Outcome plotOutcome(const PcDisplay& d) {
    if (auto failure = failureShown(d)) return *failure;
    return Outcome::Picture;
}

Outcome airyOutcome(const PcDisplay& d) {
    if (auto failure = failureShown(d)) return *failure;
    // Above the text of row 25.
    const bool lit = !litPixels(d, 0, 0, d.pixelWidth() - 1, 24 * d.cellHeight() - 1).empty();
    return lit ? Outcome::Ring : Outcome::NoRing;
}

std::string describeOutcomes(Outcome trace, Outcome plot, Outcome airy) {
    return std::string("trace: ") + name(trace) + ", plot: " + name(plot) + ", airy: " + name(airy);
}

TEST(DegenerateDesigns, EveryCommandEndsInAReportOrAValidScreen) {
    for (const DegenerateCase& c : cases()) {
        for (DisplayAdapter adapter : {DisplayAdapter::Hercules, DisplayAdapter::Cga}) {
            SCOPED_TRACE(std::string(c.what) + (adapter == DisplayAdapter::Cga ? ", 640x200" : ", 720x348"));
            // Airy alone on the blank graphics screen, then Plot, Airy over it, Call,
            // the reduced plot and the layout from whichever bar is shown; last
            // Trace, Focus and the listing.
            ScriptedSession session(
                "T<shot trace>A<shot airy>P<shot plot>A<shot airyOverPlot>C<shot call>"
                "<Alt-P><shot reduced><Alt-L><shot layout>TF<shot focus>D<shot listing>",
                adapter);
            session.state().design = c.design();
            session.state().design.designName = "DEGENERATE";
            ASSERT_EQ(session.run(), 0);

            for (const auto& [shot, display] : session.backEnd().snapshots())
                EXPECT_FALSE(showsNanOrInf(display)) << shot << screenDump(display);
            const PcDisplay& trace = session.shot("trace");
            const PcDisplay& plot = session.shot("plot");
            const PcDisplay& airy = session.shot("airy");
            EXPECT_EQ(describeOutcomes(traceOutcome(trace), plotOutcome(plot), airyOutcome(airy)),
                      describeOutcomes(c.trace, c.plot, c.airy))
                << screenDump(trace) << screenDump(plot);
            if (traceOutcome(trace) == Outcome::Table) {
                EXPECT_EQ(textAt(trace, 1, 19, 32), " Field center ") << screenDump(trace);
            }
            if (plotOutcome(plot) == Outcome::Picture) {
                EXPECT_EQ(plot.cell(1, 1).ch, 218) << screenDump(plot);
                EXPECT_EQ(plot.cell(23, 80).ch, 217) << screenDump(plot);
            }
            // The layout's rays are among the plot's, so a plot that completes has a layout too.
            const PcDisplay& layout = session.shot("layout");
            const Outcome layoutOutcome = plotOutcome(layout);
            if (plotOutcome(plot) == Outcome::Picture) {
                EXPECT_EQ(name(layoutOutcome), name(Outcome::Picture));
            }
            if (layoutOutcome == Outcome::Picture) {
                EXPECT_EQ(layout.cell(1, 1).ch, 218) << screenDump(layout);
                EXPECT_EQ(textAt(layout, 25, 5, 8), "Load") << "the graphics bar" << screenDump(layout);
            } else {
                EXPECT_EQ(name(layoutOutcome), name(Outcome::MissesSurface)) << screenDump(layout);
            }
            const PcDisplay& listing = session.shot("listing");
            EXPECT_EQ(textAt(listing, 1, 1, 12), " DEGENERATE ") << screenDump(listing);

            const ProgramState& state = session.state();
            EXPECT_EQ(designInvariantViolation(state.design), "");
            EXPECT_GE(state.menuSelection, 1);
            EXPECT_LE(state.menuSelection, 12);
        }
    }
}

}  // namespace
