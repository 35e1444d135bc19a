// Where a word may break: the language's most exact method first (the English list, exception
// words, patterns), syllable rules last; then the caller's limits.
#include "proof/hyphen.hpp"
#include "proof/hyphen_internal.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/patterns.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof {

namespace {

// Letters for hyphenation: ASCII letters and Alphabetic characters from U+00AA up.
bool hyphen_letter(char32_t c) {
    // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61. The neighbours '@'
    // and '[' become 0x60 and 0x7B, just outside the range.
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (c < 0xAA) return false;
    return chars::is_alphabetic(c);
}

bool hy_apostrophe(char32_t c) { return c == U'\'' || c == U'\u02BC' || c == U'\u2019'; }

bool hy_upper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return c >= 0xC0 && c <= 0x1F3FF && hyphen_letter(c) && chars::is_upper(c);
}

// Returns exactly one character for one, so lower-casing a word does not shift its break
// positions.
char32_t hy_lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0) return chars::lower_first(c);
    return c;
}

// Bit p of the mask stands for a break before character p: mask 20 (bits 2 and 4) gives 2 and 4
// for six characters, but only 2 for four. Bit 0 is ignored, and the cap at 64 keeps the shift
// within the width of the mask.
std::vector<std::size_t> mask_points(std::uint64_t mask, std::size_t n) {
    std::vector<std::size_t> out;
    for (std::size_t p = 1; p < std::min<std::size_t>(n, 64); ++p)
        if (mask & (std::uint64_t{1} << p)) out.push_back(p);
    return out;
}

// nullopt means that the patterns have no answer and the caller should try the next method; an
// empty vector is an answer and means no breaks.
std::optional<std::vector<std::size_t>> pattern_points(const Patterns& pats, std::u32string_view s) {
    if (pats.table.empty()) return std::nullopt;
    auto v = pats.values(s);
    if (!v) return std::nullopt;
    return Patterns::points(*v, s.size());
}

// The first method that answers wins, even with an empty list, so a word listed without breaks is
// not split by the patterns or the rules.
std::vector<std::size_t> english_chain(std::u32string_view s) {
    if (auto c = core_breaks(s)) return *c;
    if (auto p = pattern_points(Patterns::en_us(), s)) return *p;
    return heuristic_points(s);
}

std::vector<std::size_t> pattern_chain(const Patterns& pats, std::u32string_view s, bool polish) {
    // Exceptions are looked up by UTF-8 text, hence the encoding, and they overrule the patterns.
    if (!pats.exceptions.empty())
        if (const auto* e = pats.exception(chars::encode(s))) return *e;
    if (auto p = pattern_points(pats, s)) return *p;
    return polish ? heuristic_points_pl(s) : heuristic_points(s);
}

// Expects a lower-cased segment; the Bulgarian range, for one, covers lower-case letters only.
// Russian, Bulgarian and Turkish use their own rules only if the whole segment fits, so a Latin
// word in Russian text, or a Turkish word with an inner apostrophe, takes the English chain.
std::vector<std::size_t> by_language(std::u32string_view s, ProofLang lang) {
    auto all = [&](auto pred) { return std::all_of(s.begin(), s.end(), pred); };
    switch (lang) {
    case ProofLang::Polish:
        return pattern_chain(Patterns::pl(), s, true);
    case ProofLang::Portuguese:
        return pattern_chain(Patterns::pt(), s, false);
    case ProofLang::Italian:
        return pattern_chain(Patterns::it(), s, false);
    case ProofLang::Russian:
        if (all([](char32_t c) { return c >= 0x400 && c <= 0x52F; })) return ru::hyphen::points(s);
        return english_chain(s);
    case ProofLang::Bulgarian:
        if (all([](char32_t c) { return (c >= 0x430 && c <= 0x44F) || c == 0x45D; })) return bg::points(s);
        return english_chain(s);
    case ProofLang::Turkish:
        if (all(hyphen_letter)) return tr::hyphen::points(s);
        return english_chain(s);
    default:
        return english_chain(s);
    }
}

}  // namespace

// The built-in English word list, decoded on first use; a block that cannot be decoded is
// logged and leaves the list empty, so that hyphenation falls back to patterns and rules.
const Dictionary& Dictionary::en_us() {
    // Initialised once, so a failed decode is logged once and not tried again.
    static const Dictionary list = [] {
        auto d = from_bytes(data::en_us_words());
        if (d) return std::move(*d);
        QW_LOG_ERROR("quirewell_proof::hyphen", "{}", d.error());
        return Dictionary{};
    }();
    return list;
}

