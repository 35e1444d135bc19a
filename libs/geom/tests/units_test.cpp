#include "geom/units.hpp"

#include <gtest/gtest.h>

#include <limits>

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace units_test {

using namespace quirewell::geom;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(Units, KeywordsAndConstants) {
    for (std::size_t i = 0; i < Unit::keywords.size(); ++i) {
        const auto u = Unit::from_name(Unit::keywords[i]);
        ASSERT_TRUE(u.has_value());
        EXPECT_EQ(u->name(), Unit::keywords[i]);
    }
    EXPECT_FALSE(Unit::from_name("Inches").has_value());
    EXPECT_FALSE(Unit::from_name("").has_value());
    EXPECT_EQ(Unit(Unit::centimeters).points_per_unit(), 28.34645652770996f);
    EXPECT_EQ(Unit(Unit::millimeters).points_per_unit(), 2.8346457481384277f);
    EXPECT_EQ(Unit(Unit::picas).points_per_unit(), 12.0f);
}

TEST(Units, ParseMeasureReadsTypedLengths) {
    struct Case {
        std::string_view text;
        Unit::Value default_unit;
        std::optional<float> pt;
    } cases[] = {
        {"2,5 cm", Unit::points, 70.86614f},
        {"2.5cm", Unit::points, 70.86614f},
        {"1in", Unit::points, 72.0f},
        {"1 IN", Unit::points, 72.0f},
        {"2\"", Unit::points, 144.0f},
        {"1 inches", Unit::points, 72.0f},
        {"\u22123 mm", Unit::points, -8.503937f},
        {"-3 mm", Unit::points, -8.503937f},
        {"12", Unit::picas, 144.0f},
        {"  12  ", Unit::inches, 864.0f},
        {"\u00A012 pt\u3000", Unit::inches, 12.0f},  // Unicode white space is trimmed
        {"5 px", Unit::points, 3.75f},
        {"3 pts", Unit::points, 3.0f},
        {"1 line", Unit::points, 12.0f},
        {"2 pc", Unit::points, 24.0f},
        {"+4pt", Unit::points, 4.0f},
        {".5in", Unit::points, 36.0f},
        {"5.pt", Unit::points, 5.0f},
        {"1,5", Unit::points, 1.5f},
        {"0", Unit::inches, 0.0f},
        {"10 ft", Unit::points, std::nullopt},
        {"cm", Unit::points, std::nullopt},
        {"1.2.3pt", Unit::points, std::nullopt},
        {"1.234,5", Unit::points, std::nullopt},
        {"1e3pt", Unit::points, std::nullopt},
        {"1e3", Unit::points, std::nullopt},
        {"", Unit::points, std::nullopt},
        {"   ", Unit::points, std::nullopt},
        {".", Unit::points, std::nullopt},
        {"+-5", Unit::points, std::nullopt},
        {"5-", Unit::points, std::nullopt},
        {"--5", Unit::points, std::nullopt},
        {"inf", Unit::points, std::nullopt},
        {"nan pt", Unit::points, std::nullopt},
        {"0x10", Unit::points, std::nullopt},
        {"1 c m", Unit::points, std::nullopt},
        {"1e39", Unit::points, std::nullopt},
        {"99999999999999999999999999999999999999999 in", Unit::points, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parse_measure(c.text, c.default_unit);
        ASSERT_EQ(got.has_value(), c.pt.has_value()) << c.text;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.pt) << c.text;
        }
    }
}

TEST(Units, NumberRoundsToTwoDecimalsAndTrimsZeros) {
    struct Case {
        Unit::Value unit;
        char32_t decimal;
        float pt;
        std::string_view expected;
    } cases[] = {
        {Unit::points, '.', 0.0f, "0"},
        {Unit::points, '.', -0.001f, "0"},
        {Unit::points, '.', -0.0f, "0"},
        {Unit::centimeters, '.', 1.0f, "0.04"},
        {Unit::inches, ',', 36.0f, "0,5"},
        {Unit::inches, '.', inf, "0"},
        {Unit::inches, '.', nan, "0"},
        {Unit::points, '.', 12.5f, "12.5"},
        {Unit::points, '.', 3.0f, "3"},
        {Unit::points, '.', 100.0f, "100"},
        {Unit::points, '.', -7.25f, "-7.25"},
        {Unit::points, '.', -0.006f, "-0.01"},
        {Unit::centimeters, ',', 72.0f, "2,54"},
        {Unit::millimeters, '.', 72.0f, "25.4"},
        {Unit::picas, '.', 18.0f, "1.5"},
        // Rounding works on the exact value of the float: ties go to the even digit, and a
        // value stored just below a tie rounds down.
        {Unit::points, '.', 0.125f, "0.12"},
        {Unit::points, '.', 0.375f, "0.38"},
        {Unit::points, '.', 2.675f, "2.67"},
        {Unit::points, '.', 1.005f, "1"},
        {Unit::points, '.', 0.999f, "1"},
        {Unit::points, '.', 0.995f, "1"},  // stored just above the tie
        {Unit::points, '.', 1e20f, "100000002004087734272"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unit(c.unit).number(c.decimal, c.pt), c.expected) << Unit(c.unit).name() << " " << c.pt;
}

TEST(Units, FormatWithAppendsTheSuffix) {
    EXPECT_EQ(Unit(Unit::inches).format_with('.', 72), "1\"");
    EXPECT_EQ(Unit(Unit::centimeters).format_with(',', 72), "2,54 cm");
    EXPECT_EQ(Unit(Unit::millimeters).format_with('.', 0), "0 mm");
    EXPECT_EQ(Unit(Unit::points).format_with('.', 10.5f), "10.5 pt");
    EXPECT_EQ(Unit(Unit::picas).format_with('.', 24), "2 pi");
}

TEST(Units, PaperNames) {
    struct Case {
        float w, h;
        std::optional<std::string_view> name;
    } cases[] = {
        {612, 792, "Letter"},
        {612.4f, 791.6f, "Letter"},
        {792, 612, "Letter"},
        {612.5f, 792, std::nullopt},
        {595, 842, "A4"},
        {841.89f, 595.28f, "A4"},
        {612, 1008, "Legal"},
        {522, 756, "Executive"},
        {841.89f, 1190.55f, "A3"},
        {419.53f, 595.28f, "A5"},
        {728.5f, 1031.8f, "B4 (JIS)"},
        {515.9f, 728.5f, "B5 (JIS)"},
        {792, 1224, "Tabloid"},
        {396, 612, "Statement"},
        {297, 684, "Envelope #10"},
        {311.8f, 623.6f, "Envelope DL"},
        {100, 100, std::nullopt},
        {nan, 792, std::nullopt},
        {612, inf, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(paper_name(c.w, c.h), c.name) << c.w << " x " << c.h;
}

}  // namespace

}  // namespace units_test
