/*
 * Checks colour parsing and printing, the reading of border style names, and the comparison of
 * borders. Text that is no colour gives an empty optional, while an unknown border name still
 * gives a usable style, so callers see bad input in the first case but not in the second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/props/border.hpp"
#include "doc/props/color.hpp"

using namespace quirewell::doc;
using props::Rgb;
using props::TextColor;

// White space is trimmed first, then any number of hashes, and what remains must be exactly six
// hex digits. A space after the hash is no longer at the edge, so it makes the text invalid.
TEST(Rgb, ParseAcceptsTrimmedHashesAndEitherCase) {
    struct Case {
        const char* text;
        std::optional<Rgb> want;
    } cases[] = {
        {" #1a2B3c ", Rgb{0x1A, 0x2B, 0x3C}},
        {"##1A2B3C", Rgb{0x1A, 0x2B, 0x3C}},
        {"ff0000", Rgb{255, 0, 0}},
        {"\t000000\n", Rgb{0, 0, 0}},
        {"\u00A0FFFFFF\u3000", Rgb{255, 255, 255}},  // non-ASCII white space is trimmed too
        {"1A2B3", std::nullopt},
        {"1A2B3C4", std::nullopt},
        {"GG0000", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"# 1A2B3C", std::nullopt},
        {"+F+F+F", std::nullopt},  // a pair is two digits: a plus sign is none
        {"+1A2B3", std::nullopt},
        {"#1A+22B", std::nullopt},
        {"1A++2B", std::nullopt},  // one plus sign, then a digit
        {"1A+-2B", std::nullopt},
        {"1A2B3+", std::nullopt},        // the plus sign opens a pair
        {"1A2B\xC3\xA9", std::nullopt},  // six bytes, but not six hex digits
    };
    for (const auto& c : cases) EXPECT_EQ(Rgb::parse(c.text), c.want) << c.text;
}

TEST(Rgb, HexIsSixUpperCaseDigits) {
    // The extra parentheses are needed because the macro would split the braced list at its
    // commas. The value 10 must print as 0A, since a dropped zero would leave fewer than six
    // digits and the result would not parse again.
    EXPECT_EQ((Rgb{0, 10, 255}).hex(), "000AFF");
    EXPECT_EQ((Rgb{0xAB, 0xCD, 0xEF}).hex(), "ABCDEF");
    for (auto c : {Rgb{1, 2, 3}, Rgb{255, 128, 0}}) EXPECT_EQ(Rgb::parse(c.hex()), c);
}

// The keywords ignore case but are not trimmed, so a leading space turns auto into a failed
// colour, though the same space before hex digits is accepted. Automatic is a state of its own and
// never equals black.
TEST(TextColor, ParseAutoKeywordsThenColours) {
    EXPECT_EQ(TextColor::parse("AUTO"), TextColor::automatic());
    EXPECT_EQ(TextColor::parse("Automatic"), TextColor::automatic());
    EXPECT_EQ(TextColor::parse(" auto"), std::nullopt);
    EXPECT_EQ(TextColor::parse("FF0000"), TextColor::of(Rgb{255, 0, 0}));
    EXPECT_EQ(TextColor::parse("autom"), std::nullopt);
    EXPECT_NE(TextColor::automatic(), TextColor::of(Rgb{0, 0, 0}));
}

// Names are matched with case. Double and the empty string are unknown and become single, so a
// border with an unfamiliar style is still drawn as a line.
TEST(BorderStyle, FromOoxml) {
    using props::BorderStyle;
    struct Case {
        const char* k;
        BorderStyle want;
    } cases[] = {
        {"nil", BorderStyle::none},      {"none", BorderStyle::none},           {"single", BorderStyle::single},
        {"inset", BorderStyle::single},  {"double", BorderStyle::double_},      {"dotted", BorderStyle::dotted},
        {"dashed", BorderStyle::dashed}, {"dashSmallGap", BorderStyle::dashed}, {"thick", BorderStyle::thick},
        {"triple", BorderStyle::triple}, {"dotDash", BorderStyle::dotDash},     {"dotDotDash", BorderStyle::dotDash},
        {"wave", BorderStyle::wave},     {"doubleWave", BorderStyle::wave},     {"Double", BorderStyle::single},
        {"", BorderStyle::single},
    };
    for (const auto& c : cases) EXPECT_EQ(props::border_style_from_ooxml(c.k), c.want) << c.k;
}

TEST(BorderStyle, KeywordsRoundTrip) {
    using props::BorderStyle;
    EXPECT_EQ(keyword(BorderStyle::double_), "double");
    EXPECT_EQ(keyword(BorderStyle::dotDash), "dotDash");
    // Casting the index relies on the enumerators running from 0 without gaps. The round trip also
    // fails if two styles share a keyword.
    for (std::size_t i = 0; i < keyword_count<BorderStyle>(); ++i) {
        auto s = static_cast<BorderStyle>(i);
        EXPECT_EQ(from_keyword<BorderStyle>(keyword(s)), s);
    }
    EXPECT_EQ(from_keyword<BorderStyle>("Double"), std::nullopt);
}

// Members are compared by value, not by bytes: 0.0 equals -0.0 although the bits differ, and a NaN
// width makes a border unequal even to itself. Code that looks for changes by comparing borders
// would see such a border as changed every time.
TEST(Border, EqualityFollowsFloatRules) {
    props::Border a{props::BorderStyle::single, 0.5f, Rgb{1, 2, 3}, 0.0f};
    props::Border b = a;
    EXPECT_EQ(a, b);
    b.space = -0.0f;
    EXPECT_EQ(a, b);
    b.color.reset();
    EXPECT_NE(a, b);
    props::Border n = a;
    n.width = NAN;
    EXPECT_NE(n, n);
}