std::optional<std::vector<std::size_t>> core_breaks(std::u32string_view word) {
    const Dictionary& dict = Dictionary::en_us();
    const std::string w = chars::encode(word);
    if (auto m = dict.get(w)) return mask_points(*m, word.size());
    // With an empty list no stem can be found either, so the suffix loop is skipped.
    if (dict.size() == 0) return std::nullopt;
    auto ends = [&](std::string_view suf) { return w.size() >= suf.size() && w.ends_with(suf); };
    // The order matters: "'s" comes before "s", which would leave the apostrophe on the stem. If a
    // stem is not listed the next suffix is tried, so "boxes" is looked up as "boxe" and then as
    // "box".
    for (std::string_view suf : {"'s", "s", "es", "ed", "d"}) {
        if (!ends(suf)) continue;
        const std::string stem = w.substr(0, w.size() - suf.size());
        // The mask counts characters, not bytes, so the stem is measured after decoding.
        const std::size_t chars_in_stem = chars::decode(stem).size();
        if (chars_in_stem < 2) continue;
        // The stem's length bounds the breaks, so none falls between the stem and its suffix.
        if (auto m = dict.get(stem)) return mask_points(*m, chars_in_stem);
    }
    return std::nullopt;
}

// Returns character positions in the decoded text, not byte offsets; p means a break before
// character p. Each run of letters and apostrophes is trimmed of outer apostrophes, lower-cased
// and given to by_language.
std::vector<std::size_t> zuva_breaks_in(std::string_view text, ProofLang lang) {
    const std::u32string cs = chars::decode(text);
    std::vector<std::size_t> out;
    auto in_word = [](char32_t c) { return hyphen_letter(c) || hy_apostrophe(c); };
    std::size_t i = 0;
    while (i < cs.size()) {
        if (!in_word(cs[i])) {
            ++i;
            continue;
        }
        std::size_t a = i, b = i;
        while (b < cs.size() && in_word(cs[b])) ++b;
        // Set before the trimming below moves b, so the scan resumes after the whole run,
        // including its trailing apostrophes.
        i = b;
        while (a < b && hy_apostrophe(cs[a])) ++a;
        while (b > a && hy_apostrophe(cs[b - 1])) --b;
        std::u32string seg;
        seg.reserve(b - a);
        // One character in gives one out, so index k - a in seg matches k in the text. The
        // apostrophe forms become U+0027, which the test below relies on.
        for (std::size_t k = a; k < b; ++k) seg.push_back(hy_apostrophe(cs[k]) ? U'\'' : hy_lower(cs[k]));
        if (seg.size() < 2) continue;
        // Breaks next to an apostrophe are dropped, and a moves the rest back to text positions:
        // in "(water)" a is 1, so point 2 becomes 3.
        for (std::size_t p : by_language(seg, lang))
            if (p > 0 && p < seg.size() && seg[p - 1] != U'\'' && seg[p] != U'\'') out.push_back(a + p);
    }
    return out;
}

std::vector<std::size_t> hyphen_points_in(std::string_view text, const HyphenLimits& settings, ProofLang lang) {
    std::vector<std::size_t> pos = zuva_breaks_in(text, lang);
    if (pos.empty()) return {};
    const std::u32string cs = chars::decode(text);
    const std::size_t n = cs.size();
    // Running totals: entry k counts the letters, or capitals, before character k, so the count in
    // a range is the difference of two entries.
    std::vector<std::size_t> letters(n + 1, 0), upper(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        letters[k + 1] = letters[k] + (hyphen_letter(cs[k]) ? 1 : 0);
        upper[k + 1] = upper[k] + (hy_upper(cs[k]) ? 1 : 0);
    }
    // Maps each character of a run to the trimmed bounds of its word. Characters outside a word
    // keep {0, 0}, which counts zero letters and is refused by the minimum below.
    std::vector<std::pair<std::size_t, std::size_t>> span(n, {0, 0});
    for (std::size_t k = 0; k < n;) {
        if (!hyphen_letter(cs[k]) && !hy_apostrophe(cs[k])) {
            ++k;
            continue;
        }
        std::size_t a = k, b = k;
        while (b < n && (hyphen_letter(cs[b]) || hy_apostrophe(cs[b]))) ++b;
        std::size_t s = a, e = b;
        while (s < e && hy_apostrophe(cs[s])) ++s;
        while (e > s && hy_apostrophe(cs[e - 1])) --e;
        for (std::size_t q = a; q < b; ++q) span[q] = {s, e};
        k = b;
    }
    // The clamps hold even if the caller passes zero: a word needs two letters, and one must stay
    // on each side of the break.
    const std::size_t min_zuva = std::max<std::size_t>(settings.min_zuva, 2);
    const std::size_t min_before = std::max<std::size_t>(settings.min_before, 1);
    const std::size_t min_after = std::max<std::size_t>(settings.min_after, 1);
    std::vector<std::size_t> out;
    for (std::size_t p : pos) {
        if (p >= n) continue;
        auto [s, e] = span[p];
        const std::size_t l = letters[e] - letters[s];
        if (l < min_zuva) continue;
        // A word whose letters are all capitals is never broken, whatever the capitalized setting
        // says.
        if (upper[e] - upper[s] == l) continue;
        if (!settings.capitalized && hy_upper(cs[s])) continue;
        // Only letters count towards the limits, not apostrophes. For "reading" at 4 there are
        // four letters before and three after, so min_after 3 keeps the point and 4 drops it.
        if (letters[p] - letters[s] < min_before || letters[e] - letters[p] < min_after) continue;
        out.push_back(p);
    }
    return out;
}

