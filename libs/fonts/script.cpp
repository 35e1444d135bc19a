/*
 * Cuts UTF-8 text into runs by direction and by script, and ranks font families as fallbacks for a
 * character. Both cutters decode one character at a time, ask a helper for its class, let
 * characters without a class pass, and close a run only when a different class appears. The runs
 * therefore touch, and cover the text from byte 0 to its size. Ranking goes from the character to
 * its script, then to that script's list of families.
 */
#include "fonts/script.hpp"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <string>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quirewell::fonts {

namespace {

enum class Strong { none, ltr, rtl };

Strong strong(char32_t c) {
    switch (u_charDirection(UChar32(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return Strong::rtl;
    case U_LEFT_TO_RIGHT:
        return Strong::ltr;
    // Digits, spaces, punctuation and embedding controls land here, so they never cut a run.
    default:
        return Strong::none;
    }
}

// A failed lookup counts as Unknown, which run_script_of turns into -1, so it cuts no run.
UScriptCode script_of(char32_t c) {
    UErrorCode err = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(UChar32(c), &err);
    return U_FAILURE(err) ? USCRIPT_UNKNOWN : s;
}

// The script that cuts runs: Hiragana, Katakana and Bopomofo count as Han; -1 for Common,
// Inherited and Unknown characters, which join the current run. Latin-1, Latin Extended,
// Cyrillic and General Punctuation are answered without a property lookup.
int run_script_of(char32_t c) {
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61, while '@'
    // becomes 0x60 and '[' 0x7B, both just outside the range.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? USCRIPT_LATIN : -1;
    if (c < 0xC0) return c == 0xAA || c == 0xBA ? USCRIPT_LATIN : -1;
    // The multiplication and division signs sit among these letters but are Common.
    if (c < 0x250) return c == 0xD7 || c == 0xF7 ? -1 : USCRIPT_LATIN;
    if (c >= 0x400 && c < 0x530) return c == 0x485 || c == 0x486 ? -1 : USCRIPT_CYRILLIC;
    if (c >= 0x2000 && c < 0x2070) return -1;
    UScriptCode s = script_of(c);
    if (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_BOPOMOFO) s = USCRIPT_HAN;
    if (s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_UNKNOWN) return -1;
    return s;
}

}  // namespace

std::vector<DirectionRun> direction_runs(std::string_view text) {
    std::vector<DirectionRun> out;
    Strong cur = Strong::none;
    size_t start = 0;
    for (size_t o = 0; o < text.size();) {
        auto d = base::utf8::decode(text, o);
        Strong s = strong(d.cp);
        if (s != Strong::none) {
            // The first strong character sets the direction of the run that began at offset 0, so
            // neutral characters before it take its direction too.
            if (cur == Strong::none) {
                cur = s;
            } else if (s != cur) {
                out.push_back({start, o, cur == Strong::rtl});
                start = o;
                cur = s;
            }
        }
        // Stepping at least one byte keeps the loop moving even for a decoded length of 0.
        o += std::max<size_t>(1, d.len);
    }
    // Closes the last run; without a strong character this is the single left-to-right run, {0, 0}
    // for empty text.
    out.push_back({start, text.size(), cur == Strong::rtl});
    return out;
}

bool has_rtl(std::string_view text) {
    for (size_t o = 0; o < text.size();) {
        auto d = base::utf8::decode(text, o);
        // ASCII holds no right-to-left character, so its bytes skip the property lookup.
        if (static_cast<unsigned char>(text[o]) >= 0x80 && strong(d.cp) == Strong::rtl) return true;
        o += std::max<size_t>(1, d.len);
    }
    return false;
}

namespace script {

std::vector<ScriptRun> script_runs(std::string_view text) {
    bool ascii = true;
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80) ascii = false;
    // Latin is the one script with letters in ASCII, so there is nothing to cut; empty text gives
    // {0, 0}.
    if (ascii) return {{0, text.size()}};
    std::vector<ScriptRun> out;
    int cur = -1;
    size_t start = 0;
    for (size_t o = 0; o < text.size();) {
        auto d = base::utf8::decode(text, o);
        int s = run_script_of(d.cp);
        if (s >= 0) {
            if (cur < 0) {
                cur = s;
            } else if (s != cur) {
                out.push_back({start, o});
                start = o;
                cur = s;
            }
        }
        o += std::max<size_t>(1, d.len);
    }
    out.push_back({start, text.size()});
    return out;
}

bool needs_layout_tables(char32_t c) {
    switch (script_of(c)) {
    case USCRIPT_ARABIC:
    case USCRIPT_BALINESE:
    case USCRIPT_BENGALI:
    case USCRIPT_DEVANAGARI:
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_JAVANESE:
    case USCRIPT_KANNADA:
    case USCRIPT_KHMER:
    case USCRIPT_LAO:
    case USCRIPT_MALAYALAM:
    case USCRIPT_MYANMAR:
    case USCRIPT_ORIYA:
    case USCRIPT_SINHALA:
    case USCRIPT_SYRIAC:
    case USCRIPT_LANNA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU:
    case USCRIPT_THAI:
    case USCRIPT_TIBETAN:
        return true;
    default:
        return false;
    }
}

// The arrays are static, so the returned span stays valid after the call. fallback_rank uses the
// position in the list as the rank, so reordering names changes ranks.
std::span<const std::string_view> preferred_families(Script script) {
    static constexpr std::string_view bengali[] = {
        "Nirmala UI", "Vrinda", "Kohinoor Bangla", "Noto Sans Bengali", "Noto Serif Bengali", "Lohit Bengali"};
    static constexpr std::string_view devanagari[] = {
        "Nirmala UI",      "Mangal", "Kohinoor Devanagari", "Noto Sans Devanagari", "Noto Serif Devanagari",
        "Lohit Devanagari"};
    static constexpr std::string_view indic[] = {"Nirmala UI"};
    static constexpr std::string_view khmer[] = {
        "Leelawadee UI", "Khmer UI", "Noto Sans Khmer", "Noto Serif Khmer", "Khmer OS", "Khmer Sangam MN", "Khmer MN"};
    static constexpr std::string_view lao[] = {"Leelawadee UI", "Lao UI", "Noto Sans Lao", "Noto Serif Lao",
                                               "Lao Sangam MN"};
    static constexpr std::string_view myanmar[] = {"Myanmar Text",       "Noto Sans Myanmar", "Padauk",    "Pyidaungsu",
                                                   "Noto Serif Myanmar", "Myanmar Sangam MN", "Myanmar MN"};
    static constexpr std::string_view thai[] = {"Leelawadee UI", "Leelawadee",     "Tahoma",
                                                "Thonburi",      "Noto Sans Thai", "Noto Serif Thai"};
    switch (script) {
    case USCRIPT_BENGALI:
        return bengali;
    case USCRIPT_DEVANAGARI:
        return devanagari;
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_KANNADA:
    case USCRIPT_MALAYALAM:
    case USCRIPT_ORIYA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU:
        return indic;
    case USCRIPT_KHMER:
        return khmer;
    case USCRIPT_LAO:
        return lao;
    case USCRIPT_MYANMAR:
        return myanmar;
    case USCRIPT_THAI:
        return thai;
    default:
        return {};
    }
}

// A lower rank is a better match. The Thai list has 6 names, so for a Thai character Tahoma ranks
// 2, an unlisted family with "thai" in its name 6, and any other family 7.
unsigned fallback_rank(char32_t c, std::string_view family) {
    auto list = preferred_families(script_of(c));
    unsigned n = unsigned(list.size());
    for (unsigned i = 0; i < n; ++i)
        if (base::ascii_iequal(list[i], family)) return i;
    // Each script that has a list also needs layout tables, so on this return n is 0 and the rank
    // is 1.
    if (!needs_layout_tables(c)) return n + 1;
    const char* long_name = uscript_getName(script_of(c));
    std::string name = base::ascii_lower(long_name ? long_name : "");
    // ICU joins the words of a long script name with underscores, family names use spaces:
    // Tai_Tham is searched for as "tai tham".
    for (char& ch : name)
        if (ch == '_') ch = ' ';
    return base::ascii_lower(family).find(name) != std::string::npos ? n : n + 1;
}

}  // namespace script

}  // namespace quirewell::fonts
