// Russian word acceptance: the dictionary with and without ё, and the word-formation rules that
// derive compounds, prefixed formations and hyphenated words from known parts.
#include <algorithm>

#include "base/utf8.hpp"
#include "proof/chars.hpp"
#include "proof/dictionaries.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::ru {

namespace {

constexpr std::string_view kParticles[] = {"с", "то", "ка", "де", "либо", "таки", "нибудь"};
// The empty ending accepts a stem that is itself a word, as "север" in "северо"; the others
// rebuild an adjective or a soft-sign noun, as "железн" plus "ый".
constexpr std::string_view kLinkEndings[] = {"", "ый", "ий", "ой", "ь"};
constexpr std::string_view kNegationEndings[] = {"ый",  "ий",   "ой",   "ая",    "яя",    "ое",    "ее",     "ые",
                                                 "ие",  "ого",  "его",  "ому",   "ему",   "ым",    "ую",     "юю",
                                                 "ых",  "их",   "ыми",  "ими",   "ние",   "ния",   "нию",    "нием",
                                                 "нии", "ость", "ости", "остью", "остей", "остям", "остями", "остях"};
constexpr std::string_view kCompoundPrefixes[] = {
    "ультра", "супер", "гипер", "мега",  "микро", "макро", "мульти", "мини",     "макси", "анти",
    "псевдо", "квази", "контр", "сверх", "полу",  "само",  "авто",   "видео",    "аудио", "фото",
    "радио",  "теле",  "эко",   "био",   "нано",  "агро",  "медиа",  "интернет", "веб",   "бизнес",
    "онлайн", "спец",  "гос",   "мед",   "юр",    "орг",   "проф",   "соц"};
constexpr std::string_view kVerbPrefixes[] = {"с",   "со",   "за",   "по",   "про", "на", "вы", "от", "ото", "пере",
                                              "под", "подо", "при",  "раз",  "рас", "из", "ис", "у",  "о",   "об",
                                              "обо", "до",   "недо", "пред", "в",   "во", "вз", "вс"};
constexpr std::string_view kVerbEndings[] = {"ть",  "ться", "ти",  "чь",  "ю",   "ешь", "ет", "ем",  "ете",
                                             "ют",  "ишь",  "ит",  "им",  "ите", "ят",  "ал", "ала", "ало",
                                             "али", "ил",   "ила", "ило", "или", "ся",  "сь"};

// Counts characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so size() would double
// the lengths that the limits below compare.
std::size_t length(std::string_view w) { return base::utf8::count_chars(w); }

bool ends_with_any(std::string_view w, std::span<const std::string_view> list) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view e) { return w.ends_with(e); });
}

bool dictionary_or_user(const AffixDict& d, std::string_view w) {
    return d.check(w) || in_user_dictionary(chars::lower(w));
}

bool cyrillic(char32_t c) { return c >= 0x400 && c <= 0x52F; }

}  // namespace

// Tries the spelling as written, then with each ё turned into е, then with one or two ё put back,
// and stops at the first hit. The supplement is asked about the written form alone.
bool known(const AffixDict& d, std::string_view word) {
    if (dictionary_or_user(d, word) || extra::contains(word)) return true;
    std::u32string cs = chars::decode(word);
    std::u32string plain = cs;
    for (char32_t& c : plain) c = c == U'ё' ? U'е' : c == U'Ё' ? U'Е' : c;
    if (plain != cs && dictionary_or_user(d, chars::encode(plain))) return true;
    std::vector<std::size_t> es;
    for (std::size_t k = 0; k < plain.size(); ++k)
        if (plain[k] == U'е' || plain[k] == U'Е') es.push_back(k);
    // Caps the search: four е give at most 4 single and 6 double replacements, so 10 lookups.
    // Words with five or more е get no ё put back.
    if (es.empty() || es.size() > 4) return false;
    auto turn = [](char32_t c) { return c == U'е' ? U'ё' : U'Ё'; };
    for (std::size_t a = 0; a < es.size(); ++a) {
        std::u32string one = plain;
        one[es[a]] = turn(one[es[a]]);
        if (d.check(chars::encode(one))) return true;
        for (std::size_t b = a + 1; b < es.size(); ++b) {
            std::u32string two = one;
            two[es[b]] = turn(two[es[b]]);
            if (d.check(chars::encode(two))) return true;
        }
    }
    return false;
}

// Checks the first half of a compound by dropping its linking о or е and looking for a word behind
// it: "железно" leaves "железн", and "железный" is looked up. At least two letters must remain
// once the vowel is gone.
bool linking_stem(const AffixDict& d, std::string_view part) {
    std::u32string cs = chars::decode(part);
    if (cs.empty()) return false;
    const char32_t last = chars::lower_first(cs.back());
    if (last != U'о' && last != U'е') return false;
    cs.pop_back();
    if (cs.size() < 2) return false;
    const std::string stem = chars::encode(cs);
    return std::any_of(std::begin(kLinkEndings), std::end(kLinkEndings),
                       [&](std::string_view e) { return known(d, stem + std::string(e)); });
}