// ---- syllable rules ----

namespace {

// syl_vowel takes any alphabetic character from U+00AA up as a vowel unless it is listed here, so
// a consonant has to be added to this list to count as one.
constexpr std::u32string_view kConsonantLetters = U"łńśćźżçčďđğģķļľĺňñņřŕšşșťţțžßŋðþ";

bool syl_vowel(char32_t c) {
    char32_t l = c;
    if (c >= 'A' && c <= 'Z')
        l = c + 32;
    else if (c >= 0xC0)
        l = chars::lower_first(c);
    if (l < 0x80) return l == 'a' || l == 'e' || l == 'i' || l == 'o' || l == 'u' || l == 'y';
    if (l <= 0xA9) return false;
    return chars::is_alphabetic(l) && kConsonantLetters.find(l) == std::u32string_view::npos;
}

// Pairs that may open a syllable and therefore stay together on the right of a break.
bool onset_pair(char32_t a, char32_t b) {
    static constexpr std::u32string_view kPairs[] = {U"ch", U"gh", U"ph", U"sh", U"th", U"wh", U"bl", U"cl", U"fl",
                                                     U"gl", U"kl", U"pl", U"sl", U"br", U"cr", U"dr", U"fr", U"gr",
                                                     U"kr", U"pr", U"tr", U"sc", U"sk", U"sp", U"st"};
    for (auto p : kPairs)
        if (p[0] == a && p[1] == b) return true;
    return false;
}

}  // namespace

// Tests a break before each character m. After a vowel it needs one consonant or an onset pair and
// then a vowel, as in "re-ply". Between two consonants it needs a vowel on both sides and no onset
// pair, as in "win-ter", where m is 3.
std::vector<std::size_t> heuristic_points(std::u32string_view w) {
    const std::size_t n = w.size();
    if (n < 4 || !std::all_of(w.begin(), w.end(), hyphen_letter)) return {};
    std::vector<bool> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = syl_vowel(w[k]);
    std::vector<std::size_t> next(n + 1, n);
    // Filled from the end: next[k] is the first vowel at or after k, or n if there is none.
    for (std::size_t k = n; k-- > 0;) next[k] = v[k] ? k : next[k + 1];
    auto ends_with = [&](std::u32string_view suf) { return w.size() >= suf.size() && w.ends_with(suf); };
    std::vector<std::size_t> out;
    bool vowel_before = false;
    for (std::size_t m = 1; m < n; ++m) {
        vowel_before = vowel_before || v[m - 1];
        bool cand = false;
        if (v[m - 1]) {
            cand =
                m + 1 < n && !v[m] && (v[m + 1] || (m + 2 < n && onset_pair(w[m], w[m + 1]) && !v[m + 1] && v[m + 2]));
        } else if (m >= 2 && !v[m]) {
            // Doubled consonants split without looking at the letter that follows, as in
            // "but-ter"; the vowel check at the end of the loop keeps "fall" whole.
            if (w[m - 1] == w[m])
                cand = v[m - 2];
            else
                cand = m + 1 < n && v[m - 2] && v[m + 1] && !onset_pair(w[m - 1], w[m]);
        }
        if (!cand || !vowel_before) continue;
        std::size_t e = n;
        // A final "e", "ed" or "es" does not count as a syllable. In "make" the only vowel after
        // position 2 is at 3, and e is 3 as well, so no break is made; "baked" stays whole for the
        // same reason.
        if (n - m >= 2 && (ends_with(U"ed") || ends_with(U"es")))
            e = n - 2;
        else if (ends_with(U"e"))
            e = n - 1;
        if (next[m] < e) out.push_back(m);
    }
    return out;
}

