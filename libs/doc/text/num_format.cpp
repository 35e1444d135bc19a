#include "doc/text/num_format.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "doc/text/cjk_numbers.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::doc::section {

namespace utf8 = base::utf8;

namespace {

// The letter sequence[k mod size] written (k div size) + 1 times, k = min(n, limit) - 1.
std::string repeated_letter_label(uint32_t n, std::span<const char32_t> alphabet) {
    if (n == 0) return {};
    const uint32_t size = static_cast<uint32_t>(alphabet.size());
    const uint32_t k = std::min(n, size * 30) - 1;
    std::string out;
    for (uint32_t i = 0; i <= k / size; ++i) utf8::append(out, alphabet[k % size]);
    return out;
}

constexpr char32_t latin_alphabet[26] = {U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm',
                                         U'n', U'o', U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z'};
constexpr char32_t cyrillic_alphabet[29] = {U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'к',
                                            U'л', U'м', U'н', U'о', U'п', U'р', U'с', U'т', U'у', U'ф',
                                            U'х', U'ц', U'ч', U'ш', U'щ', U'ы', U'э', U'ю', U'я'};

std::string ordinal_suffix(uint32_t n) {
    const uint32_t h = n % 100;
    if (h >= 11 && h <= 13) return "th";
    switch (n % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

}  // namespace

std::string roman(uint32_t n) {
    static constexpr std::pair<uint32_t, std::string_view> pairs[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    uint32_t rest = std::min<uint32_t>(n, 50'000);
    std::string out;
    for (const auto& [value, text] : pairs) {
        while (rest >= value) {
            out += text;
            rest -= value;
        }
    }
    return out;
}

std::string letters(uint32_t n) { return repeated_letter_label(n, latin_alphabet); }

std::string russian_letters(uint32_t n) { return repeated_letter_label(n, cyrillic_alphabet); }

std::string chicago(uint32_t n) {
    static constexpr char32_t symbols[4] = {U'*', U'†', U'‡', U'§'};
    if (n == 0) return {};
    const uint32_t k = n - 1;
    std::string out;
    for (uint32_t i = 0; i <= std::min<uint32_t>(k / 4, 9); ++i) utf8::append(out, symbols[k % 4]);
    return out;
}

namespace detail {

// Lower-case English words of n (no "and"), the words behind `cardinal_text` and `ordinal_text`.
std::string cardinal_words(uint32_t n) {
    static constexpr std::string_view small[20] = {
        "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
        "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
    };
    static constexpr std::string_view tens[10] = {"",      "",      "twenty",  "thirty", "forty",
                                                  "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (n < 20) return std::string(small[n]);
    if (n < 100) {
        std::string out(tens[n / 10]);
        if (n % 10 != 0) {
            out += '-';
            out += small[n % 10];
        }
        return out;
    }
    const bool hundreds = n < 1000;
    const uint32_t unit = hundreds ? 100 : 1000;
    std::string out = cardinal_words(n / unit) + (hundreds ? " hundred" : " thousand");
    if (n % unit != 0) out += ' ' + cardinal_words(n % unit);
    return out;
}

}  // namespace detail

using detail::cardinal_words;

std::string cardinal_text(uint32_t n) { return capitalize(cardinal_words(std::min<uint32_t>(n, 999'999))); }

std::string ordinal_text(uint32_t n) {
    const std::string w = cardinal_words(std::min<uint32_t>(n, 999'999));
    const std::size_t cut = w.find_last_of(" -");
    const std::size_t split = cut == std::string::npos ? 0 : cut + 1;
    std::string head = w.substr(0, split);
    std::string last = w.substr(split);

    static constexpr std::pair<std::string_view, std::string_view> irregular[] = {
        {"one", "first"},    {"two", "second"}, {"three", "third"},    {"five", "fifth"},
        {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"},
    };
    std::string replaced;
    for (const auto& [word, ordinal] : irregular)
        if (last == word) replaced = ordinal;
    if (replaced.empty()) {
        if (!last.empty() && last.back() == 'y') {
            replaced = last.substr(0, last.find_last_not_of('y') + 1) + "ieth";
        } else {
            replaced = last + "th";
        }
    }
    return capitalize(head + replaced);
}

std::string capitalize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool start = true;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        if (start) {
            unicode::append_upper(out, d.cp);
        } else {
            out.append(text.substr(i, d.len));
        }
        start = d.cp == U' ' || d.cp == U'-';
        i += d.len;
    }
    return out;
}

std::string NumFormat::format(uint32_t n) const {
    namespace cjk = cjk_numbers;
    switch (value) {
    case decimal:
    case hex:
    case decimalHalfWidth:
    case vietnameseCounting:
    case hebrew1:
    case hebrew2:
    case arabicAlpha:
    case arabicAbjad:
    case hindiVowels:
    case hindiConsonants:
    case hindiNumbers:
    case hindiCounting:
    case thaiLetters:
    case thaiNumbers:
    case thaiCounting:
    case bahtText:
    case dollarText:
        return std::to_string(n);
    case upperRoman:
        return unicode::to_upper(roman(n));
    case lowerRoman:
        return roman(n);
    case upperLetter:
        return unicode::to_upper(letters(n));
    case lowerLetter:
        return letters(n);
    case ordinal:
        return std::to_string(n) + ordinal_suffix(n);
    case cardinalText:
        return cardinal_text(n);
    case ordinalText:
        return ordinal_text(n);
    case decimalZero:
        return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
    case bullet:
    case none:
        return {};
    case chicago:
        return section::chicago(n);
    case numberInDash:
        return "- " + std::to_string(n) + " -";
    case russianLower:
        return russian_letters(n);
    case russianUpper:
        return unicode::to_upper(russian_letters(n));
    case decimalFullWidth:
    case decimalFullWidth2:
        return cjk::decimal_full_width(n);
    case ideographDigital:
    case taiwaneseDigital:
    case koreanDigital2:
        return cjk::digits(n, cjk::ideographic_digits);
    case koreanDigital:
        return cjk::digits(n, cjk::koreanCounting.digits);
    case japaneseCounting:
        return cjk::japaneseCounting.format(n);
    case japaneseLegal:
        return cjk::japaneseLegal.format(n);
    case ideographLegalTraditional:
        return cjk::ideographLegalTraditional.format(n);
    case taiwaneseCountingThousand:
        return cjk::taiwaneseCountingThousand.format(n);
    case chineseLegalSimplified:
        return cjk::chineseLegalSimplified.format(n);
    case chineseCountingThousand:
        return cjk::chineseCountingThousand.format(n);
    case koreanCounting:
        return cjk::koreanCounting.format(n);
    case chineseCounting:
        return cjk::chinese_counting(n);
    case taiwaneseCounting:
        return cjk::taiwanese_counting(n);
    case koreanLegal:
        return cjk::korean_legal(n);
    case japaneseDigitalTenThousand:
        return cjk::japanese_digital_ten_thousand(n);
    case ideographZodiacTraditional:
        return cjk::ideograph_zodiac_traditional(n);
    case ideographTraditional:
        return cjk::nth(n, cjk::heavenly_stems);
    case ideographZodiac:
        return cjk::nth(n, cjk::earthly_branches);
    case aiueo:
        return cjk::nth_of(n, cjk::aiueo_half_width);
    case iroha:
        return cjk::nth_of(n, cjk::iroha_half_width);
    case aiueoFullWidth:
        return cjk::nth_of(n, cjk::aiueo_full_width);
    case irohaFullWidth:
        return cjk::nth_of(n, cjk::iroha_full_width);
    case ganada:
        return cjk::nth_of(n, cjk::ganada);
    case chosung:
        return cjk::nth_of(n, cjk::chosung);
    case decimalEnclosedCircle:
        return cjk::enclosed(n, U'\u2460', 20);
    case decimalEnclosedFullstop:
        return cjk::enclosed(n, U'\u2488', 20);
    case decimalEnclosedParen:
        return cjk::enclosed(n, U'\u2474', 20);
    case decimalEnclosedCircleChinese:
        return cjk::enclosed(n, U'\u2460', 10);
    case ideographEnclosedCircle:
        return cjk::enclosed(n, U'\u3280', 10);
    }
    return std::to_string(n);
}

}  // namespace quirewell::doc::section
