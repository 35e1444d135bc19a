// Lengths as the number fields show them (the toolkit's formatting within the field's decimals,
// the region's decimal separator, the unit's suffix) and as they read typed lengths (either
// separator, a unit of their own, white space anywhere).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "geom/region.hpp"
#include "interface/chrome/options.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::widgets::detail {
std::optional<float> read_measure(std::string_view typed, geom::Unit unit);
}  // namespace quirewell::interface::widgets::detail

namespace quirewell::interface {
namespace {

using geom::Unit;

// The text a length field of `unit` with `decimals` shows for `value` (in the unit) while the
// decimal separator is `separator`.
std::string shown(float value, Unit unit, char32_t separator, widgets::DecimalRange decimals = {0, 2},
                  bool blank = false) {
    const char32_t was = std::exchange(options::DECIMAL, separator);
    widgets::NumberField field;
    field.decimals = decimals;
    field = blank ? options::MeasureExt::measure_blank(field, unit) : options::MeasureExt::measure(field, unit);
    options::DECIMAL = was;
    return field.formatter(value, field.decimals) + field.suffix;
}

TEST(MeasureBoxes, LengthsShowTheRegionsSeparatorAndTheUnitsSuffix) {
    struct Case {
        float points;
        Unit unit;
        char32_t separator;
        const char* shown;
    };
    const Case cases[] = {
        {72, Unit::centimeters, ',', "2,54 cm"},
        {72, Unit::inches, '.', "1\""},
        {108, Unit::inches, ',', "1,5\""},
        {10.5f, Unit::points, ',', "10,5 pt"},
        {12, Unit::picas, '.', "1 pi"},
        {1584, Unit::millimeters, ',', "558,8 mm"},
        {1.44f, Unit::centimeters, ',', "0,05 cm"},
        {0, Unit::inches, ',', "0\""},
        {-18, Unit::inches, ',', "-0,25\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.points / c.unit.points_per_unit(), c.unit, c.separator), c.shown) << c.shown;
    // What the toolkit prints for a value that is no number.
    EXPECT_EQ(shown(std::numeric_limits<float>::quiet_NaN(), Unit::points, ','), "nan pt");
    EXPECT_EQ(widgets::with_decimal("%.1f pt 12.5", ','), "%,1f pt 12,5");
    EXPECT_EQ(widgets::with_decimal("12.5", U'\u066B'), "12\u066B5") << "a separator of more than one byte";
}

// The number shows the fewest decimals of the field's range that give its value, at most the
// range's most; the separator is the one of the moment the field is built, however wide.
TEST(MeasureBoxes, TheNumberShowsTheFewestDecimalsOfTheFieldsRange) {
    struct Case {
        float value;
        widgets::DecimalRange decimals;
        char32_t separator;
        const char* shown;
    };
    const Case cases[] = {
        {2.54f, {0, 2}, ',', "2,54 cm"},
        {2.5f, {0, 2}, ',', "2,5 cm"},
        {2, {0, 2}, ',', "2 cm"},
        {1.0f / 3, {0, 2}, '.', "0.33 cm"},
        {1.0f / 3, {0, 3}, '.', "0.333 cm"},
        {2, {1, 3}, '.', "2.0 cm"},
        {2.5f, {2, 2}, ',', "2,50 cm"},
        {0.006f, {0, 2}, '.', "0.01 cm"},
        {1234.5f, {0, 0}, '.', "1234 cm"},
        {12.5f, {0, 2}, U'\u066B', "12\u066B5 cm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.value, Unit::centimeters, c.separator, c.decimals), c.shown) << c.shown;
    EXPECT_EQ(widgets::format_in_range(2.54f, {}), "2.54") << "the toolkit's own range: up to three decimals";
    EXPECT_EQ(widgets::format_in_range(0.0625f, {}), "0.062");
    // A blank field shows nothing, not even its suffix, whatever the value.
    for (const float value : {0.0f, 2.54f, -7.0f})
        EXPECT_EQ(shown(value, Unit::centimeters, ',', {0, 2}, true), "") << value;
}

// Both forms read typed text alike: in the field's unit, or in a unit of its own, and text that
// is no length gives no value.
TEST(MeasureBoxes, BothFormsReadTypedLengthsInTheFieldsUnit) {
    struct Case {
        const char* typed;
        Unit unit;
        std::optional<double> read;
    };
    const Case cases[] = {
        {"2,54", Unit::centimeters, 2.54},    {"2.54", Unit::centimeters, 2.54}, {"1 in", Unit::centimeters, 2.54},
        {"12 pt", Unit::inches, 12.0 / 72},   {"1 2 cm", Unit::centimeters, 12}, {"", Unit::centimeters, std::nullopt},
        {"wide", Unit::inches, std::nullopt},
    };
    for (const bool blank : {false, true})
        for (const Case& c : cases) {
            widgets::NumberField field;
            field =
                blank ? options::MeasureExt::measure_blank(field, c.unit) : options::MeasureExt::measure(field, c.unit);
            const std::optional<double> read = field.parser(c.typed);
            ASSERT_EQ(read.has_value(), c.read.has_value()) << c.typed << " blank " << blank;
            if (read) {
                EXPECT_NEAR(*read, *c.read, 1e-6) << c.typed;
                EXPECT_EQ(*read, static_cast<double>(static_cast<float>(*read))) << "read in single precision";
            }
        }
}

TEST(MeasureBoxes, TypedLengthsReadEitherSeparatorAndTheirOwnUnit) {
    struct Case {
        const char* typed;
        Unit unit;
        std::optional<float> read;  // in the unit
    };
    const Case cases[] = {
        {"1 in", Unit::centimeters, 2.54f},
        {"2,54 cm", Unit::inches, 1.0f},
        {"2.54", Unit::centimeters, 2.54f},
        {"1,5", Unit::inches, 1.5f},
        {" 1 , 5 cm ", Unit::centimeters, 1.5f},
        {"72\u00A0pt", Unit::inches, 1.0f},
        {"12pt", Unit::picas, 1.0f},
        {"", Unit::inches, std::nullopt},
        {"   ", Unit::inches, std::nullopt},
        {"72pt wide", Unit::inches, std::nullopt},
        {"cm", Unit::centimeters, std::nullopt},
        {"1,2,3", Unit::inches, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto read = widgets::detail::read_measure(c.typed, c.unit);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.typed;
        if (read) {
            EXPECT_NEAR(*read, *c.read, 1e-5) << c.typed;
        }
    }
}

// The separator every box shows is the region's: a comma in Germany and France, a point in
// Switzerland's German and in the United States.
TEST(MeasureBoxes, TheSeparatorComesFromTheRegion) {
    struct Case {
        const char* tag;
        const char* shown;
    };
    for (const Case& c : {Case{"de-DE", "2,54 cm"}, Case{"fr_FR.UTF-8", "2,54 cm"}, Case{"de-CH", "2.54 cm"},
                          Case{"en-US", "2.54 cm"}}) {
        const char32_t separator = static_cast<unsigned char>(geom::Region::from_tag(c.tag).decimal());
        EXPECT_EQ(shown(2.54f, Unit::centimeters, separator), c.shown) << c.tag;
    }
}

}  // namespace
}  // namespace quirewell::interface