// Finds the syllable nuclei and places one break between neighbours, unless they touch. The
// consonants between them go to the next syllable, as in "ma-tka", except where the first one
// closes the syllable before it.
std::vector<std::size_t> heuristic_points_pl(std::u32string_view w) {
    const std::size_t n = w.size();
    if (n < 4 || !std::all_of(w.begin(), w.end(), hyphen_letter)) return {};
    std::vector<bool> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = syl_vowel(w[k]);
    std::vector<std::size_t> nuclei;
    for (std::size_t e = 0; e < n; ++e) {
        if (!v[e]) continue;
        // An "i" between a consonant and a vowel only softens the consonant, so it is no nucleus:
        // "wiatr" has one syllable and gets no break.
        if (w[e] == U'i' && e > 0 && !v[e - 1] && e + 1 < n && v[e + 1]) continue;
        nuclei.push_back(e);
    }
    if (nuclei.size() < 2) return {};
    static constexpr std::u32string_view kUnits[] = {U"ch", U"cz", U"dz", U"dż", U"dź", U"rz", U"sz"};
    // Reads w[r + 1], so the caller checks that r + 1 lies before the next nucleus first.
    auto two_unit = [&](std::size_t r) {
        for (auto u : kUnits)
            if (w[r] == u[0] && w[r + 1] == u[1]) return true;
        return false;
    };
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k + 1 < nuclei.size(); ++k) {
        const std::size_t a = nuclei[k], b = nuclei[k + 1];
        if (a + 1 >= b) continue;
        std::vector<std::pair<std::size_t, std::size_t>> units;  // [start, end)
        for (std::size_t r = a + 1; r < b;) {
            std::size_t len = (r + 1 < b && two_unit(r)) ? 2 : 1;
            // A softening "i" joins the unit before it, so "ci" in "babcia" counts as one unit.
            if (r + len < b && w[r + len] == U'i') ++len;
            units.push_back({r, r + len});
            r += len;
        }
        std::size_t brk = a + 1;
        // The second unit starting at a + 2 means that the first is a single letter, so moving the
        // break cannot split a pair such as "sz". A letter from the set, or a doubled one, then
        // stays on the left: "lam-pa", "pan-na", but "ka-sza".
        if (units.size() >= 2 && units[1].first == a + 2) {
            const char32_t c = w[a + 1];
            if (std::u32string_view(U"jlmnrńł").find(c) != std::u32string_view::npos || w[a + 2] == c) brk = a + 2;
        }
        out.push_back(brk);
    }
    return out;
}

std::vector<std::size_t> vowel_positions(std::u32string_view w, std::u32string_view vowels) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < w.size(); ++k)
        if (vowels.find(w[k]) != std::u32string_view::npos) out.push_back(k);
    return out;
}

namespace bg {

// Takes lower-case Bulgarian letters only and returns nothing for other input. Each pair of
// neighbouring vowels yields at most one break.
std::vector<std::size_t> points(std::u32string_view w) {
    const std::size_t n = w.size();
    if (n < 2) return {};
    for (char32_t c : w)
        if (!((c >= 0x430 && c <= 0x44F) || c == 0x45D)) return {};
    auto obstruent = [](char32_t c) {
        return std::u32string_view(U"бвгдзкпстфх").find(c) != std::u32string_view::npos;
    };
    const std::vector<std::size_t> vs = vowel_positions(w, U"аеиоуъюяѝ");
    if (vs.size() < 2) return {};
    std::vector<std::size_t> out;
    for (std::size_t q = 0; q + 1 < vs.size(); ++q) {
        const std::size_t b = vs[q], i = vs[q + 1];
        // k is the number of characters between the two vowels. With none or one the break follows
        // the first vowel, as in "не-он"; with more, one character stays behind, as in "май-ка".
        const std::size_t k = i - b - 1;
        std::size_t c = k <= 1 ? b + 1 : b + 2;
        // An obstruent followed by "л" or "р" moves to the next syllable whole: "до-бро" breaks at
        // 2 instead of 3. The test of k keeps i - 2 to the right of the first vowel.
        if (k >= 2 && (w[i - 1] == U'л' || w[i - 1] == U'р') && obstruent(w[i - 2])) c = i - 2;
        // "дж" and "дз" are kept together by stepping back one character: "су-джук" instead of a
        // break inside the pair.
        if (c > b + 1 && w[c - 1] == U'д' && (w[c] == U'ж' || w[c] == U'з')) c = c - 1;
        // "ь" must not begin a syllable, so the break moves before the consonant it softens, as in
        // "си-ньо".
        if (b + 1 < c && c < i && w[c] == U'ь') c = c - 1;
        if (b < c && c <= i && w[c - 1] != U'ь') out.push_back(c);
    }
    return out;
}

}  // namespace bg

}  // namespace quirewell::proof
