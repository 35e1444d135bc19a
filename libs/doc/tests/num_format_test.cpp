/*
 * Pins the text a counter value becomes in many number formats, and how format keywords map to
 * enum values and back. One large table drives NumFormat::format, while the helpers behind several
 * formats are also called directly, where their limits are easier to reach. The tests share no
 * state. Expected text is compared byte for byte, so the literals must be compiled as UTF-8.
 */
#include "doc/text/num_format.hpp"

#include <gtest/gtest.h>

#include <set>

using quirewell::doc::section::NumFormat;
namespace section = quirewell::doc::section;

namespace quirewell::doc::section::detail {
// Declared by hand so the tests can call this helper; namespace and parameter type must match the
// library's definition or the test binary does not link.
std::string cardinal_words(uint32_t n);
}  // namespace quirewell::doc::section::detail

namespace {

// Ties the order of the keywords array to the enum: entry i must parse to value i and print as
// itself. A keyword inserted without its enumerator shifts the later entries and fails here.
TEST(NumFormat, KeywordsReadBackExactlyAndUnknownTextReadsAsDecimal) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < NumFormat::keywords.size(); ++i) {
        const NumFormat f = NumFormat::from_ooxml(NumFormat::keywords[i]);
        EXPECT_EQ(static_cast<std::size_t>(f.value), i);
        EXPECT_EQ(f.ooxml(), NumFormat::keywords[i]);
        seen.insert(NumFormat::keywords[i]);
    }
    // One text cannot read back as two indexes, so a duplicate already fails in the loop; this
    // count therefore also fixes the array at 62 entries, positions 0 to 61.
    EXPECT_EQ(seen.size(), 62u) << "keywords must be distinct";

    // Matching is exact, with no case folding or trimming: " lowerRoman" does not become
    // lowerRoman. Unknown text gives decimal, so a caller cannot tell it from a real "decimal".
    const std::pair<std::string_view, NumFormat> cases[] = {
        {"Decimal", NumFormat::decimal},
        {"upperroman", NumFormat::decimal},
        {" lowerRoman", NumFormat::decimal},
        {"", NumFormat::decimal},
        {"ordinalText", NumFormat::ordinalText},
        {"dollarText", NumFormat::dollarText},
        {"koreanDigital2", NumFormat::koreanDigital2},
        {"decimalEnclosedCircleChinese", NumFormat::decimalEnclosedCircleChinese},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(NumFormat::from_ooxml(text), expected) << text;
}

// Reordering the keywords and the enum together would still pass the test above; these fixed
// numbers catch it.
TEST(NumFormat, PositionsAreTheStoredByteValues) {
    EXPECT_EQ(sizeof(NumFormat), 1u);
    EXPECT_EQ(NumFormat::chicago, 12);
    EXPECT_EQ(NumFormat::decimalEnclosedCircle, 21);
    EXPECT_EQ(NumFormat::koreanCounting, 42);
    EXPECT_EQ(NumFormat::dollarText, 61);
    EXPECT_EQ(NumFormat().value, NumFormat::decimal);
}

struct FormatCase {
    NumFormat::Value format;
    uint32_t n;
    std::string_view expected;
};

