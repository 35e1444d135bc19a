/*
 * Checks two queries of the bidi namespace against tables, one on a single code point and one on a
 * whole UTF-8 text. Each row pairs an input with the answer it must give.
 */
#include "doc/text/bidi.hpp"

#include <gtest/gtest.h>

using namespace quirewell::doc;

namespace {

TEST(Bidi, WordCharacters) {
    const std::pair<char32_t, bool> cases[] = {
        {U'a', true},      {U'Z', true},       {U'7', true},           {U'é', true},       {U'\u0915', true},
        {U'\u0663', true}, {U'\'', true},      {U'_', true},           {U'\u200D', true},  {U'\u200C', true},
        {U'\u0640', true}, {U'\u0670', true},  {U'\u064B', true},      {U'\u0301', true},  {U'\u08D3', true},
        {U'Ⅻ', true},      {U'½', true},       {U'²', true},           {U'中', true},      {U'\u05D0', true},
        {U' ', false},     {U'-', false},      {U'.', false},          {U',', false},      {U'\u00A0', false},
        {U'€', false},     {U'\u2019', false}, {U'\U0001F600', false}, {U'\u0000', false},
    };
    // Printed as a hex number because several rows are combining marks or zero-width characters
    // that would not show as text.
    for (const auto& [c, expected] : cases) EXPECT_EQ(bidi::is_zuva_char(c), expected) << std::hex << uint32_t(c);
}

TEST(Bidi, FirstStrongCharacter) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", false},
        {"123 abc", false},
        {"123 \u05D0\u05D1", true},
        {"\u200Fabc", true},
        {"\u200E\u05D0", false},
        {"(\u0627\u0644)", true},
        {"\u0661\u0662 x", false},  // Arabic-Indic digits are not strong
        {"\u0301\u05D0", true},     // a mark is skipped
        {"\uFB1D", true},
        {"\uFEFC", true},
        {"\U00010900", true},  // Phoenician
        {"\U0001E900", true},  // Adlam
        {"1 2 3 ...", false},
        {"Ωmega \u05D0", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(bidi::first_strong_is_rtl(text), expected) << text;
}

}  // namespace
