/*
 * Checks the conversion of unsigned integers to East Asian numerals by comparing the UTF-8 results
 * with literal strings. Most tests hold a table of rows and run one loop over it, so a new case is
 * usually just a new row. Three kinds of output are covered: counting forms with units, plain
 * digit-by-digit forms, and fixed sequences that turn to ordinary decimal outside their range. The
 * lengths counted in the last test are the same limits that the range test probes from both sides,
 * so a change to a sequence touches both.
 */
#include "doc/text/cjk_numbers.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

using namespace quirewell::doc;
namespace cjk = quirewell::doc::cjk_numbers;

namespace {

// One row of the counting test. The table is held by address, so rows for different languages
// share one array and one format call. The name serves the failure message alone.
struct CountingCase {
    const cjk::Counting* table;
    const char* name;
    uint32_t n;
    std::string_view expected;
};

// The cases exercise grouping by four decimal digits. 4294967295 splits into 42, 9496 and 7295,
// which take 億, 万 and no unit. 1000010 splits into 100 and 0010: the skipped zeros of the lower
// group give a single 零, and its ten keeps 一 because it no longer leads the number.
TEST(CjkNumbers, CountingSystemsPlaceUnitsZerosAndOnes) {
    const CountingCase cases[] = {
        // Chinese: one left out only before a leading ten, skipped zeros written once.
        {&cjk::chineseCountingThousand, "zh", 0, "零"},
        {&cjk::chineseCountingThousand, "zh", 10, "十"},
        {&cjk::chineseCountingThousand, "zh", 15, "十五"},
        {&cjk::chineseCountingThousand, "zh", 100, "一百"},
        {&cjk::chineseCountingThousand, "zh", 110, "一百一十"},
        {&cjk::chineseCountingThousand, "zh", 105, "一百零五"},
        {&cjk::chineseCountingThousand, "zh", 1000, "一千"},
        {&cjk::chineseCountingThousand, "zh", 1005, "一千零五"},
        {&cjk::chineseCountingThousand, "zh", 100000, "十万"},
        {&cjk::chineseCountingThousand, "zh", 1000010, "一百万零一十"},
        {&cjk::chineseCountingThousand, "zh", 10001, "一万零一"},
        {&cjk::chineseCountingThousand, "zh", 1000000001, "十亿零一"},
        {&cjk::chineseCountingThousand, "zh", 100010000, "一亿零一万"},
        // Japanese: one never written before ten, hundred, thousand; no zero sign.
        {&cjk::japaneseCounting, "ja", 0, "〇"},
        {&cjk::japaneseCounting, "ja", 10, "十"},
        {&cjk::japaneseCounting, "ja", 111, "百十一"},
        {&cjk::japaneseCounting, "ja", 1000, "千"},
        {&cjk::japaneseCounting, "ja", 10000, "一万"},
        {&cjk::japaneseCounting, "ja", 10001, "一万一"},
        {&cjk::japaneseCounting, "ja", 10000000, "千万"},
        {&cjk::japaneseCounting, "ja", 4294967295u, "四十二億九千四百九十六万七千二百九十五"},
        // Legal forms write every one.
        {&cjk::japaneseLegal, "ja-legal", 10, "壱拾"},
        {&cjk::japaneseLegal, "ja-legal", 2000, "弐阡"},
        {&cjk::japaneseLegal, "ja-legal", 0, "〇"},
        {&cjk::ideographLegalTraditional, "zh-legal-trad", 105, "壹佰零伍"},
        {&cjk::ideographLegalTraditional, "zh-legal-trad", 0, "零"},
        {&cjk::chineseLegalSimplified, "zh-legal", 20030, "贰万零叁拾"},
        {&cjk::taiwaneseCountingThousand, "tw", 10010, "一萬零一十"},
        {&cjk::taiwaneseCountingThousand, "tw", 12, "十二"},
        // Korean: like Japanese, with Hangul.
        {&cjk::koreanCounting, "ko", 0, "〇"},
        {&cjk::koreanCounting, "ko", 11, "십일"},
        {&cjk::koreanCounting, "ko", 21000, "이만천"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row, and
    // the name and number tell the rows apart.
    for (const auto& c : cases) EXPECT_EQ(c.table->format(c.n), c.expected) << c.name << " " << c.n;
}

// These forms replace decimal digits one for one and write no units. Zero still yields one sign,
// not an empty string.
TEST(CjkNumbers, DigitByDigitForms) {
    EXPECT_EQ(cjk::digits(2024, cjk::ideographic_digits), "二〇二四");
    EXPECT_EQ(cjk::digits(0, cjk::ideographic_digits), "〇");
    // The digit list of the Korean counting table writes zero as 영, although the same table
    // formats the whole number 0 as 〇. The sign for a lone zero is therefore separate from the
    // digit list.
    EXPECT_EQ(cjk::digits(2024, cjk::koreanCounting.digits), "이영이사");
    EXPECT_EQ(cjk::decimal_full_width(0), "０");
    EXPECT_EQ(cjk::decimal_full_width(2024), "２０２４");
}

// Below 100 these functions give the counting form with units, and from 100 on one sign per digit.
// The pair 99 and 100 pins the switch. The zero sign differs too: 零 for the number 0, but 〇 inside
// 一〇〇.
TEST(CjkNumbers, ChineseAndTaiwaneseSwitchToDigitsAtOneHundred) {
    EXPECT_EQ(cjk::chinese_counting(99), "九十九");
    EXPECT_EQ(cjk::chinese_counting(100), "一〇〇");
    EXPECT_EQ(cjk::chinese_counting(0), "零");
    EXPECT_EQ(cjk::taiwanese_counting(10), "十");
    EXPECT_EQ(cjk::taiwanese_counting(250), "二五〇");
}

// The sequences count from one, so 0 and the first number past the end both come out as decimal
// digits. An enclosed sign is found from the first code point and a count: 20 gives 0x2460 + 19,
// which is ⑳. The sixty-year names step through stems and branches together: for 11, index 10
// wraps to stem 甲 but reaches branch 戌.
TEST(CjkNumbers, FixedRangesFallBackToDecimal) {
    struct Case {
        std::string got;
        std::string_view expected;
    } cases[] = {
        {cjk::nth(0, cjk::heavenly_stems), "0"},
        {cjk::nth(1, cjk::heavenly_stems), "甲"},
        {cjk::nth(10, cjk::heavenly_stems), "癸"},
        {cjk::nth(11, cjk::heavenly_stems), "11"},
        {cjk::nth(12, cjk::earthly_branches), "亥"},
        {cjk::nth(13, cjk::earthly_branches), "13"},
        {cjk::nth_of(0, cjk::aiueo_half_width), "0"},
        {cjk::nth_of(1, cjk::aiueo_half_width), "ｱ"},
        {cjk::nth_of(46, cjk::aiueo_half_width), "ﾝ"},
        {cjk::nth_of(47, cjk::aiueo_half_width), "47"},
        {cjk::nth_of(25, cjk::iroha_half_width), "ヰ"},
        {cjk::nth_of(43, cjk::iroha_half_width), "ヱ"},
        {cjk::nth_of(47, cjk::iroha_half_width), "ｽ"},
        {cjk::nth_of(47, cjk::iroha_full_width), "ス"},
        {cjk::nth_of(48, cjk::iroha_full_width), "48"},
        {cjk::nth_of(46, cjk::aiueo_full_width), "ン"},
        {cjk::nth_of(14, cjk::ganada), "하"},
        {cjk::nth_of(15, cjk::ganada), "15"},
        {cjk::nth_of(14, cjk::chosung), "ㅎ"},
        {cjk::enclosed(0, 0x2460, 20), "0"},
        {cjk::enclosed(1, 0x2460, 20), "①"},
        {cjk::enclosed(20, 0x2460, 20), "⑳"},
        {cjk::enclosed(21, 0x2460, 20), "21"},
        {cjk::enclosed(10, 0x3280, 10), "㊉"},
        {cjk::enclosed(11, 0x3280, 10), "11"},
        {cjk::korean_legal(0), "0"},
        {cjk::korean_legal(1), "하나"},
        {cjk::korean_legal(10), "열"},
        {cjk::korean_legal(11), "열하나"},
        {cjk::korean_legal(20), "스물"},
        {cjk::korean_legal(99), "아흔아홉"},
        {cjk::korean_legal(100), "100"},
        {cjk::ideograph_zodiac_traditional(0), "0"},
        {cjk::ideograph_zodiac_traditional(1), "甲子"},
        {cjk::ideograph_zodiac_traditional(2), "乙丑"},
        {cjk::ideograph_zodiac_traditional(11), "甲戌"},
        {cjk::ideograph_zodiac_traditional(60), "癸亥"},
        {cjk::ideograph_zodiac_traditional(61), "61"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// Groups of four digits are written digit by digit, and those after the leading group are padded
// with 〇 to full width. 100000005 splits into 1, 0000 and 0005, so the empty middle group still
// appears with its 万, unlike in the counting form.
TEST(CjkNumbers, JapaneseDigitalTenThousandPadsInnerGroups) {
    const std::pair<uint32_t, std::string_view> cases[] = {
        {0, "〇"},
        {1234, "一二三四"},
        {12345, "一万二三四五"},
        {10000, "一万〇〇〇〇"},
        {100000000, "一億〇〇〇〇万〇〇〇〇"},
        {123456789, "一億二三四五万六七八九"},
        {100000005, "一億〇〇〇〇万〇〇〇五"},
    };
    for (const auto& [n, expected] : cases) EXPECT_EQ(cjk::japanese_digital_ten_thousand(n), expected) << n;
}

// Counts characters, not bytes: a kana takes three bytes in UTF-8, so the byte size of 46 kana is
// 138. An added or dropped character would move the point where numbers fall back to decimal.
TEST(CjkNumbers, SequencesHaveTheirLengths) {
    namespace utf8 = quirewell::base::utf8;
    EXPECT_EQ(utf8::count_chars(cjk::aiueo_half_width), 46u);
    EXPECT_EQ(utf8::count_chars(cjk::aiueo_full_width), 46u);
    EXPECT_EQ(utf8::count_chars(cjk::iroha_half_width), 47u);
    EXPECT_EQ(utf8::count_chars(cjk::iroha_full_width), 47u);
    EXPECT_EQ(utf8::count_chars(cjk::ganada), 14u);
    EXPECT_EQ(utf8::count_chars(cjk::chosung), 14u);
}

}  // namespace
