// Any bytes as a design file. A refused file must leave the design it would
// have replaced untouched; an accepted one must hold every design invariant,
// keep what the file does not cover, and save to a text that reads back.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "design/design_file.h"
#include "tests/support/design_invariants.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "design file fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

// A design in memory before the load: every entry, also those above any
// count a file can give, holds a value of its own, so a load that writes
// where it should not shows.
OpticalDesign previousDesign() {
    OpticalDesign design;
    resetForNewDesign(design, MAX_SURFACES);
    for (int i = 0; i <= LAST_SURFACE_INDEX; ++i) {
        Surface& s = design.surface(i);
        s.radius = 100 + i;
        s.conicConstant = 0.25 * i;
        s.tiltDeg = i;
        s.separation = 10 + i;
        deriveRadius(design, i);
        deriveConic(design, i);
        deriveCurvature(design, i);
        deriveTilt(design, i);
        deriveSeparation(design, i);
    }
    design.fieldAngleDeg = 0.5;
    design.aperture = 6;
    deriveField(design);
    deriveAperture(design);
    design.bestFocus = 12.5;
    design.bestTilt = -0.75;
    design.designName = "PREVIOUS";
    return design;
}

bool closeTo(double a, double b) {
    if (a == b) return true;
    // Rounding to 16 significant digits moves a value by at most 5e-16 of
    // itself, and reading the digits back by at most half a unit of its last bit.
    return std::fabs(a - b) <= 7e-16 * std::fmax(std::fabs(a), std::fabs(b)) || std::fabs(a - b) <= 1e-320;
}

void expectClose(const char* what, int i, double saved, double readBack) {
    if (closeTo(saved, readBack)) return;
    std::fprintf(stderr, "design file fuzzer: save and load changed %s of surface %d: %.17g became %.17g\n", what, i,
                 saved, readBack);
    std::abort();
}

void checkStoredValuesClose(const OpticalDesign& a, const OpticalDesign& b) {
    if (a.surfaceCount != b.surfaceCount) fail("save and load changed the count");
    for (int i = 1; i <= a.surfaceCount + 1; ++i)
        if (a.mediumSignAt(i) != b.mediumSignAt(i))
            fail("save and load changed a sign");
    for (int i = 1; i <= a.surfaceCount; ++i) {
        const Surface& s = a.surface(i);
        const Surface& t = b.surface(i);
        expectClose("the signed radius", i, s.signedRadius, t.signedRadius);
        expectClose("the conic factor", i, s.conicFactor, t.conicFactor);
        expectClose("the tilt", i, s.tiltDeg, t.tiltDeg);
        expectClose("the signed separation", i, s.signedSeparation, t.signedSeparation);
        expectClose("the tilt sine", i, s.tiltSin, t.tiltSin);
        expectClose("the tilt cosine", i, s.tiltCos, t.tiltCos);
    }
    expectClose("the semi-aperture", 0, a.semiAperture, b.semiAperture);
    expectClose("the field angle", 0, a.fieldAngleDeg, b.fieldAngleDeg);
    expectClose("the field sine", 0, a.fieldSin, b.fieldSin);
    expectClose("the field cosine", 0, a.fieldCos, b.fieldCos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const OpticalDesign previous = previousDesign();
    OpticalDesign before = previous;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<OpticalDesign> loaded = parseDesignFile(text, before);
    if (!sameDesign(before, previous)) fail("reading a file changed the design it started from");
    if (!loaded) return 0;

    const OpticalDesign& design = *loaded;
    const std::string violation = designInvariantViolation(design);
    if (!violation.empty()) fail("an accepted file breaks an invariant:", violation);
    // What the file does not hold keeps its earlier value.
    const size_t count = static_cast<size_t>(design.surfaceCount);
    for (size_t i = count + 2; i <= LAST_SURFACE_INDEX; ++i)
        if (design.mediumSign[i] != previous.mediumSign[i]) fail("a sign beyond the file changed");
    if (design.mediumSign[0] != previous.mediumSign[0]) fail("sign 0 changed");
    for (size_t i = count + 1; i <= LAST_SURFACE_INDEX; ++i)
        if (!sameSurface(design.surfaces[i], previous.surfaces[i])) fail("a surface beyond the file changed");
    if (!sameSurface(design.surfaces[0], previous.surfaces[0])) fail("surface 0 changed");
    if (design.designName != previous.designName || design.bestFocus != previous.bestFocus ||
        design.bestTilt != previous.bestTilt || design.designLoaded != previous.designLoaded)
        fail("reading a file changed the name, the best focus or the flag");

    // A design that was read can be saved, and the saved text reads back.
    const std::optional<OpticalDesign> again = parseDesignFile(designFileText(design), previous);
    if (!again) fail("the saved text of an accepted design is refused:", designFileText(design));
    checkStoredValuesClose(design, *again);
    return 0;
}
