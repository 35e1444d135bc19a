#pragma once
// Chinese, Japanese and Korean number systems for list labels, page numbers and notes.
// Every operation takes an unsigned counter value and returns new text; none fails. The
// operations with a fixed range write plain ASCII decimal digits outside it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quirewell::doc::cjk_numbers {

// When the digit one before a unit is left out.
enum class OneRule : uint8_t {
    Always,      // one is always written: 10 is one-ten
    LeadingTen,  // left out before the ten unit while nothing has been written yet
    Never,       // left out before ten, hundred and thousand everywhere
};

// A positional counting system with unit characters.
struct Counting {
    std::array<char32_t, 10> digits;  // characters for 0-9; zeros are never written as digits
    char32_t ten;
    char32_t hundred;
    char32_t thousand;
    char32_t ten_thousand;
    char32_t hundred_million;
    std::optional<char32_t> zero;  // stands for a run of skipped zeros between written digits
    OneRule one_rule;

    // n written in this counting system.
    std::string format(uint32_t n) const;
};

// The counting tables, named after the number format that uses them.
extern const Counting japaneseCounting;
extern const Counting japaneseLegal;
extern const Counting ideographLegalTraditional;
extern const Counting taiwaneseCountingThousand;
extern const Counting chineseLegalSimplified;
extern const Counting chineseCountingThousand;
extern const Counting koreanCounting;

// Fixed sequences.
extern const std::array<char32_t, 10> ideographic_digits;  // 〇一二三四五六七八九
extern const std::array<char32_t, 10> heavenly_stems;      // 甲乙丙丁戊己庚辛壬癸
extern const std::array<char32_t, 12> earthly_branches;    // 子丑寅卯辰巳午未申酉戌亥
extern const std::string_view aiueo_half_width;            // 46 half-width katakana
extern const std::string_view iroha_half_width;            // 47, with the full-width ヰ and ヱ
extern const std::string_view aiueo_full_width;            // 46
extern const std::string_view iroha_full_width;            // 47
extern const std::string_view ganada;                      // 14 Hangul syllables
extern const std::string_view chosung;                     // 14 Hangul consonant letters

// Each decimal digit of n replaced by the table's character (0 gives the zero character).
std::string digits(uint32_t n, std::span<const char32_t, 10> table);

// The decimal digits of n in their full-width forms (U+FF10-U+FF19).
std::string decimal_full_width(uint32_t n);

// Character n (from 1) of the sequence; decimal outside 1..size.
std::string nth(uint32_t n, std::span<const char32_t> sequence);

// The n-th character (from 1, counting characters) of the UTF-8 text; decimal outside.
std::string nth_of(uint32_t n, std::string_view text);

// The single character first + n - 1 for 1 <= n <= count; decimal otherwise.
std::string enclosed(uint32_t n, char32_t first, uint32_t count);

// Chinese counting below 100, ideographic digits from 100 on.
std::string chinese_counting(uint32_t n);
// The same with the Taiwanese table.
std::string taiwanese_counting(uint32_t n);

// Native Korean numerals from 1 to 99; decimal otherwise.
std::string korean_legal(uint32_t n);

// The sexagenary (stem and branch) name of n from 1 to 60; decimal otherwise.
std::string ideograph_zodiac_traditional(uint32_t n);

// Ideographic digits grouped by 万 and 億, inner groups padded to four digits.
std::string japanese_digital_ten_thousand(uint32_t n);

}  // namespace quirewell::doc::cjk_numbers
