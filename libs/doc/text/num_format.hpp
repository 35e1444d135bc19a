#pragma once
// Number formats of page numbers, notes, list levels and sequence fields, and the Western
// label writers behind them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirewell::doc::section {

// One of the 62 number formats, held in one byte. Each has one keyword, which is both its
// `w:numFmt` value and its name in the JSON form.
struct NumFormat {
    enum Value : uint8_t {
        decimal,
        upperRoman,
        lowerRoman,
        upperLetter,
        lowerLetter,
        ordinal,
        cardinalText,
        ordinalText,
        decimalZero,
        bullet,
        none,
        hex,
        chicago,
        ideographDigital,
        japaneseCounting,
        aiueo,
        iroha,
        decimalFullWidth,
        decimalHalfWidth,
        japaneseLegal,
        japaneseDigitalTenThousand,
        decimalEnclosedCircle,
        decimalFullWidth2,
        aiueoFullWidth,
        irohaFullWidth,
        ganada,
        chosung,
        decimalEnclosedFullstop,
        decimalEnclosedParen,
        decimalEnclosedCircleChinese,
        ideographEnclosedCircle,
        ideographTraditional,
        ideographZodiac,
        ideographZodiacTraditional,
        taiwaneseCounting,
        ideographLegalTraditional,
        taiwaneseCountingThousand,
        taiwaneseDigital,
        chineseCounting,
        chineseLegalSimplified,
        chineseCountingThousand,
        koreanDigital,
        koreanCounting,
        koreanLegal,
        koreanDigital2,
        vietnameseCounting,
        russianLower,
        russianUpper,
        numberInDash,
        hebrew1,
        hebrew2,
        arabicAlpha,
        arabicAbjad,
        hindiVowels,
        hindiConsonants,
        hindiNumbers,
        hindiCounting,
        thaiLetters,
        thaiNumbers,
        thaiCounting,
        bahtText,
        dollarText,
    };

    // Keywords indexed by the value; used for reading and for writing.
    static constexpr std::array<std::string_view, 62> keywords{
        "decimal",
        "upperRoman",
        "lowerRoman",
        "upperLetter",
        "lowerLetter",
        "ordinal",
        "cardinalText",
        "ordinalText",
        "decimalZero",
        "bullet",
        "none",
        "hex",
        "chicago",
        "ideographDigital",
        "japaneseCounting",
        "aiueo",
        "iroha",
        "decimalFullWidth",
        "decimalHalfWidth",
        "japaneseLegal",
        "japaneseDigitalTenThousand",
        "decimalEnclosedCircle",
        "decimalFullWidth2",
        "aiueoFullWidth",
        "irohaFullWidth",
        "ganada",
        "chosung",
        "decimalEnclosedFullstop",
        "decimalEnclosedParen",
        "decimalEnclosedCircleChinese",
        "ideographEnclosedCircle",
        "ideographTraditional",
        "ideographZodiac",
        "ideographZodiacTraditional",
        "taiwaneseCounting",
        "ideographLegalTraditional",
        "taiwaneseCountingThousand",
        "taiwaneseDigital",
        "chineseCounting",
        "chineseLegalSimplified",
        "chineseCountingThousand",
        "koreanDigital",
        "koreanCounting",
        "koreanLegal",
        "koreanDigital2",
        "vietnameseCounting",
        "russianLower",
        "russianUpper",
        "numberInDash",
        "hebrew1",
        "hebrew2",
        "arabicAlpha",
        "arabicAbjad",
        "hindiVowels",
        "hindiConsonants",
        "hindiNumbers",
        "hindiCounting",
        "thaiLetters",
        "thaiNumbers",
        "thaiCounting",
        "bahtText",
        "dollarText",
    };

    Value value = decimal;

    constexpr NumFormat() = default;
    constexpr NumFormat(Value v) : value(v) {}
    constexpr operator Value() const { return value; }

    // The keyword of this format.
    constexpr std::string_view ooxml() const { return keywords[value]; }

    // The format whose keyword equals `keyword` exactly (case-sensitive, no trimming);
    // anything else, the empty text included, reads as decimal.
    static constexpr NumFormat from_ooxml(std::string_view keyword) {
        for (std::size_t i = 0; i < keywords.size(); ++i)
            if (keywords[i] == keyword) return NumFormat(static_cast<Value>(i));
        return NumFormat(decimal);
    }

    // n written in this format.
    std::string format(uint32_t n) const;
};

static_assert(sizeof(NumFormat) == 1);

// The label writers behind the Western formats.

// Lower-case roman numeral (n clamped to 50,000); empty for 0.
std::string roman(uint32_t n);
// Lower-case Latin letter label (a … z, aa … zz, …); empty for 0.
std::string letters(uint32_t n);
// Lower-case Cyrillic letter label over 29 letters; empty for 0.
std::string russian_letters(uint32_t n);
// Footnote symbol label (* † ‡ §, repeated); empty for 0.
std::string chicago(uint32_t n);
// English number words, each word capitalised (n clamped to 999,999).
std::string cardinal_text(uint32_t n);
// English ordinal words, each word capitalised (n clamped to 999,999).
std::string ordinal_text(uint32_t n);
// The first character and every character after a space or hyphen-minus upper-cased.
std::string capitalize(std::string_view text);

}  // namespace quirewell::doc::section

namespace quirewell::doc {
// The model's records and their users name the format from the model's root as well.
using section::NumFormat;
}  // namespace quirewell::doc
