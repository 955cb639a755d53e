#include "analysis/residual_table.h"

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "analysis/print_using.h"
#include "analysis/ray_crossings.h"
#include "app/shell.h"
#include "design/design_value_entry.h"
#include "platform/text_colours.h"

namespace {

constexpr int16_t TRACE_MENU_ITEM = 4;

constexpr std::string_view WIDE = "#####.######";
constexpr std::string_view NARROW = "####.######";
constexpr std::string_view SHORT = "###.###";

// Four wavelengths in inches, in single precision: Rayleigh's longitudinal tolerance.
constexpr double LA_TOLERANCE_WAVES = static_cast<double>(8.8e-05f);

constexpr uint8_t TOP_LEFT = 218;
constexpr uint8_t TOP_RIGHT = 191;
constexpr uint8_t BOTTOM_LEFT = 192;
constexpr uint8_t BOTTOM_RIGHT = 217;
constexpr uint8_t HORIZONTAL = 196;
constexpr uint8_t VERTICAL = 179;

// Trace's temporary changes to the design and to menuSelection, undone on
// every way out of the command, a trace failure included.
class TemporaryChanges {
public:
    explicit TemporaryChanges(ProgramState& state) : state_(state) {
        // The focal plane is left out: the traces end after the last mirror.
        --state_.design.surfaceCount;
    }
    TemporaryChanges(const TemporaryChanges&) = delete;
    TemporaryChanges& operator=(const TemporaryChanges&) = delete;
    ~TemporaryChanges() {
        restoreSurfaceCount();
        restoreFocalPlane();
        state_.menuSelection = TRACE_MENU_ITEM;
    }

    void restoreSurfaceCount() {
        if (!countLowered_) return;
        ++state_.design.surfaceCount;
        countLowered_ = false;
    }

    // Puts the focal plane at the best focus with the best tilt, keeping its own values.
    void moveFocalPlaneToBest() {
        OpticalDesign& design = state_.design;
        const int focalPlane = design.surfaceCount;
        Surface& lastSpace = design.surfaces[static_cast<size_t>(focalPlane - 1)];
        Surface& plane = design.surfaces[static_cast<size_t>(focalPlane)];
        saved_ = {lastSpace.signedSeparation, plane.tiltDeg, plane.tiltSin, plane.tiltCos};
        focalPlaneMoved_ = true;
        lastSpace.signedSeparation = design.bestFocus;
        plane.tiltDeg = design.bestTilt;
        updateTiltSinCos(design, focalPlane);
    }

    // Copies the saved values back; the sine and cosine are not recomputed.
    void restoreFocalPlane() {
        if (!focalPlaneMoved_) return;
        OpticalDesign& design = state_.design;
        const int focalPlane = design.surfaceCount;
        Surface& plane = design.surfaces[static_cast<size_t>(focalPlane)];
        design.surfaces[static_cast<size_t>(focalPlane - 1)].signedSeparation = saved_.signedSeparation;
        plane.tiltDeg = saved_.tiltDeg;
        plane.tiltSin = saved_.tiltSin;
        plane.tiltCos = saved_.tiltCos;
        focalPlaneMoved_ = false;
    }

private:
    struct FocalPlaneValues {
        double signedSeparation, tiltDeg, tiltSin, tiltCos;
    };
    ProgramState& state_;
    bool countLowered_ = true;
    bool focalPlaneMoved_ = false;
    FocalPlaneValues saved_{};
};

// Overflow in a nearly degenerate system: nothing infinite or undefined reaches the screen or the results.
double requireFinite(double value) {
    if (!std::isfinite(value)) throw TraceFailure{TraceFailureKind::ParallelLightExits};
    return value;
}

// Focus copies the best focus into the design, whose values all have a
// finite single-precision copy: a focus farther off leaves the light parallel.
double requireDesignValue(double value) {
    if (!fitsDisplayCopy(value)) throw TraceFailure{TraceFailureKind::ParallelLightExits};
    return value;
}

void trace(ProgramState& state) { traceRay(state.design, state.ray, state.menuSelection); }

void printAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.locate(row, column);
    display.print(text);
}

// A label in black on light grey; the colours are light grey on black afterwards.
void printHighlightedAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.setColours(colour::BLACK, colour::LIGHT_GREY);
    printAt(display, row, column, text);
    display.setColours(colour::LIGHT_GREY, colour::BLACK);
}

void printWhiteAt(PcDisplay& display, int row, int column, std::string_view text) {
    display.setColours(colour::WHITE, colour::BLACK);
    printAt(display, row, column, text);
    display.setColours(colour::LIGHT_GREY, colour::BLACK);
}

// Fields of one print statement, adjacent, starting at (row, column).
void printValuesAt(PcDisplay& display, int row, int column,
                   std::initializer_list<std::pair<double, std::string_view>> fields) {
    display.locate(row, column);
    for (const auto& [value, picture] : fields) display.print(printUsing(requireFinite(value), picture));
}

