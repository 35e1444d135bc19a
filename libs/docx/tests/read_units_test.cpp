// Attribute values: lengths with units, integers, on/off switches and EMU text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "docx/common/units.hpp"
#include "xml/tree.hpp"

namespace quirewell::docx {
namespace {

using xml::El;

// One text to parse, with the number expected or an empty `want` when the text must be refused.
struct MeasureCase {
    const char* text;
    // Applies only to numbers without a unit: "720" over 20 is 36, while "36pt" stays 36 with the
    // same divisor.
    float divisor;
    std::optional<float> want;
};

// Results are in points, so 2.54cm is one inch, or 72. Finite values beyond 14400 either way are
// clamped, yet "1e999" is refused, as are upper-case units such as "36PT".
TEST(Units, Measure) {
    const MeasureCase cases[] = {
        {"720", 20, 36},
        {"  720 ", 20, 36},
        {"36pt", 20, 36},
        {"36 pt", 20, 36},
        {"0.5in", 20, 36},
        {"2.54cm", 20, 72},
        {"25.4mm", 20, 72},
        {"3pc", 20, 36},
        {"3pi", 20, 36},
        {"48px", 20, 36},
        {"457200emu", 20, 36},
        {"457200 emu", 20, 36},
        {"-720", 20, -36},
        {"-9999999", 1, -14400},
        {"1e9", 1, 14400},
        {"1.5e1", 1, 15},
        {"36PT", 20, {}},
        {"36 furlongs", 20, {}},
        {"pt", 20, {}},
        {"", 20, {}},
        {"1e999", 1, {}},
        {"1-2", 1, {}},
        {"1e", 1, {}},
        {"--1", 1, {}},
        {"12345678901234567890123456789012345678901", 1, {}},
    };
    for (const auto& c : cases) {
        auto got = units::measure(c.text, c.divisor);
        // Stops the test on a mismatch, so `*got` below is read only when it holds a value.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << '"' << c.text << '"';
        if (c.want) {
            EXPECT_NEAR(*got, *c.want, 1e-3) << '"' << c.text << '"';
        }
    }
}

// Halves round away from zero: 12.5 gives 13, not the even 12, and -2.5 gives -3. Integers too
// large for 64 bits saturate at the nearest limit.
TEST(Units, Integers) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {" 42 ", 42},
        {"+7", 7},
        {"-3", -3},
        {"2.5", 3},
        {"12.5", 13},
        {"-2.5", -3},
        {"1e3", 1000},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"", std::nullopt},
        {"++1", std::nullopt},
        {"+-7", std::nullopt},
        {"+-2.5", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(units::int_(text), want) << '"' << text << '"';
}

// Case matters: "FALSE" is off but "OFF" is on, since an unrecognised value counts as on, as does
// an empty one.
TEST(Units, OnOff) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},  {"true", true}, {"on", true},     {"yes", true},    {"", true},       {"OFF", true},
        {"0", false}, {"off", false}, {"false", false}, {"False", false}, {"FALSE", false}, {" 0 ", false},
    };
    for (const auto& [v, want] : cases) {
        El e("w:b", {{"w:val", v}});
        EXPECT_EQ(units::on_off(e), want) << '"' << v << '"';
    }
    // The element alone, with no `w:val`, switches the property on.
    EXPECT_TRUE(units::on_off(El("w:b")));
}

TEST(Units, FlagOfMissingChildIsNone) {
    El rpr("w:rPr");
    // Absent must stay distinct from an explicit false, which the added child gives below.
    EXPECT_EQ(units::flag(rpr, "w:hidden"), std::nullopt);
    rpr.nodes.emplace_back(El("w:hidden", {{"w:val", "0"}}));
    EXPECT_EQ(units::flag(rpr, "w:hidden"), false);
}

TEST(Units, Emu) {
    // One point is 12700 EMU, so 36 gives 457200.
    EXPECT_EQ(units::emu(36), "457200");
    EXPECT_EQ(units::emu(-1), "-12700");
    // Clamped to 14400 points before scaling: 14400 × 12700 = 182880000. Infinity meets the same
    // limit, while NaN becomes 0.
    EXPECT_EQ(units::emu(1e9f), "182880000");
    EXPECT_EQ(units::emu(-std::numeric_limits<float>::infinity()), "-182880000");
    EXPECT_EQ(units::emu(std::nanf("")), "0");
}

}  // namespace
}  // namespace quirewell::docx
