/*
 * Checks how numbers are read and written under a locale tag. The tag selects the decimal
 * separator, which decides how the same text parses: "1.234" is 1234 in German, and "1,500" is
 * 1500 in English. Currency marks are tested on their own and again through parse_number. An empty
 * optional means refused text on the way out and no locale on the way in. Formatting always
 * returns text, so non-finite values have a fallback there.
 */
#include "doc/text/locale_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quirewell::doc;
namespace ln = quirewell::doc::locale_number;

namespace {

TEST(LocaleNumber, DecimalSeparator) {
    // A region can override its language: "es-ES" takes a comma while "es-MX" takes a point. The
    // tag is trimmed, letter case is ignored, and "-" and "_" both separate. The region must match
    // as a whole subtag, so "de-CHX" falls back to plain "de", and so does "de_CH.UTF-8" with its
    // suffix attached.
    const std::pair<std::optional<std::string_view>, char> cases[] = {
        {std::nullopt, '.'}, {"", '.'},       {"fr", ','},          {"fr-CA", ','}, {"es-MX", '.'},
        {"es-419", '.'},     {"es-ES", ','},  {"zh-CN", '.'},       {"DE_ch", '.'}, {"de-CH", '.'},
        {"de-CH-1996", '.'}, {"de-CHX", ','}, {"de_CH.UTF-8", ','}, {"mn", ','},    {"mn-MN", ','},
        {" it_ch ", '.'},    {"it", ','},     {"en-ZA", '.'},       {"pt-BR", ','}, {"es-US", '.'},
        {"es_sv", '.'},      {"ja", '.'},     {"de", ','},          {"nl-NL", ','}, {"ru_RU.UTF-8", ','},
    };
    for (const auto& [tag, sep] : cases) EXPECT_EQ(ln::decimal_separator(tag), sep) << tag.value_or("(none)");
}

TEST(LocaleNumber, StripCurrency) {
    // A trailing word goes only if a space sets it off and it is short and free of digits, which
    // keeps "1 234" whole when the space groups thousands. A lone "EUR" has no such space and
    // stays, whereas a lone "$" is stripped to nothing.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  $12.50 ", "12.50"},
        {"12,50 EUR", "12,50"},
        {"100 Kč", "100"},
        {"30 zł", "30"},
        {"1 234,50 zł", "1 234,50"},
        {"5 Rs.", "5"},
        {"1 234", "1 234"},      // the last word holds digits
        {"12 euro", "12 euro"},  // more than three letters
        {"USD 1,234.50", "1,234.50"},
        {"usd 5", "usd 5"},  // a code is three capital letters
        {"€ 12,50", "12,50"},
        {"12\u00A0€", "12"},
        {"¥\u3000300", "300"},  // any Unicode white space is trimmed
        {"", ""},
        {"$", ""},
        {"EUR", "EUR"},
        {"1 a b", "1 a"},  // only the last space is examined
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(ln::strip_currency(in), expected) << in;
}

// A null tag stands for no locale at all; an empty value means that the text must be refused.
struct ParseCase {
    std::string_view text;
    const char* tag;
    std::optional<double> value;
};

TEST(LocaleNumber, ParseNumber) {
    // Under a decimal comma a point is ambiguous. Three digits after it make a group, so "1.234"
    // is 1234; "1.5" cannot be grouped, so its point is the decimal mark. English has no such
    // fallback for the comma: "1,5" is refused instead of being read as 1.5. A sign may stand on
    // either side of the currency symbol, but not after the digits.
    const ParseCase cases[] = {
        // Decimal comma.
        {"1.234,5", "de-DE", 1234.5},
        {"1.234", "de-DE", 1234},
        {"1.5", "de-DE", 1.5},  // a single point is the decimal mark
        {"-1.5", "de-DE", -1.5},
        {"1.234.567", "de-DE", 1234567},
        {"0.500", "de-DE", 0.5},  // a leading zero group is not a group
        {"1 234,50 zł", "de-DE", 1234.5},
        {"€ 12,50", "de-DE", 12.5},
        {",5", "de-DE", 0.5},
        {"5,", "de-DE", 5},
        {"1.2.3,4", "de-DE", std::nullopt},
        {"1.23,4", "de-DE", std::nullopt},
        {",", "de-DE", std::nullopt},
        {"1,2,3", "de-DE", std::nullopt},
        {"1\u202F234,5", "fr", 1234.5},
        // Decimal point.
        {"1,234.5", "en-US", 1234.5},
        {"1,5", "en-US", std::nullopt},  // a group must have three digits
        {"1,500", "en-US", 1500},
        {"USD 1,234.50", "en-US", 1234.5},
        {"-$5", "en-US", -5},
        {"$-5", "en-US", -5},
        {"\u22127", "en-US", -7},
        {"\u20133", "en-US", -3},
        {"+3", "en-US", 3},
        {"50%", "en-US", 50},
        {"50 %", "en-US", 50},
        {"1.234.567", "en-US", std::nullopt},
        {"0,123", "en-US", std::nullopt},
        {"01,234", "en-US", std::nullopt},
        {"007", "en-US", 7},
        {".5", "en-US", 0.5},
        {"1'234.50", "de-CH", 1234.5},
        {"1\u2019234.50", "de-CH", 1234.5},
        {"1 234.5", nullptr, 1234.5},
        // Refused forms.
        {"", "en-US", std::nullopt},
        {"%", "en-US", std::nullopt},
        {"$", "en-US", std::nullopt},
        {"-", "en-US", std::nullopt},
        {"(5)", "en-US", std::nullopt},
        {"1e5", "en-US", std::nullopt},
        {"0x10", "en-US", std::nullopt},
        {"inf", "en-US", std::nullopt},
        {"nan", "en-US", std::nullopt},
        {"--5", "en-US", std::nullopt},
        {"+-5", "en-US", std::nullopt},
        {"5-", "en-US", std::nullopt},
        {"١٢", "en-US", std::nullopt},  // only ASCII digits
        {"12 34", "en-US", std::nullopt},
        {"1.2.", "en-US", std::nullopt},
    };
    for (const auto& c : cases) {
        // The null check has to come first, because building a string_view from a null pointer is
        // undefined.
        const auto got = ln::parse_number(c.text, c.tag ? std::optional<std::string_view>(c.tag) : std::nullopt);
        // This is fatal, so the first row with the wrong outcome ends the test and later rows do
        // not run. Past it, both optionals are filled or both are empty, which makes the two
        // dereferences below valid.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text << " / " << (c.tag ? c.tag : "(none)");
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

TEST(LocaleNumber, ParseNumberLengthLimit) {
    // The two lengths sit on either side of the limit: 400 digits are accepted and 401 are
    // refused.
    const std::string d400(400, '1');
    const std::string d401(401, '1');
    EXPECT_FALSE(ln::parse_number(d401, "en").has_value());
    // 400 digits overflow a double: the literal reads as infinity, with its sign.
    ASSERT_TRUE(ln::parse_number(d400, "en").has_value());
    EXPECT_EQ(*ln::parse_number(d400, "en"), std::numeric_limits<double>::infinity());
    // With its sign this text is 401 characters long and still accepted, so the sign does not
    // count towards the limit.
    ASSERT_TRUE(ln::parse_number("-" + d400, "de").has_value());
    EXPECT_EQ(*ln::parse_number("-" + d400, "de"), -std::numeric_limits<double>::infinity());
    const std::string d300(300, '9');
    ASSERT_TRUE(ln::parse_number(d300, "en").has_value());
    // Dividing by 1e300 turns the tolerance into a relative one; an absolute 1e-12 would mean
    // nothing at this magnitude.
    EXPECT_NEAR(*ln::parse_number(d300, "en") / 1e300, 1.0, 1e-12);
    // A fraction too small to represent reads as zero.
    const std::string tiny = "0." + std::string(380, '0') + "1";
    // The text has 2 + 380 + 1 = 383 characters and so stays under the length limit. Its value,
    // 1e-381, lies far below the smallest subnormal double, about 4.9e-324.
    ASSERT_TRUE(ln::parse_number(tiny, "en").has_value());
    EXPECT_EQ(*ln::parse_number(tiny, "en"), 0.0);
}

TEST(LocaleNumber, FormatNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers print without decimals until 1e15, where two decimals appear; other values get
    // two decimals and no grouping. Negative zero loses its sign, but -0.004 keeps it after
    // rounding, as "-0.00".
    struct Case {
        const char* tag;
        double x;
        std::string_view expected;
    } cases[] = {
        {"en", nan, "0"},
        {"en", inf, "0"},
        {"en", -inf, "0"},
        {"en", 3.0, "3"},
        {"en", -3.0, "-3"},
        {"en", 1500.0, "1500"},
        {"en", -0.0, "0"},
        {"en", 1e15, "1000000000000000.00"},
        {"en", 999999999999999.0, "999999999999999"},
        {"de", 2.5, "2,50"},
        {"en", 2.5, "2.50"},
        {"en", 1.0 / 3.0, "0.33"},
        {"en", 2.0 / 3.0, "0.67"},
        {"en", -0.004, "-0.00"},
        {"de-CH", 1234.567, "1234.57"},
        // Rounding works on the exact binary value: 0.125 and 0.375 are ties (to even); 1.005,
        // 2.675, 0.015, 1.015 and 1.045 are stored just below theirs.
        {"en", 0.125, "0.12"},
        {"en", 0.375, "0.38"},
        {"en", 1.005, "1.00"},
        {"en", 2.675, "2.67"},
        {"en", 0.015, "0.01"},
        {"en", 1.015, "1.01"},
        {"en", 1.045, "1.04"},
        {"fr", -1234.5, "-1234,50"},
        {nullptr, 0.5, "0.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ln::format_number(c.tag ? std::optional<std::string_view>(c.tag) : std::nullopt, c.x), c.expected)
            << c.x;
    }
}

}  // namespace