void horizontalRun(PcDisplay& display, int count) {
    for (int i = 0; i < count; ++i) display.printChar(HORIZONTAL);
}

// ┌, a run of ─, the title, a run of ─ and ┐ starting at (row, column).
void boxTop(PcDisplay& display, int row, int column, int before, std::string_view title, int after) {
    display.locate(row, column);
    display.printChar(TOP_LEFT);
    horizontalRun(display, before);
    display.print(title);
    horizontalRun(display, after);
    display.printChar(TOP_RIGHT);
}

void boxBottom(PcDisplay& display, int row, int column, int width) {
    display.locate(row, column);
    display.printChar(BOTTOM_LEFT);
    horizontalRun(display, width);
    display.printChar(BOTTOM_RIGHT);
}

void verticalsAt(PcDisplay& display, int firstRow, int lastRow, std::initializer_list<int> columns) {
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column : columns) {
            display.locate(row, column);
            display.printChar(VERTICAL);
        }
    }
}

// The results of one field edge that the image-surface tilt compares.
struct FieldEdge {
    double xS, xT;                  // heights of the sagittal and tangential foci
    double shiftS, shiftT;          // X'S and X'T: focus shifts from the field centre
};

// One field-edge box: side -1 is the "- Field angle" box on the left, +1 the right one.
FieldEdge traceFieldEdge(ProgramState& state, int side, double centreLS, double centreLT) {
    PcDisplay& display = state.display;
    OpticalDesign& design = state.design;
    Ray& ray = state.ray;
    const double h = design.semiAperture;
    const int offset = side < 0 ? 0 : 42;

    launchFieldRayX(design, ray, side);
    ray.y = h;
    trace(state);
    const double xS = yCrossingX(ray);
    const double zS = yCrossingDepth(ray);
    printAt(display, 15, 7 + offset, "AST'        X'S         X'T");

    launchFieldRayX(design, ray, side);
    ray.x = h;
    trace(state);
    const TangentialRay rayA = tangentialRay(ray);
    launchFieldRayX(design, ray, side);
    ray.x = -h;
    trace(state);
    const TangentialRay rayB = tangentialRay(ray);
    const Crossing tangential = tangentialCrossing(rayA, rayB);
    const double xT = tangential.x;
    const double zT = tangential.depth;

    const double shiftS = zS - centreLS;
    const double shiftT = zT - centreLT;
    printValuesAt(display, 16, 2 + offset, {{zS - zT, NARROW}, {shiftS, WIDE}, {shiftT, WIDE}});

    // The chief ray starts at the vertex plane of surface 1.
    design.surfaces[0].signedSeparation = 0;
    launchFieldRayX(design, ray, side);
    trace(state);
    // A chief ray parallel to the axis is carried on with a tiny slope so its crossing stays finite.
    if (ray.l == 0) ray.l = EPS;
    const double zC = xCrossingDepth(ray);
    const double comaS = chiefRayComa(ray, zC, zS, xS);
    const double comaT = chiefRayComa(ray, zC, zT, xT);
    printAt(display, 18, 7 + offset, "Coma'S      Coma'T");
    printValuesAt(display, 19, 2 + offset, {{comaS, NARROW}, {comaT, WIDE}});
    return {xS, xT, shiftS, shiftT};
}

}  // namespace

void drawCentreFrames(PcDisplay& display) {
    display.setForeground(colour::WHITE);
    boxTop(display, 1, 1, 17, " Field center ", 18);
    boxTop(display, 1, 55, 6, " Focal plane ", 5);
    verticalsAt(display, 2, 6, {1, 51, 55, 80});
    verticalsAt(display, 7, 7, {1, 51});
    boxBottom(display, 7, 55, 24);
    verticalsAt(display, 8, 12, {1, 51});
    boxBottom(display, 13, 1, 49);
}

void drawFieldFrames(PcDisplay& display) {
    display.setForeground(colour::WHITE);
    boxTop(display, 14, 1, 10, " - Field angle ", 11);
    boxTop(display, 14, 43, 10, " + Field angle ", 11);
    verticalsAt(display, 15, 19, {1, 38, 43, 80});
    boxBottom(display, 20, 1, 36);
    boxBottom(display, 20, 43, 36);
    display.setForeground(colour::LIGHT_GREY);
}

