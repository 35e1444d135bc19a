// Direction runs, script runs and the script ranks of fallback.
#include <gtest/gtest.h>
#include <unicode/uscript.h>

#include <string>

#include "base/utf8.hpp"

#include "fonts/fallback_order.hpp"
#include "fonts/script.hpp"

using namespace quirewell::fonts;

// Steps of the fallback order kept inside the font library, declared here to test them alone.
namespace quirewell::fonts::detail {
// The family's place in the right-to-left fallback list (the list's length when absent).
unsigned rtl_family_position(std::string_view family);
// |weight − 400| truncated, 0 for NaN, saturating at INT32_MAX.
int32_t weight_distance(float weight);
}  // namespace quirewell::fonts::detail
using quirewell::fonts::detail::rtl_family_position;
using quirewell::fonts::detail::weight_distance;

// Runs are half-open UTF-8 byte ranges with a right-to-left flag, and empty text still gives one
// empty run. In the third case "abc " takes bytes 0 to 4 and three two-byte Hebrew letters end at
// 10. Neutrals and digits can join a right-to-left run: "(", three letters, ")" and a space make 1
// + 6 + 1 + 1 = 9 bytes. An override character alone starts no run, while the three-byte U+200F
// gets its own.
TEST(Script, DirectionRuns) {
    using R = DirectionRun;
    struct Case {
        const char* text;
        std::vector<R> runs;
    } cases[] = {
        {"", {{0, 0, false}}},
        {"12, 34!", {{0, 7, false}}},
        {"abc \u05D0\u05D1\u05D2", {{0, 4, false}, {4, 10, true}}},
        {"(\u05D0\u05D1\u05D2) abc", {{0, 9, true}, {9, 12, false}}},
        {"\u05D0\u05D1\u05D2\u05D3 2024", {{0, 13, true}}},
        {"abc\u202Edef", {{0, 9, false}}},
        {"a\u200Fb", {{0, 1, false}, {1, 4, true}, {4, 5, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(direction_runs(c.text), c.runs) << c.text;
}

// Spaces, digits and punctuation stay with the run before them, or with the first script when they
// lead: "12 " and two Cyrillic letters are one run of 3 + 4 = 7 bytes. Combining marks and
// private-use characters do not cut either. Han and kana share a run, yet Han after Hangul starts
// a new one at byte 6.
TEST(Script, ScriptRuns) {
    using R = script::ScriptRun;
    struct Case {
        const char* text;
        std::vector<R> runs;
    } cases[] = {
        {"", {{0, 0}}},
        {"hello world!", {{0, 12}}},
        {"abc, \u0430\u0431\u0432", {{0, 5}, {5, 11}}},
        {"12 \u0430\u0431", {{0, 7}}},
        {"\u65E5\u672C\u3072\u3089\u30AB\u30BF", {{0, 18}}},
        {"\uD55C\uAE00\u6F22\u5B57", {{0, 6}, {6, 12}}},
        {"a\u0301\u0431", {{0, 3}, {3, 5}}},
        {"ab\uE000cd", {{0, 7}}},
        {"\u0430\u0431 ab", {{0, 5}, {5, 7}}},
    };
    for (const auto& c : cases) EXPECT_EQ(script::script_runs(c.text), c.runs) << c.text;
}

// The blocks whose scripts run cutting knows without asking ICU: every character there must cut
// (or not) exactly as its ICU script says, after a Greek letter.
TEST(Script, ScriptRunsOfQuickBlocks) {
    // Upper bounds are exclusive, so the first range ends at U+024F.
    const std::pair<char32_t, char32_t> blocks[] = {{0x01, 0x250}, {0x400, 0x530}, {0x2000, 0x2070}};
    for (auto [lo, hi] : blocks)
        for (char32_t c = lo; c < hi; ++c) {
            UErrorCode err = U_ZERO_ERROR;
            UScriptCode s = uscript_getScript(UChar32(c), &err);
            bool joins = s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_UNKNOWN || s == USCRIPT_GREEK;
            // The leading alpha gives the run a script before the tested character arrives; alone,
            // any character would be a single run and a missing cut would not show.
            std::string text = "\u03B1";
            quirewell::base::utf8::append(text, c);
            EXPECT_EQ(script::script_runs(text).size(), joins ? 1u : 2u) << std::hex << uint32_t(c);
        }
}

// A listed family ranks by its position, one that merely contains the script's name ranks at the
// list's length, and any other one higher. Thai lists six families, so "My THAI Font" gets 6 and
// "Other" 7. The trailing space in "Noto Sans Thai " spoils the exact match, leaving 6. U+064B and
// U+0640 are not of the Arabic script in ICU, so an Arabic family name earns them nothing.
TEST(Script, FallbackRanks) {
    struct Case {
        char32_t c;
        const char* family;
        unsigned rank;
    } cases[] = {
        {U'\u0E01', "Tahoma", 2},
        {U'\u0E01', "TAHOMA", 2},
        {U'\u0E01', "Noto Sans Thai", 4},
        {U'\u0E01', "My THAI Font", 6},
        {U'\u0E01', "Other", 7},
        {U'\u0E01', "Noto Sans Thai ", 6},
        {U'\u0A81', "Nirmala UI", 0},
        {U'\u0A81', "Noto Sans Gujarati", 1},
        {U'\u0A81', "Other", 2},
        {U'\u0B15', "Noto Sans Oriya", 1},
        {U'\u0B15', "Noto Sans Odia", 2},
        {U'\u1A20', "Noto Sans Tai Tham", 0},
        {U'\u1A20', "Noto Sans TaiTham", 1},
        {U'\u0627', "Noto Naskh Arabic", 0},
        {U'\u0627', "Geeza Pro", 1},
        {U'\u064B', "Noto Naskh Arabic", 1},
        {U'\u0640', "Noto Naskh Arabic", 1},
        {U'a', "Anything", 1},
        {U'\u0995', "My BENGALI", 6},
        {U'\u1000', "Padauk", 2},
        {U'\u0E81', "", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(script::fallback_rank(c.c, c.family), c.rank) << std::hex << uint32_t(c.c) << " " << c.family;
    EXPECT_TRUE(script::needs_layout_tables(U'\u0915'));
    EXPECT_FALSE(script::needs_layout_tables(U'\u064B'));
    EXPECT_FALSE(script::needs_layout_tables(U'\u4E2D'));
}

// The preference lists belong to scripts: a character's list is its script's.
TEST(Script, PreferredFamiliesAreListedByScript) {
    const auto thai = script::preferred_families(USCRIPT_THAI);
    ASSERT_EQ(thai.size(), 6u);
    // This index is the rank that FallbackRanks expects for Tahoma with a Thai character.
    EXPECT_EQ(thai[2], "Tahoma");
    const auto tamil = script::preferred_families(USCRIPT_TAMIL);
    ASSERT_EQ(tamil.size(), 1u);
    EXPECT_EQ(tamil[0], "Nirmala UI");
    EXPECT_EQ(script::preferred_families(USCRIPT_KHMER).back(), "Khmer MN");
    // With an empty list, a family naming the script takes rank 0, as "Noto Naskh Arabic" does for
    // U+0627.
    for (int none : {USCRIPT_ARABIC, USCRIPT_LATIN, USCRIPT_COMMON, USCRIPT_INHERITED, USCRIPT_UNKNOWN})
        EXPECT_TRUE(script::preferred_families(none).empty()) << none;
}

TEST(Script, FallbackCharacterTests) {
    // An Arabic-Indic digit and a presentation-form ligature count here as well as plain letters.
    for (char32_t c : {U'\u05D0', U'\u0627', U'\u0661', U'\uFEFB'}) EXPECT_TRUE(is_rtl_fallback_char(c));
    EXPECT_FALSE(is_rtl_fallback_char(U'a'));
    EXPECT_TRUE(is_emoji_presentation(U'\U0001F600'));
    EXPECT_TRUE(is_emoji_presentation(U'\u2B50'));
    // U+2764 and U+263A are emoji whose default presentation is text, unlike U+2B50.
    EXPECT_FALSE(is_emoji_presentation(U'\u2764'));
    EXPECT_FALSE(is_emoji_presentation(U'\u263A'));
    EXPECT_EQ(rtl_family_position("ARIAL"), 7u);
    // Names match whole, so this family has its own place and does not stop at "Arial".
    EXPECT_EQ(rtl_family_position("Arial Unicode MS"), 10u);
    // The difference of about 0.7 truncates to 0, so it ties with an exact 400.
    EXPECT_EQ(weight_distance(400.7f), 0);
    EXPECT_EQ(weight_distance(300), 100);
    EXPECT_EQ(weight_distance(std::numeric_limits<float>::quiet_NaN()), 0);
    // Converting a float beyond the range of int32_t is undefined in C++, so the limit has to
    // apply before the cast.
    EXPECT_EQ(weight_distance(1e12f), INT32_MAX);
}
