// Lengths as the number boxes show them (the region's decimal separator, the unit's suffix) and
// as they read typed lengths (either separator, a unit of their own, white space anywhere).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/region.hpp"
#include "interface/widgets/measure.hpp"

namespace quirewell::interface {
namespace {

using geom::Unit;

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
        EXPECT_EQ(widgets::measure_text(c.points / c.unit.points_per_unit(), c.unit, c.separator), c.shown) << c.shown;
    EXPECT_EQ(widgets::measure_text(std::numeric_limits<float>::quiet_NaN(), Unit::points, ','), "0 pt");
    EXPECT_EQ(widgets::with_decimal("%.1f pt 12.5", ','), "%,1f pt 12,5");
    EXPECT_EQ(widgets::with_decimal("12.5", U'\u066B'), "12\u066B5") << "a separator of more than one byte";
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
        const auto read = widgets::read_measure(c.typed, c.unit);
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
        EXPECT_EQ(widgets::measure_text(2.54f, Unit::centimeters, separator), c.shown) << c.tag;
    }
}

}  // namespace
}  // namespace quirewell::interface
