#include "formats/text/code_pages.hpp"

#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/utf8.hpp"
#include "formats/text/txt.hpp"

namespace quirewell::formats::txt {
namespace {

// The code pages weighed, the detector's guess aside. KOI8-U stands for KOI8-R too: it differs
// only in eight box-drawing places, where it has the Ukrainian letters.
constexpr std::string_view kPages[] = {"windows-1251", "KOI8-U", "ISO-8859-5", "IBM866", "windows-1253", "ISO-8859-7"};
constexpr std::size_t kPageCount = std::size(kPages);

// What the bytes 0x80 to 0xFF stand for in a single-byte encoding; U+FFFD where it has nothing.
using Table = std::array<char32_t, 128>;

Table table_of(std::string_view encoding) {
    Table t;
    t.fill(0xFFFD);
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    const std::string text = decode_in(high, encoding);
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size() && k < t.size(); ++k) {
        const auto d = base::utf8::decode(text, i);
        t[k] = d.cp == 0x1A ? char32_t(0xFFFD) : d.cp;
        i += d.len ? d.len : 1;
    }
    // An encoding that is not one byte a character leaves the table unreliable: nothing read.
    if (k != t.size()) t.fill(0xFFFD);
    return t;
}

const std::array<Table, kPageCount>& page_tables() {
    static const std::array<Table, kPageCount> tables = [] {
        std::array<Table, kPageCount> out;
        for (std::size_t i = 0; i < kPageCount; ++i) out[i] = table_of(kPages[i]);
        return out;
    }();
    return tables;
}

enum class Script : std::uint8_t { none, latin, cyrillic, greek, other };

Script script_of(char32_t c) {
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? Script::latin : Script::none;
    const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
    const bool letter = type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
                        type == U_MODIFIER_LETTER || type == U_OTHER_LETTER || type == U_NON_SPACING_MARK ||
                        type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
    if (!letter) return Script::none;
    if (c >= 0x400 && c <= 0x4FF) return Script::cyrillic;
    if (c >= 0x370 && c <= 0x3FF) return Script::greek;
    if ((c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF)) return Script::latin;
    return Script::other;
}

bool is_upper(char32_t c) { return u_isupper(static_cast<UChar32>(c)); }
bool is_lower(char32_t c) { return u_islower(static_cast<UChar32>(c)); }
char32_t lower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

// A small Greek letter without its accent or diaeresis.
char32_t greek_base(char32_t c) {
    c = lower(c);
    switch (c) {
    case 0x3AC:
        return 0x3B1;  // ά
    case 0x3AD:
        return 0x3B5;  // έ
    case 0x3AE:
        return 0x3B7;  // ή
    case 0x3AF:
    case 0x3CA:
    case 0x390:
        return 0x3B9;  // ί ϊ ΐ
    case 0x3CC:
        return 0x3BF;  // ό
    case 0x3CD:
    case 0x3CB:
    case 0x3B0:
        return 0x3C5;  // ύ ϋ ΰ
    case 0x3CE:
        return 0x3C9;  // ώ
    default:
        return c;
    }
}

// How often each small letter stands in running text, in percent: Russian for а to я (with
// the letters of the other languages written in Cyrillic after them), Modern Greek for α to ω.
struct Weights {
    std::array<double, 0x70> cyrillic{};  // U+0430 to U+049F
    std::array<double, 0x19> greek{};     // U+03B1 to U+03C9
    double rare = 0;                      // any other letter of the two scripts
};

const Weights& weights() {
    static const Weights w = [] {
        constexpr double kRare = 0.05;
        Weights out;
        out.cyrillic.fill(kRare);
        out.greek.fill(kRare);
        const std::u32string_view ru = U"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё";
        constexpr double ru_share[] = {10.97, 8.45, 8.01, 7.35, 6.70, 6.26, 5.47, 4.73, 4.54, 4.40, 3.49,
                                       3.21,  2.98, 2.81, 2.62, 2.01, 1.90, 1.74, 1.70, 1.65, 1.59, 1.44,
                                       1.21,  0.97, 0.94, 0.73, 0.64, 0.48, 0.36, 0.32, 0.26, 0.20, 0.20};
        for (std::size_t i = 0; i < ru.size(); ++i) out.cyrillic[ru[i] - 0x430] = ru_share[i];
        // Ukrainian, Belarusian, Serbian and Macedonian letters.
        const std::u32string_view more = U"іїєґўјљњћђџѓќѕ";
        constexpr double more_share[] = {1.0, 0.3, 0.3, 0.05, 0.2, 0.3, 0.2, 0.2, 0.2, 0.1, 0.1, 0.05, 0.05, 0.05};
        for (std::size_t i = 0; i < more.size(); ++i) out.cyrillic[more[i] - 0x430] = more_share[i];
        const std::u32string_view el = U"αοιετσςνηυρπκμλωγδθχφβξζψ";
        constexpr double el_share[] = {11.6, 9.5, 8.4, 8.2, 8.0, 4.5, 3.0, 6.6, 5.0, 4.2, 4.5, 4.3, 4.1,
                                       3.5,  2.8, 1.9, 1.9, 1.8, 1.3, 1.1, 0.8, 0.7, 0.4, 0.4, 0.15};
        for (std::size_t i = 0; i < el.size(); ++i) out.greek[el[i] - 0x3B1] = el_share[i];
        // As the gain over letters taken at random from the alphabet.
        for (double& v : out.cyrillic) v = std::log(v / 100) + std::log(33.0);
        for (double& v : out.greek) v = std::log(v / 100) + std::log(24.0);
        out.rare = std::log(kRare / 100) + std::log(33.0);
        return out;
    }();
    return w;
}

double letter_gain(char32_t c, Script s) {
    const Weights& w = weights();
    if (s == Script::cyrillic) {
        const char32_t l = lower(c);
        return l >= 0x430 && l - 0x430 < w.cyrillic.size() ? w.cyrillic[l - 0x430] : w.rare;
    }
    const char32_t l = greek_base(c);
    return l >= 0x3B1 && l - 0x3B1 < w.greek.size() ? w.greek[l - 0x3B1] : w.rare;
}

bool cyrillic_vowel(char32_t l) { return std::u32string_view(U"аеиоуыэюяёіїєў").find(l) != std::u32string_view::npos; }
bool greek_vowel(char32_t l) { return std::u32string_view(U"αεηιουω").find(l) != std::u32string_view::npos; }

// Punctuation that stands against words in ordinary text.
bool hugs_words(char32_t c) {
    return std::u32string_view(U"«»“”„‘’‚…—–№()[]\"'-\u00AD").find(c) != std::u32string_view::npos;
}

// How much the reading of `bytes` through `table` looks like text: the letters of the script of
// their code page by how often they stand in text (`gain`), and what text does not have
// (`flaws`, at most 0): bytes the encoding leaves undefined, control characters, signs (box
// drawing among them) against letters, a small letter before a capital inside a word, scripts
// mixed in one word, words without vowels, sigmas in the wrong place.
struct Reading {
    double gain = 0;
    double flaws = 0;
    double total() const { return gain + flaws; }
};

Reading score(std::string_view bytes, const Table& table) {
    auto at = [&](std::size_t i) -> char32_t {
        const auto b = static_cast<unsigned char>(bytes[i]);
        return b < 0x80 ? char32_t(b) : table[b - 0x80];
    };
    Reading r;
    double& s = r.flaws;
    std::size_t word = 0, letters = 0, high = 0;
    double word_gain = 0;
    bool scripts[5] = {};
    auto end_word = [&](std::size_t end) {
        if (high == 0) return;
        // One letter over and over is no word but a line drawn with it: "ННННН" is a frame's
        // edge in another code page's box drawing.
        bool repeated = letters >= 3;
        for (std::size_t i = word + 1; i < end && repeated; ++i) repeated = lower(at(i)) == lower(at(word));
        if (repeated) r.gain -= word_gain;
        int kinds = 0;
        for (bool k : scripts) kinds += k;
        bool all_caps = true;
        for (std::size_t i = word; i < end; ++i) all_caps = all_caps && is_upper(at(i));
        if (kinds > 1) s -= 4;
        for (std::size_t i = word + 1; i < end; ++i)
            if (is_lower(at(i - 1)) && is_upper(at(i))) s -= 4;
        if (kinds == 1 && scripts[static_cast<int>(Script::cyrillic)]) {
            bool vowel = false;
            for (std::size_t i = word; i < end; ++i) vowel = vowel || cyrillic_vowel(lower(at(i)));
            if (letters >= 3 && !all_caps && !vowel) s -= 3;
            const char32_t first = at(word);
            if (!all_caps && (first == U'ь' || first == U'ъ' || first == U'ы')) s -= 3;
        } else if (kinds == 1 && scripts[static_cast<int>(Script::greek)]) {
            bool vowel = false;
            for (std::size_t i = word; i < end; ++i) vowel = vowel || greek_vowel(greek_base(at(i)));
            if (letters >= 3 && !all_caps && !vowel) s -= 3;
            const char32_t last = greek_base(at(end - 1));
            if (!all_caps && letters >= 2 && !greek_vowel(last) && last != U'ν' && last != U'ς' && last != U'σ') s -= 2;
            for (std::size_t i = word; i < end; ++i) {
                if (at(i) == U'ς' && i + 1 != end) s -= 4;
                if (at(i) == U'σ' && i + 1 == end) s -= 2;
            }
        } else if (kinds == 1 && scripts[static_cast<int>(Script::latin)] && high == letters && letters >= 2) {
            // Accented Latin letters stand among plain ones, not in whole words of their own.
            s -= 2 * static_cast<double>(letters);
        }
    };
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const char32_t c = i < bytes.size() ? at(i) : U' ';
        const Script sc = script_of(c);
        if (sc != Script::none) {
            if (letters == 0) {
                word = i;
                word_gain = 0;
                for (bool& k : scripts) k = false;
            }
            ++letters;
            scripts[static_cast<int>(sc)] = true;
            if (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) {
                ++high;
                if (sc == Script::cyrillic || sc == Script::greek) {
                    r.gain += letter_gain(c, sc);
                    word_gain += letter_gain(c, sc);
                }
            }
            continue;
        }
        if (letters) end_word(i);
        letters = high = 0;
        if (i >= bytes.size() || static_cast<unsigned char>(bytes[i]) < 0x80) continue;
        if (c == 0xFFFD || (c >= 0x80 && c <= 0x9F)) {
            s -= 10;
        } else if (!hugs_words(c) && !u_isUWhiteSpace(static_cast<UChar32>(c))) {
            // A sign standing against a letter: ³, ©, ¶, box drawing inside or at the edge of a
            // word (box drawing on its own draws the frames of a table).
            const bool before = i > 0 && script_of(at(i - 1)) != Script::none;
            const bool after = i + 1 < bytes.size() && script_of(at(i + 1)) != Script::none;
            if (before || after) s -= 3;
        }
    }
    return r;
}

}  // namespace

