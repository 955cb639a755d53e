// Designs changed in code: every change keeps the invariants, and the design
// saved afterwards is the file of the same design typed into the New screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "design/design_changes.h"
#include "tests/support/design_builder.h"
#include "tests/support/design_invariants.h"
#include "tests/support/scripted_session.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

namespace {

// One entered value of a design: its kind and its surface or space (0 for
// the field angle and the aperture).
using Slot = std::pair<DesignValue, int>;

std::vector<Slot> slotsOf(int count) {
    std::vector<Slot> slots;
    for (int i = 1; i <= count; ++i) {
        slots.push_back({DesignValue::Radius, i});
        slots.push_back({DesignValue::ConicConstant, i});
        slots.push_back({DesignValue::Tilt, i});
        if (i < count) slots.push_back({DesignValue::Separation, i});
    }
    slots.push_back({DesignValue::FieldAngle, 0});
    slots.push_back({DesignValue::Aperture, 0});
    return slots;
}

std::string slotName(const Slot& slot) {
    static const char* const NAMES[] = {"radius", "conic constant", "tilt", "separation", "field angle", "aperture"};
    return std::string(NAMES[static_cast<int>(slot.first)]) + " " + std::to_string(slot.second);
}

// A number as it can be typed at an entry prompt: zero of either sign, whole
// numbers, and decimals with or without a digit before the point.
std::string typeableNumber(std::mt19937& random) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::string sign = pick(0, 2) == 0 ? "-" : "";
    switch (pick(0, 4)) {
        case 0: return sign + "0";
        case 1: return sign + std::to_string(pick(1, 999));
        case 2: return sign + "." + std::to_string(pick(1, 9999));
        default: return sign + std::to_string(pick(0, 9999)) + "." + std::to_string(pick(0, 99999));
    }
}

double numberOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The keys that type the entered values into New's screens and the initial-ray screen.
std::string newScreenKeys(int count, const std::map<Slot, std::string>& typed) {
    const auto answer = [&](DesignValue value, int i) { return typed.at({value, i}) + "<Enter>"; };
    std::string keys = "N";
    keys += std::to_string(count) + "<Enter>";
    for (int i = 1; i <= count; ++i) keys += answer(DesignValue::Radius, i) + answer(DesignValue::ConicConstant, i);
    for (int i = 1; i <= count; ++i) keys += answer(DesignValue::Tilt, i);
    for (int i = 1; i < count; ++i) keys += answer(DesignValue::Separation, i);
    return keys + answer(DesignValue::FieldAngle, 0) + answer(DesignValue::Aperture, 0);
}

struct RandomChangesCase {
    int count;
    unsigned seed;
};

class DesignChangesInRandomOrder : public testing::TestWithParam<RandomChangesCase> {};

TEST_P(DesignChangesInRandomOrder, KeepTheInvariantsAndSaveAsTypedIn) {
    const int count = GetParam().count;
    std::mt19937 random(GetParam().seed);
    const std::vector<Slot> slots = slotsOf(count);
    std::map<Slot, std::string> typed;  // the last text given to each value

    OpticalDesign design;
    resetForNewDesign(design, count);
    // Sets one value through one of the functions that can change it: the
    // shape row sets the conic constant with the radius, the signed form of a
    // separation is the entered one under the sign rule.
    const auto change = [&](const Slot& slot) {
        const auto [value, i] = slot;
        const std::string text = typeableNumber(random);
        typed[slot] = text;
        const double number = numberOf(text);
        const bool otherWay = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        if (otherWay && value == DesignValue::Radius) {
            const std::string conic = typeableNumber(random);
            typed[{DesignValue::ConicConstant, i}] = conic;
            setSurfaceShape(design, i, number, numberOf(conic));
        } else if (otherWay && value == DesignValue::Separation) {
            setSignedSeparation(design, i, design.mediumSignAt(i) < 0 ? number : -number);
        } else {
            setDesignValue(design, value, i, number);
        }
    };

    // First every value once, in random order: each change keeps its own
    // relations, and the design holds all of them once the last is in.
    std::vector<Slot> order = slots;
    std::shuffle(order.begin(), order.end(), random);
    for (const Slot& slot : order) {
        change(slot);
        ASSERT_EQ(valueInvariantViolation(design, slot.first, slot.second), "") << slotName(slot);
    }
    ASSERT_EQ(designInvariantViolation(design), "");
    // Then changes of random values, the whole design checked after each.
    for (int n = 0; n < 4 * static_cast<int>(slots.size()); ++n) {
        const Slot& slot = slots[std::uniform_int_distribution<size_t>(0, slots.size() - 1)(random)];
        change(slot);
        ASSERT_EQ(designInvariantViolation(design), "") << "after changing the " << slotName(slot);
    }

    TemporaryDirectory directory("changes");
    const std::string prefix = directory.prefix();
    ScriptedSession inCode("<F10>" + prefix + "<Enter>Scode<Enter>");
    inCode.state().design = design;
    ASSERT_EQ(inCode.run(), 0);
    ScriptedSession typedIn("<F10>" + prefix + "<Enter>" + newScreenKeys(count, typed) + "Styped<Enter>");
    ASSERT_EQ(typedIn.run(), 0);

    const std::string codeFile = fileContents(prefix + "code.qd");
    ASSERT_FALSE(codeFile.empty());
    EXPECT_EQ(codeFile, fileContents(prefix + "typed.qd")) << newScreenKeys(count, typed);
    // Not only the file: every value, derived ones and display copies included.
    OpticalDesign typedDesign = typedIn.state().design;
    typedDesign.designName = inCode.state().design.designName;
    EXPECT_TRUE(sameDesign(typedDesign, inCode.state().design)) << newScreenKeys(count, typed);
}