MenuReturn runTraceCommand(ProgramState& state) {
    PcDisplay& display = state.display;
    OpticalDesign& design = state.design;
    Ray& ray = state.ray;
    const double h = design.semiAperture;

    display.setMode(PcDisplay::TEXT_MODE);
    display.setColours(colour::LIGHT_GREY, colour::BLACK);
    display.clearScreen();
    TemporaryChanges changes(state);
    setLaunchPlane(design);

    launchAxialRay(ray);
    ray.x = h;
    trace(state);
    if (ray.l == 0) throw TraceFailure{TraceFailureKind::ParallelLightExits};
    const Ray marginalA = ray;

    // Field centre.
    drawCentreFrames(display);
    // The frames leave white; a failure of the paraxial trace reports in the table's light grey.
    display.setForeground(colour::LIGHT_GREY);
    paraxialFocus(design, state.paraxial);
    const double paraxialS = state.paraxial.paraxialSagittal;
    const double paraxialT = state.paraxial.paraxialTangential;
    printHighlightedAt(display, 2, 8, "ast'");
    display.print("        l's         l't");
    printValuesAt(display, 3, 2, {{paraxialS - paraxialT, WIDE}, {paraxialS, WIDE}, {paraxialT, WIDE}});

    const TangentialRay rayA = tangentialRay(marginalA);
    launchAxialRay(ray);
    ray.x = -h;
    trace(state);
    const TangentialRay rayB = tangentialRay(ray);
    launchAxialRay(ray);
    ray.y = h;
    trace(state);
    const double marginalLS = yCrossingDepth(ray);
    const double comaS = yCrossingX(ray);
    const double mS = ray.m;

    const Crossing tangential = tangentialCrossing(rayA, rayB);
    const double comaT = tangential.x;
    const double marginalLT = tangential.depth;

    // The best focus weights the marginal mean three times as much as the paraxial mean.
    const double marginalMean = (marginalLT + marginalLS) / 2;
    const double paraxialMean = (paraxialT + paraxialS) / 2;
    design.bestFocus = requireDesignValue(((paraxialMean - marginalMean) / 4) + marginalMean);

    printHighlightedAt(display, 5, 8, "AST'");
    display.print("        L'S         L'T");
    printAt(display, 2, 61, "B.F.L.");
    printValuesAt(display, 6, 2, {{marginalLS - marginalLT, WIDE}, {marginalLS, WIDE}, {marginalLT, WIDE}});
    printValuesAt(display, 3, 56, {{design.bestFocus, WIDE}});

    printHighlightedAt(display, 8, 8, "Coma'S");
    printHighlightedAt(display, 8, 20, "Coma'T");
    display.print("      LA'S        LA'T");
    printValuesAt(display, 9, 2,
                  {{comaS, WIDE}, {comaT, WIDE}, {marginalLS - paraxialS, WIDE}, {marginalLT - paraxialT, WIDE}});

    printAt(display, 11, 6, "Focus'S     Focus'T     F/ratio     LA'toler");
    // mS is not zero: ray S's crossing above divides by it.
    const double focusS = h / (-mS);
    const double focusT = parallelQuotient(h * 2, rayA.p - rayB.p);
    const double focalRatio = parallelQuotient(focusT + focusS, h * 4);
    const double tolerance = std::fabs(parallelQuotient(LA_TOLERANCE_WAVES, rayB.p * rayA.p));
    printValuesAt(display, 12, 2, {{focusS, WIDE}, {focusT, WIDE}, {focalRatio, WIDE}, {tolerance, WIDE}});

    if (design.fieldSin == 0) {
        changes.restoreSurfaceCount();
        return MenuReturn::TextAfterFlush;
    }

    // Field edges.
    drawFieldFrames(display);
    const FieldEdge minus = traceFieldEdge(state, -1, marginalLS, marginalLT);
    // The chief ray of side -1 left the launch offset at 0.
    setLaunchPlane(design);
    const FieldEdge plus = traceFieldEdge(state, +1, marginalLS, marginalLT);

    const double tiltS = imageTilt(minus.shiftS, plus.shiftS, minus.xS, plus.xS);
    const double tiltT = imageTilt(minus.shiftT, plus.shiftT, minus.xT, plus.xT);
    design.bestTilt = requireFinite((tiltT + tiltS) / 2);
    printAt(display, 2, 73, "TILT");
    printAt(display, 5, 61, "Tilt'S     Tilt'T");
    printValuesAt(display, 3, 68, {{design.bestTilt, NARROW}});
    printValuesAt(display, 6, 57, {{tiltS, NARROW}, {tiltT, NARROW}});

    // Field diameter and anamorphism, on the focal plane at the best focus and tilt.
    changes.restoreSurfaceCount();
    changes.moveFocalPlaneToBest();
    printWhiteAt(display, 8, 63, "Field diameter");
    printWhiteAt(display, 11, 65, "Anamorphism");
    state.menuSelection = FIELD_PASS_MARKER;

    launchFieldRayY(design, ray);
    trace(state);
    const double diameter = ray.y * 2;
    printValuesAt(display, 9, 63, {{diameter, NARROW}});
    launchFieldRayX(design, ray, -1);
    trace(state);
    const double x1 = ray.x;
    launchFieldRayX(design, ray, +1);
    trace(state);
    const double x2 = ray.x;
    const double anamorphism = ((parallelQuotient(x1 - x2, diameter)) - 1) * 100;
    printValuesAt(display, 12, 65, {{anamorphism, SHORT}});
    display.print(" %");

    changes.restoreFocalPlane();
    return MenuReturn::TextAfterFlush;
}