std::string_view weigh_code_pages(std::string_view sample, std::string_view guess) {
    // A guess among them whose reading has no flaw keeps its place unless another reads clearly
    // better; one with flaws is trusted a little over the others. A guess of another kind gives
    // way only to a flawless reading clearly better than its own.
    constexpr double kTrust = 1.0;
    constexpr double kMargin = 3.0;
    const auto& tables = page_tables();
    std::array<Reading, kPageCount> readings;
    std::size_t guessed = kPageCount, best = 0;
    for (std::size_t i = 0; i < kPageCount; ++i) {
        readings[i] = score(sample, tables[i]);
        if (kPages[i] == guess) guessed = i;
        if (readings[i].total() > readings[best].total()) best = i;
    }
    if (guessed == kPageCount) {
        const Reading own = score(sample, table_of(guess));
        return readings[best].flaws == 0 && readings[best].total() > own.total() + kMargin ? kPages[best] : guess;
    }
    if (readings[guessed].flaws == 0)
        return readings[best].total() > readings[guessed].total() + kMargin ? kPages[best] : guess;
    const auto weight = [&](std::size_t i) { return readings[i].total() + (i == guessed ? kTrust : 0.0); };
    std::size_t chosen = guessed;
    for (std::size_t i = 0; i < kPageCount; ++i)
        if (weight(i) > weight(chosen)) chosen = i;
    return kPages[chosen];
}

}  // namespace quirewell::formats::txt