// Tries four ways to take an unhyphenated word apart: "не", a compound prefix, a verb prefix, then
// a linking vowel. Everything is lower-cased first, so the supplement's names, which need a
// capital, cannot serve as parts.
bool solid_compound(const AffixDict& d, std::string_view word) {
    const std::string w = chars::lower(word);
    const std::u32string cs = chars::decode(w);
    const std::size_t n = cs.size();
    if (n < 7 || n > 40) return false;
    if (w.starts_with("не")) {
        const std::string_view rest = std::string_view(w).substr(std::string_view("не").size());
        if (length(rest) >= 4 && ends_with_any(w, kNegationEndings) && known(d, rest)) return true;
    }
    for (std::string_view p : kCompoundPrefixes) {
        if (!w.starts_with(p)) continue;
        const std::string_view rest = std::string_view(w).substr(p.size());
        if (length(rest) >= 4 && known(d, rest)) return true;
    }
    // A prefix that fails does not end the loop, since prefixes overlap: "по", "под" and "подо"
    // can each be tried on one word. "перезагрузить" leaves "загрузить", nine letters with a verb
    // ending.
    for (std::string_view p : kVerbPrefixes) {
        if (!w.starts_with(p)) continue;
        const std::string_view rest = std::string_view(w).substr(p.size());
        if (length(rest) >= 5 && ends_with_any(w, kVerbEndings) && known(d, rest)) return true;
    }
    // Both halves need four letters, so a word of seven passes the length test above but has no
    // split here. "железобетон" has 11 letters, so i runs from 4 to 7: "желе" and "зобетон" are
    // tried at 4, "железо" and "бетон" at 6.
    for (std::size_t i = 4; i + 4 <= n; ++i) {
        if (cs[i - 1] != U'о' && cs[i - 1] != U'е') continue;
        const std::string first = chars::encode(std::u32string_view(cs).substr(0, i));
        const std::string second = chars::encode(std::u32string_view(cs).substr(i));
        if (known(d, second) && (known(d, first) || linking_stem(d, first))) return true;
    }
    return false;
}

bool hyphenated(const AffixDict& d, std::string_view word) {
    std::vector<std::string_view> parts;
    for (std::string_view rest = word;;) {
        const std::size_t dash = rest.find('-');
        parts.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos) break;
        rest.remove_prefix(dash + 1);
    }
    if (parts.size() > 4 || std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); }))
        return false;
    std::vector<std::string> low;
    for (std::string_view p : parts) low.push_back(chars::lower(p));
    auto particle = [&](std::size_t k) {
        return std::find(std::begin(kParticles), std::end(kParticles), low[k]) != std::end(kParticles);
    };
    // Strips a tail made up wholly of particles and judges what is left. "кое-кто-то" loses "то";
    // if "кое-кто" is not known as it stands, the recursive call sees two parts and looks up
    // "кто". The base has fewer parts each time, so the recursion ends.
    for (std::size_t k = 1; k < parts.size(); ++k) {
        if (!particle(k)) continue;
        bool all = true;
        for (std::size_t j = k + 1; j < parts.size(); ++j) all = all && particle(j);
        if (!all) break;
        std::string base(parts[0]);
        for (std::size_t j = 1; j < k; ++j) base += "-" + std::string(parts[j]);
        if (known(d, base)) return true;
        return base.find('-') != std::string::npos && hyphenated(d, base);
    }
    // "по-русски" is accepted through "русский": the adverb lacks the final й of its adjective. A
    // failure returns at once, so that "по" being a word does not let the pair through part by
    // part.
    if (parts.size() == 2 && low[0] == "по") {
        if (known(d, parts[1])) return true;
        if (low[1].ends_with("ски") || low[1].ends_with("цки") || low[1].ends_with("ьи"))
            return known(d, std::string(parts[1]) + "й");
        return false;
    }
    if (parts.size() == 2 && (low[0] == "кое" || low[0] == "кой")) return known(d, parts[1]);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string_view p = parts[k];
        bool lower = false;
        for (char32_t c : chars::decode(p)) lower = lower || chars::is_lower(c);
        // A part passes as a known word, as a short piece without lower-case letters, such as
        // "ТВ", or as a linking stem. The last part cannot be a linking stem, because nothing
        // follows for it to link to.
        const bool ok = known(d, p) || (!lower && length(p) <= 6) || (k + 1 < parts.size() && linking_stem(d, p));
        if (!ok) return false;
    }
    return true;
}

bool is_correct_with(const AffixDict& d, std::string_view word) {
    // With an empty dictionary nearly every word would be marked, so all are accepted.
    if (d.empty()) return true;
    std::u32string cs = chars::decode(word);
    std::size_t a = 0, b = cs.size();
    while (a < b && !chars::is_alnum(cs[a]) && cs[a] != U'-') ++a;
    while (b > a && !chars::is_alnum(cs[b - 1]) && cs[b - 1] != U'-') --b;
    while (a < b && cs[a] == U'-') ++a;
    while (b > a && cs[b - 1] == U'-') --b;
    cs = cs.substr(a, b - a);
    if (cs.size() < 2) return true;
    bool numeric = false, alpha = false, lower = false, inner_capital = false, foreign = false;
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const char32_t c = cs[k];
        numeric = numeric || (chars::is_alnum(c) && !chars::is_alphabetic(c));
        alpha = alpha || chars::is_alphabetic(c);
        lower = lower || chars::is_lower(c);
        if (k > 0 && chars::is_lower(cs[k - 1]) && chars::is_upper(c)) inner_capital = true;
        if (chars::is_alphabetic(c) && !cyrillic(c)) foreign = true;
    }
    if (numeric || !alpha) return true;
    if (!lower && cs.size() < 7) return true;
    if (inner_capital) return true;
    // Lets through abbreviations with a Russian ending, such as "ЖКХшный", which have no capital
    // after a small letter and so miss the test above. cs[1] exists because words of fewer than
    // two characters have returned already.
    if (cs.size() < 11 && chars::is_upper(cs[0]) && chars::is_upper(cs[1]) && lower) return true;
    if (foreign) return true;
    const std::string w = chars::encode(cs);
    if (known(d, w)) return true;
    return w.find('-') != std::string::npos ? hyphenated(d, w) : solid_compound(d, w);
}

}  // namespace quirewell::proof::ru