// At zero, letters, roman numerals and footnote symbols give empty text, while digit and word
// formats still print something. Formats with a fixed set of symbols fall back to decimal digits
// past the last one: decimalEnclosedCircle ends at 20, so 21 prints "21".
TEST(NumFormat, FormatsCounterValues) {
    // Letters repeat instead of carrying: 28 is letter 27 % 26 = 1, written 27 / 26 + 1 = 2 times,
    // "BB". The counter is capped at 26 * 30 = 780, so 1000 prints thirty z. Footnote symbols
    // cycle through four in the same way, but there only the length is capped: 41 selects "*"
    // again and prints ten, not eleven. Number words stop at 999999.
    const FormatCase cases[] = {
        // Zero.
        {NumFormat::decimal, 0, "0"},
        {NumFormat::hex, 0, "0"},
        {NumFormat::decimalZero, 0, "00"},
        {NumFormat::ordinal, 0, "0th"},
        {NumFormat::cardinalText, 0, "Zero"},
        {NumFormat::ordinalText, 0, "Zeroth"},
        {NumFormat::numberInDash, 0, "- 0 -"},
        {NumFormat::upperRoman, 0, ""},
        {NumFormat::lowerLetter, 0, ""},
        {NumFormat::russianLower, 0, ""},
        {NumFormat::chicago, 0, ""},
        {NumFormat::bullet, 0, ""},
        {NumFormat::none, 0, ""},
        {NumFormat::bullet, 5, ""},
        {NumFormat::none, 5, ""},
        // Formats without a form of their own print decimal digits.
        {NumFormat::hex, 255, "255"},
        {NumFormat::hebrew1, 12, "12"},
        {NumFormat::thaiNumbers, 12, "12"},
        {NumFormat::dollarText, 12, "12"},
        {NumFormat::decimalHalfWidth, 4294967295u, "4294967295"},
        // Roman.
        {NumFormat::upperRoman, 1994, "MCMXCIV"},
        {NumFormat::lowerRoman, 1994, "mcmxciv"},
        {NumFormat::lowerRoman, 4, "iv"},
        {NumFormat::lowerRoman, 4000, "mmmm"},
        {NumFormat::upperRoman, 3999, "MMMCMXCIX"},
        // Letters.
        {NumFormat::lowerLetter, 1, "a"},
        {NumFormat::lowerLetter, 26, "z"},
        {NumFormat::lowerLetter, 27, "aa"},
        {NumFormat::lowerLetter, 52, "zz"},
        {NumFormat::lowerLetter, 53, "aaa"},
        {NumFormat::upperLetter, 28, "BB"},
        {NumFormat::lowerLetter, 779, "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"},
        {NumFormat::lowerLetter, 1000, "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
        {NumFormat::russianLower, 10, "к"},
        {NumFormat::russianLower, 29, "я"},
        {NumFormat::russianUpper, 30, "АА"},
        // Footnote symbols.
        {NumFormat::chicago, 1, "*"},
        {NumFormat::chicago, 4, "§"},
        {NumFormat::chicago, 5, "**"},
        {NumFormat::chicago, 6, "††"},
        {NumFormat::chicago, 36, "§§§§§§§§§"},
        {NumFormat::chicago, 37, "**********"},
        {NumFormat::chicago, 40, "§§§§§§§§§§"},
        {NumFormat::chicago, 41, "**********"},
        // Ordinal suffixes.
        {NumFormat::ordinal, 1, "1st"},
        {NumFormat::ordinal, 2, "2nd"},
        {NumFormat::ordinal, 3, "3rd"},
        {NumFormat::ordinal, 11, "11th"},
        {NumFormat::ordinal, 12, "12th"},
        {NumFormat::ordinal, 13, "13th"},
        {NumFormat::ordinal, 22, "22nd"},
        {NumFormat::ordinal, 101, "101st"},
        {NumFormat::ordinal, 111, "111th"},
        {NumFormat::ordinal, 1002, "1002nd"},
        // Words.
        {NumFormat::cardinalText, 45, "Forty-Five"},
        {NumFormat::cardinalText, 112, "One Hundred Twelve"},
        {NumFormat::cardinalText, 1000, "One Thousand"},
        {NumFormat::cardinalText, 1001, "One Thousand One"},
        {NumFormat::cardinalText, 2000000, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
        {NumFormat::ordinalText, 1, "First"},
        {NumFormat::ordinalText, 12, "Twelfth"},
        {NumFormat::ordinalText, 21, "Twenty-First"},
        {NumFormat::ordinalText, 40, "Fortieth"},
        {NumFormat::ordinalText, 90, "Ninetieth"},
        {NumFormat::ordinalText, 100, "One Hundredth"},
        {NumFormat::ordinalText, 101, "One Hundred First"},
        {NumFormat::ordinalText, 1000, "One Thousandth"},
        {NumFormat::ordinalText, 58, "Fifty-Eighth"},
        {NumFormat::ordinalText, 4000000, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Ninth"},
        // Padding and dashes.
        {NumFormat::decimalZero, 1, "01"},
        {NumFormat::decimalZero, 9, "09"},
        {NumFormat::decimalZero, 10, "10"},
        {NumFormat::decimalZero, 100, "100"},
        {NumFormat::numberInDash, 7, "- 7 -"},
        // East Asian forms.
        {NumFormat::decimalFullWidth, 2024, "２０２４"},
        {NumFormat::decimalFullWidth2, 7, "７"},
        {NumFormat::ideographDigital, 2024, "二〇二四"},
        {NumFormat::taiwaneseDigital, 305, "三〇五"},
        {NumFormat::koreanDigital2, 10, "一〇"},
        {NumFormat::koreanDigital, 2024, "이영이사"},
        {NumFormat::koreanCounting, 0, "〇"},
        {NumFormat::japaneseCounting, 4294967295u, "四十二億九千四百九十六万七千二百九十五"},
        {NumFormat::japaneseLegal, 10, "壱拾"},
        {NumFormat::chineseCounting, 99, "九十九"},
        {NumFormat::chineseCounting, 100, "一〇〇"},
        {NumFormat::chineseCountingThousand, 100, "一百"},
        {NumFormat::chineseCountingThousand, 1000, "一千"},
        {NumFormat::taiwaneseCounting, 100, "一〇〇"},
        {NumFormat::chineseLegalSimplified, 10, "壹拾"},
        {NumFormat::ideographLegalTraditional, 10, "壹拾"},
        {NumFormat::taiwaneseCountingThousand, 10, "十"},
        {NumFormat::koreanLegal, 100, "100"},
        {NumFormat::koreanLegal, 25, "스물다섯"},
        {NumFormat::japaneseDigitalTenThousand, 12345, "一万二三四五"},
        {NumFormat::ideographZodiacTraditional, 61, "61"},
        {NumFormat::ideographTraditional, 3, "丙"},
        {NumFormat::ideographZodiac, 12, "亥"},
        {NumFormat::ideographZodiac, 13, "13"},
        {NumFormat::aiueo, 2, "ｲ"},
        {NumFormat::aiueoFullWidth, 2, "イ"},
        {NumFormat::iroha, 25, "ヰ"},
        {NumFormat::iroha, 43, "ヱ"},
        {NumFormat::irohaFullWidth, 47, "ス"},
        {NumFormat::irohaFullWidth, 48, "48"},
        {NumFormat::ganada, 1, "가"},
        {NumFormat::chosung, 15, "15"},
        {NumFormat::decimalEnclosedCircle, 20, "⑳"},
        {NumFormat::decimalEnclosedCircle, 21, "21"},
        {NumFormat::decimalEnclosedCircleChinese, 10, "⑩"},
        {NumFormat::decimalEnclosedCircleChinese, 11, "11"},
        {NumFormat::decimalEnclosedFullstop, 1, "⒈"},
        {NumFormat::decimalEnclosedFullstop, 20, "⒛"},
        {NumFormat::decimalEnclosedParen, 20, "⒇"},
        {NumFormat::ideographEnclosedCircle, 1, "㊀"},
        {NumFormat::ideographEnclosedCircle, 11, "11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumFormat(c.format).format(c.n), c.expected) << NumFormat(c.format).ooxml() << " " << c.n;
}

// Each thousand adds one "m", as there is no larger numeral, so the cap bounds the length:
// 4294967295 would otherwise need over four million letters.
TEST(NumFormat, RomanNumeralsAreClampedAtFiftyThousand) {
    EXPECT_EQ(section::roman(0), "");
    EXPECT_EQ(section::roman(50000), std::string(50, 'm'));
    EXPECT_EQ(section::roman(60000), std::string(50, 'm'));
    EXPECT_EQ(section::roman(4294967295u), std::string(50, 'm'));
}

TEST(NumFormat, RussianLettersSkipTheUnusedLetters) {
    // й, ъ, ь and ё are not used: и is followed by к, щ by ы.
    EXPECT_EQ(section::russian_letters(9), "и");
    EXPECT_EQ(section::russian_letters(10), "к");
    EXPECT_EQ(section::russian_letters(25), "щ");
    EXPECT_EQ(section::russian_letters(26), "ы");
    // Built in a loop because "я" takes two bytes in UTF-8, so the string constructor that repeats
    // one char cannot be used.
    std::string thirty_ya;
    for (int i = 0; i < 30; ++i) thirty_ya += "я";
    EXPECT_EQ(section::russian_letters(870), thirty_ya);
    // The counter itself is capped at 29 letters * 30 repeats = 870. If only the length were
    // capped, 100000 would select letter 99999 % 29 = 7, "з", not "я".
    EXPECT_EQ(section::russian_letters(100000), thirty_ya);
}

// A word starts at the beginning of the text or after a space or hyphen, and only its first
// character changes. The text must be read by character, not by byte, and the result may hold more
// characters than the input.
TEST(NumFormat, CapitalizeUsesFullUpperCaseMapping) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"forty-two", "Forty-Two"},
        {"one hundred", "One Hundred"},
        {"ßtraße", "SStraße"},  // one character may map to several
        {"éclair-à la", "Éclair-À La"},
        {"mIxed CASE", "MIxed CASE"},  // other characters are copied unchanged
        {"a  b", "A  B"},
        {"x\ty", "X\ty"},  // only space and hyphen-minus start a word
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(section::capitalize(in), expected) << in;
}

TEST(NumFormat, CardinalWordsAreLowerCaseWithoutAnd) {
    EXPECT_EQ(section::detail::cardinal_words(0), "zero");
    EXPECT_EQ(section::detail::cardinal_words(19), "nineteen");
    EXPECT_EQ(section::detail::cardinal_words(20), "twenty");
    EXPECT_EQ(section::detail::cardinal_words(112), "one hundred twelve");
    // An empty lower group adds neither words nor a trailing space.
    EXPECT_EQ(section::detail::cardinal_words(100000), "one hundred thousand");
    // The thousands group, 123, is spelled by the same rule as the last three digits, 456, with
    // "thousand" between them.
    EXPECT_EQ(section::detail::cardinal_words(123456), "one hundred twenty-three thousand four hundred fifty-six");
}

}  // namespace