INSTANTIATE_TEST_SUITE_P(Designs, DesignChangesInRandomOrder,
                         testing::Values(RandomChangesCase{1, 11}, RandomChangesCase{2, 23}, RandomChangesCase{4, 5},
                                         RandomChangesCase{7, 1993}, RandomChangesCase{18, 42}),
                         [](const testing::TestParamInfo<RandomChangesCase>& param) {
                             return std::to_string(param.param.count) + "_surfaces";
                         });

// A three-surface design whose every relation holds.
OpticalDesign soundDesign() {
    OpticalDesign design;
    buildDesign(design, {{96, 1, 2, 48}, {-20, 0.5, -1, 20}, {0, 0, 0, 0}}, 6, 0.5);
    return design;
}

TEST(DesignChanges, AValueChangedByHandIsFlaggedAndThroughTheChangesIsNot) {
    struct Case {
        const char* what;
        Slot slot;
        double newValue;
        std::function<void(OpticalDesign&)> byHand;
        const char* violation;
    };
    const std::vector<Case> cases = {
        {"a radius without its signed form", {DesignValue::Radius, 2}, 50,
         [](OpticalDesign& d) { d.surface(2).radius = 50; }, "signed radius of surface 2"},
        {"a radius without its curvature", {DesignValue::Radius, 1}, 80,
         [](OpticalDesign& d) {
             d.surface(1).radius = 80;
             deriveRadius(d, 1);
         },
         "curvature of surface 1"},
        {"a conic constant without its factor", {DesignValue::ConicConstant, 1}, 0.25,
         [](OpticalDesign& d) { d.surface(1).conicConstant = 0.25; }, "conic factor of surface 1"},
        {"a tilt without its display copy", {DesignValue::Tilt, 3}, 1.5,
         [](OpticalDesign& d) { d.surface(3).tiltDeg = 1.5; }, "tilt display copy of surface 3"},
        {"a back focal distance without its signed form", {DesignValue::Separation, 2}, 30,
         [](OpticalDesign& d) { d.surface(2).separation = 30; }, "signed separation of surface 2"},
        {"a field angle without its display copy", {DesignValue::FieldAngle, 0}, 1,
         [](OpticalDesign& d) { d.fieldAngleDeg = 1; }, "field angle display copy"},
        {"an aperture without its semi-aperture", {DesignValue::Aperture, 0}, 8,
         [](OpticalDesign& d) { d.aperture = 8; }, "semi-aperture is not half the aperture"},
    };
    for (const Case& c : cases) {
        OpticalDesign byHand = soundDesign();
        c.byHand(byHand);
        EXPECT_EQ(designInvariantViolation(byHand), c.violation) << c.what;

        OpticalDesign changed = soundDesign();
        setDesignValue(changed, c.slot.first, c.slot.second, c.newValue);
        EXPECT_EQ(designInvariantViolation(changed), "") << c.what;
        EXPECT_FALSE(sameDesign(changed, soundDesign())) << c.what;
    }
}

TEST(DesignChanges, TheSignedFormOfASeparationFollowsTheSignRule) {
    OpticalDesign design = soundDesign();
    // Space 1 lies after a surface of sign +1, space 2 after one of sign -1.
    setSignedSeparation(design, 1, 40);
    setSignedSeparation(design, 2, 25);
    EXPECT_EQ(design.surface(1).separation, -40.0);
    EXPECT_EQ(design.surface(1).separationDisplay, -40.0f);
    EXPECT_EQ(design.surface(2).separation, 25.0);
    EXPECT_EQ(designInvariantViolation(design), "");
}

TEST(DesignChanges, AValueBeyondTheDisplayCopyEndsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the changes are checked in Debug builds";
#else
    OpticalDesign design = soundDesign();
    EXPECT_DEATH(setRadius(design, 1, 1e39), "valueInvariantViolation");
    EXPECT_DEATH(setAperture(design, -1e300), "valueInvariantViolation");
#endif
}

}  // namespace
