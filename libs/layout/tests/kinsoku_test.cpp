/*
 * Feeds byte offsets of candidate line breaks through the kinsoku filter and compares what comes
 * back with a table, then pins the sizes of the two prohibited-character sets. The filter both
 * drops breaks and adds them, depending on two flags, so some rows start from an empty list.
 */
#include "layout/kinsoku/kinsoku.hpp"
#include "layout/kinsoku/kinsoku_internal.hpp"

#include <gtest/gtest.h>

namespace quirewell::layout::kinsoku {
namespace detail {
bool is_line_start_prohibited(char32_t c);
bool is_line_end_prohibited(char32_t c);
}  // namespace detail

namespace {

using detail::is_line_end_prohibited;
using detail::is_line_start_prohibited;

struct Case {
    const char* name;
    const char* text;
    // Byte offsets into the UTF-8 text; they may be unsorted, repeated or past the end.
    std::vector<std::size_t> in;
    // When false, breaks appear between neighbouring ideographs, even before a full stop: three
    // 3-byte characters give 3 and 6.
    bool kinsoku;
    // When false, breaks appear between adjacent letters and digits: "ab1-c d" gains 1 and 2, but
    // none beside the hyphen or space.
    bool zuva_wrap;
    std::vector<std::size_t> want;
};

// 日 = E6 97 A5 (3 bytes), 。= E3 80 82, 「 = E3 80 8C, 」= E3 80 8D, ￥ = EF BF A5, （ = EF BC 88, 한 = ED 95 9C
const Case kCases[] = {
    {"no start before ideographic full stop", "\xE6\x97\xA5\xE3\x80\x82", {3}, true, true, {}},
    {"no start before right corner bracket", "\xE6\x97\xA5\xE3\x80\x8D", {3}, true, true, {}},
    {"no end after left corner bracket", "\xE3\x80\x8C\xE6\x97\xA5", {3}, true, true, {}},
    {"no end after yen sign", "\xEF\xBF\xA5\xE6\x97\xA5", {3}, true, true, {}},
    {"offset 0 before ideographic comma", "\xE3\x80\x81\xE6\x97\xA5", {0, 3}, true, true, {3}},
    {"end after fullwidth left parenthesis", "\xE6\x97\xA5\xEF\xBC\x88", {3, 6}, true, true, {3}},
    {"off: breaks between ideographs", "\xE6\x97\xA5\xE6\x97\xA5\xE3\x80\x82", {}, false, true, {3, 6}},
    {"off: none next to hangul or U+3000", "\xE6\x97\xA5\xED\x95\x9C\xE3\x80\x80\xE6\x97\xA5", {}, false, true, {}},
    {"latin letters and digits break apart", "ab1-c d", {}, true, false, {1, 2}},
    {"superscripts and fractions are numbers", "a\xC2\xB2\xC2\xBD", {}, true, false, {1, 3}},
    {"combining accent stays with its letter", "e\xCC\x81x", {}, true, false, {3}},
    {"no break next to an ideograph", "a\xE6\x97\xA5", {}, true, false, {}},
    {"sorted without repeats", "abc", {2, 1, 2}, true, true, {1, 2}},
    {"inside a character stays as it is", "\xE6\x97\xA5\xE3\x80\x82", {1}, true, true, {1}},
    {"far past the end stays as it is", "\xE3\x80\x8C", {std::size_t{1} << 40}, true, true, {std::size_t{1} << 40}},
    {"halfwidth full stop, not the ASCII one", "\xE6\x97\xA5\xEF\xBD\xA1\xE6\x97\xA5.", {3, 9}, true, true, {9}},
};

TEST(Kinsoku, AppliesLineStartAndLineEndRules) {
    for (const Case& c : kCases) {
        // The filter edits the list in place, so it gets a copy of the constant row.
        auto breaks = c.in;
        apply(c.text, breaks, c.kinsoku, c.zuva_wrap);
        EXPECT_EQ(breaks, c.want) << c.name;
    }
}

TEST(Kinsoku, SetsHaveTheirSizes) {
    int start = 0, end = 0;
    // Characters above U+FFFF are not counted.
    for (char32_t c = 0; c < 0x10000; ++c) {
        start += is_line_start_prohibited(c);
        end += is_line_end_prohibited(c);
    }
    // A total catches an added or lost character, but not one swapped for another.
    EXPECT_EQ(start, 40);
    EXPECT_EQ(end, 18);
    // The ideographic space lies just outside the range, which agrees with the row expecting no
    // break beside U+3000.
    EXPECT_FALSE(is_east_asian(0x3000));
    EXPECT_TRUE(is_east_asian(0x3001));
}

}  // namespace
}  // namespace quirewell::layout::kinsoku
