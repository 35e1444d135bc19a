// The dictionaries of Polish, Portuguese, Italian, Croatian, Turkish and Russian, each loaded once
// on first use and kept until the language is told to reload, and the word check over them.
#include "proof/languages.hpp"
#include "proof/languages_internal.hpp"

#include <array>
#include <mutex>
#include <shared_mutex>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "proof/chars.hpp"
#include "proof/dictionaries.hpp"
#include "proof/english.hpp"
#include "proof/hunspell.hpp"
#include "proof/suggest.hpp"
#include "proof/tr/turkish.hpp"

namespace quirewell::proof::langs {

// Holds one cached dictionary per language and routes spelling, suggestion and grammar requests to
// the language modules. A word goes from is_correct to its module, which fetches the dictionary;
// the four modules made by the macro then come back to latin_is_correct, which trims the word,
// lets through what should not be judged, and asks known. The slots are the shared state, each
// behind its own lock. Dictionaries are handed out as shared pointers, so one in use outlives a
// reload. An absent dictionary is an empty one, never a null pointer, and makes the Latin check
// accept every word.
std::string_view english_name(ProofLang lang);

namespace {

// The lock guards the pointer, not the dictionary, which is const once published. A null pointer
// means not loaded yet; an empty dictionary means loading was tried.
struct Slot {
    std::shared_mutex lock;
    std::shared_ptr<const AffixDict> dict;
};

// One slot per language byte.
constexpr std::size_t kSlots = static_cast<std::size_t>(ProofLang::None) + 1;
std::array<Slot, kSlots>& slots() {
    static std::array<Slot, kSlots> s;
    return s;
}

}  // namespace

std::string_view english_name(ProofLang lang) {
    switch (lang) {
    case ProofLang::Polish:
        return "Polish";
    case ProofLang::Portuguese:
        return "Portuguese";
    case ProofLang::Italian:
        return "Italian";
    case ProofLang::Croatian:
        return "Croatian";
    case ProofLang::Turkish:
        return "Turkish";
    case ProofLang::Russian:
        return "Russian";
    default:
        return "";
    }
}

namespace {

// Gives an empty dictionary both when none is installed and when loading fails. The caller caches
// that result too, so the files are not searched again for each word, and a dictionary installed
// later is noticed after a reload.
std::shared_ptr<const AffixDict> load_for(ProofLang lang, std::span<const std::string_view> tags) {
    const std::string target = "quirewell_proof::" + std::string(lang_code(lang));
    auto pair = hunspell::find(tags);
    if (!pair) {
        QW_LOG_INFO(target, "{} spelling: no Hunspell {} dictionary installed", english_name(lang),
                    tags.empty() ? "" : tags[0]);
        return std::make_shared<const AffixDict>();
    }
    auto d = hunspell::load(pair->aff, pair->dic);
    if (!d) {
        QW_LOG_WARN(target, "{} spelling: {}", english_name(lang), d.error());
        return std::make_shared<const AffixDict>();
    }
    return std::make_shared<const AffixDict>(std::move(*d));
}

// Beyond ASCII, letters below U+0250 and in U+1E00 to U+1EFF count as Latin: 'ż' (U+017C) does,
// the Cyrillic 'ж' (U+0436) does not.
bool latin_letter(char32_t c) {
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return chars::is_alphabetic(c) && (c < 0x250 || (c >= 0x1E00 && c <= 0x1EFF));
}

constexpr std::string_view kItalianElided[] = {
    "l",    "un",   "una",   "uno",   "all",    "dall",    "dell",    "nell",  "sull", "coll",  "pell",  "c",
    "m",    "t",    "s",     "v",     "d",      "j",       "n",       "ch",    "gl",   "quest", "quell", "bell",
    "buon", "sant", "grand", "poc",   "nessun", "ciascun", "qualcun", "alcun", "dov",  "cos",   "com",   "quand",
    "anch", "senz", "tutt",  "nient", "mezz",   "sott",    "tant",    "quant", "dev"};
constexpr std::string_view kPolishEndings[] = {"a", "e",   "i",   "m",   "u",   "y",   "em", "om",  "ą",
                                               "ę", "ach", "ami", "ego", "emu", "owi", "ów", "owie"};

// Each piece must be known by itself, but pieces under two characters are skipped: in "e-mail"
// just "mail" is looked up. A trailing hyphen leaves an empty last piece, which passes the same
// way.
bool hyphenated_known(ProofLang lang, const AffixDict& dict, std::string_view w) {
    std::string_view rest = w;
    while (true) {
        const std::size_t dash = rest.find('-');
        const std::string_view piece = rest.substr(0, dash);
        if (chars::decode(piece).size() >= 2 && !known(lang, dict, piece)) return false;
        if (dash == std::string_view::npos) return true;
        rest.remove_prefix(dash + 1);
    }
}

}  // namespace

std::string_view trim_word(std::string_view w) {
    std::u32string cs = chars::decode(w);
    std::size_t a = 0, b = cs.size();
    auto keep = [](char32_t c) { return chars::is_alnum(c) || chars::is_apostrophe(c); };
    while (a < b && !keep(cs[a])) ++a;
    while (b > a && !keep(cs[b - 1])) --b;
    while (a < b && chars::is_apostrophe(cs[a])) ++a;
    while (b > a && chars::is_apostrophe(cs[b - 1])) --b;
    // The ends were found in characters, but the result is a view into w, so the characters are
    // encoded again to count bytes. For “l'amico” in curly quotes, the opening quote gives a start
    // of 3 and the word a length of 7.
    std::size_t start = 0;
    for (std::size_t k = 0; k < a; ++k) start += chars::encode(std::u32string_view(&cs[k], 1)).size();
    std::size_t len = 0;
    for (std::size_t k = a; k < b; ++k) len += chars::encode(std::u32string_view(&cs[k], 1)).size();
    return w.substr(start, len);
}

// The result can be dereferenced without a null test: None and values outside the slots get an
// empty dictionary.
std::shared_ptr<const AffixDict> dictionary(ProofLang lang) {
    const std::size_t index = static_cast<std::size_t>(lang);
    if (index >= slots().size() || lang == ProofLang::None) return std::make_shared<const AffixDict>();
    Slot& slot = slots()[index];
    {
        std::shared_lock lock(slot.lock);
        if (slot.dict) return slot.dict;
    }
    // Loading runs without the slot's lock, so other threads are not held up by it. Two threads
    // may both load; the first to store wins, and the second drops its copy and returns the stored
    // one.
    std::shared_ptr<const AffixDict> loaded = load_for(lang, dictionary_tags(lang));
    std::unique_lock lock(slot.lock);
    if (!slot.dict) slot.dict = std::move(loaded);
    return slot.dict;
}

// Drops the slot's reference and loads nothing; the next call of dictionary does that. Callers
// that still hold the old dictionary keep it until they let go.
void reload(ProofLang lang) {
    // The Russian dictionary is kept for the life of the process.
    if (lang == ProofLang::Russian) return;
    if (lang == ProofLang::Turkish) {
        tr::reload_dictionary();
        return;
    }
    const auto index = static_cast<std::size_t>(lang);
    if (index < slots().size()) {
        std::unique_lock lock(slots()[index].lock);
        slots()[index].dict.reset();
    }
}

bool covers(ProofLang lang) {
    switch (lang) {
    case ProofLang::Polish:
    case ProofLang::Portuguese:
    case ProofLang::Italian:
    case ProofLang::Croatian:
    case ProofLang::Turkish:
    case ProofLang::Russian:
        return true;
    default:
        return false;
    }
}

// May load the dictionary on its first call, so it can be slow and can log. False means that no
// words are available, whether the files are absent or unreadable.
bool has_words(ProofLang lang) {
    switch (lang) {
    case ProofLang::Turkish:
        return !tr::dictionary()->empty();
    case ProofLang::Croatian:
        return !hr::dictionary()->empty();
    case ProofLang::Italian:
        return !it::dictionary()->empty();
    case ProofLang::Polish:
        return !pl::dictionary()->empty();
    case ProofLang::Portuguese:
        return !pt::dictionary()->empty();
    case ProofLang::Russian:
        return !ru::dictionary()->empty();
    default:
        return !dictionary(lang)->empty();
    }
}

}  // namespace quirewell::proof::langs

namespace quirewell::proof::it {

// Expects a lower-cased word, so "Pò" must arrive as "pò". Sharing qual_elided with the grammar
// check keeps the two in agreement on which spellings these are.
bool left_to_grammar(std::string_view word) { return word == "pò" || grammar::qual_elided(word).has_value(); }

}  // namespace quirewell::proof::it

namespace quirewell::proof {

std::string_view lang_name(ProofLang lang) { return langs::english_name(lang); }

// covers comes first, so asking about None loads no dictionary.
bool can_check(ProofLang lang) { return lang == ProofLang::English || (langs::covers(lang) && langs::has_words(lang)); }

}  // namespace quirewell::proof

namespace quirewell::proof::langs {

// Polish also accepts a foreign name with a case ending, as in "Kennedy'ego": the head needs two
// characters and a capital, and the ending must be listed. The head itself is not looked up.
bool known(ProofLang lang, const AffixDict& dict, std::string_view word) {
    if (dict.check(word) || in_user_dictionary(chars::lower(word))) return true;
    if (lang != ProofLang::Polish) return false;
    const std::size_t ap = word.find('\'');
    if (ap == std::string_view::npos || ap == 0) return false;
    const std::u32string head = chars::decode(word.substr(0, ap));
    if (head.size() < 2 || !chars::is_upper(head[0])) return false;
    const std::string_view ending = word.substr(ap + 1);
    for (std::string_view e : kPolishEndings)
        if (ending == e) return true;
    return false;
}

// True means "do not report", not "found": a missing dictionary, a single character, and a word
// with a digit or without letters all give true before any lookup.
bool latin_is_correct(ProofLang lang, const AffixDict& dict, std::string_view word) {
    if (dict.empty()) return true;
    std::string w(trim_word(word));
    const std::u32string cs = chars::decode(w);
    if (cs.size() < 2) return true;
    bool digit = false, alpha = false, lower = false, latin = false;
    for (char32_t c : cs) {
        digit = digit || (c >= '0' && c <= '9');
        alpha = alpha || chars::is_alphabetic(c);
        lower = lower || chars::is_lower(c);
        latin = latin || latin_letter(c);
    }
    if (digit || !alpha) return true;
    // Capitals of up to six characters, such as "RAI", pass as abbreviations; from seven on the
    // word is looked up.
    if (!lower && cs.size() < 7) return true;
    // Words in another script are not judged by this language's dictionary.
    if (!latin) return true;
    // known looks for U+0027 alone before a Polish ending, so the curly form must be replaced
    // first. Each round removes one, which ends the loop.
    if (lang == ProofLang::Polish)
        for (std::size_t p; (p = w.find("\u2019")) != std::string::npos;) w.replace(p, 3, "'");
    if (lang == ProofLang::Italian) {
        const std::string lw = chars::lower(w);
        // trim_word has already taken the final apostrophe off "po'", "mo'" and "be'", so their
        // bare forms must pass here. This leaves a wrong "po" to the grammar check, which can
        // still see the text after the word.
        if (lw == "po" || lw == "mo" || lw == "be" || it::left_to_grammar(lw)) return true;
        if (w.find('-') != std::string::npos) return hyphenated_known(lang, dict, w);
        std::size_t ap = w.find('\'');
        std::size_t ap2 = w.find("\u2019");
        std::size_t len = 1;
        if (ap2 < ap) {
            ap = ap2;
            len = 3;
        }
        if (ap != std::string::npos) {
            // "dell’arte" has the head "dell" and, past the three bytes of the apostrophe, the
            // rest "arte", which is looked up alone. With an unlisted head the whole word is
            // looked up.
            const std::string head = chars::lower(std::string_view(w).substr(0, ap));
            for (std::string_view e : kItalianElided)
                if (head == e) {
                    const std::string_view rest = std::string_view(w).substr(ap + len);
                    return known(lang, dict, rest.empty() ? std::string_view(w) : rest);
                }
        }
        return known(lang, dict, w);
    }
    if (w.find('-') != std::string::npos) return hyphenated_known(lang, dict, w);
    return known(lang, dict, w);
}

// The temporary shared pointer lives until the call returns, so a reload on another thread cannot
// free the dictionary during the check. English falls to the default and is not judged here.
bool is_correct(ProofLang lang, std::string_view word) {
    switch (lang) {
    case ProofLang::Turkish:
        return tr::is_correct_with(*tr::dictionary(), word);
    case ProofLang::Russian:
        return ru::is_correct_with(*ru::dictionary(), word);
    case ProofLang::Croatian:
        return hr::is_correct_with(*hr::dictionary(), word);
    case ProofLang::Italian:
        return it::is_correct_with(*it::dictionary(), word);
    case ProofLang::Polish:
        return pl::is_correct_with(*pl::dictionary(), word);
    case ProofLang::Portuguese:
        return pt::is_correct_with(*pt::dictionary(), word);
    default:
        return true;
    }
}

// Languages without a module here, English among them, get an empty list.
std::vector<std::string> suggest(ProofLang lang, std::string_view word, std::size_t limit) {
    if (lang == ProofLang::Turkish) return tr::suggest::suggest_with(*tr::dictionary(), word, limit);
    switch (lang) {
    case ProofLang::Croatian:
        return hr::suggest::suggest_in(*hr::dictionary(), word, limit);
    case ProofLang::Italian:
        return it::suggest::suggest_in(*it::dictionary(), word, limit);
    case ProofLang::Portuguese:
        return pt::suggest::suggest_in(*pt::dictionary(), word, limit);
    case ProofLang::Polish:
        return pl::suggest::suggest_in(*pl::dictionary(), word, limit);
    case ProofLang::Russian:
        return ru::suggest::suggest_in(*ru::dictionary(), word, limit);
    default:
        return {};
    }
}

std::vector<Issue> grammar(ProofLang lang, std::string_view text) {
    switch (lang) {
    case ProofLang::Croatian:
        return hr::grammar::check(text);
    case ProofLang::Portuguese:
        return pt::grammar::check(text);
    case ProofLang::Russian:
        return ru::grammar::check(text);
    case ProofLang::Italian:
        return it::grammar::check(text);
    case ProofLang::Polish:
        return pl::grammar::check(text);
    case ProofLang::Turkish:
        return tr::grammar::check(text);
    default:
        return {};
    }
}

}  // namespace quirewell::proof::langs

// The four Latin-script modules forward into the one check above: four copies of the same steps,
// differing only in the language, would be near-duplicates bound to drift apart.
#define QW_LANGUAGE_MODULE(code, lang)                                                                             \
    namespace quirewell::proof::code {                                                                             \
    std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::lang); }                   \
    void reload_dictionary() { langs::reload(ProofLang::lang); }                                                   \
    bool is_correct_with(const AffixDict& dict, std::string_view word) {                                           \
        return langs::latin_is_correct(ProofLang::lang, dict, word);                                               \
    }                                                                                                              \
    bool known(const AffixDict& dict, std::string_view word) { return langs::known(ProofLang::lang, dict, word); } \
    }
// Each use opens its own namespace, so it must stand at file scope. The second argument is the
// bare enumerator: (hr, Croatian) makes hr::dictionary() ask for ProofLang::Croatian.
QW_LANGUAGE_MODULE(hr, Croatian)
QW_LANGUAGE_MODULE(it, Italian)
QW_LANGUAGE_MODULE(pl, Polish)
QW_LANGUAGE_MODULE(pt, Portuguese)
#undef QW_LANGUAGE_MODULE

namespace quirewell::proof::ru {
// Shares the slot mechanism with the others, but reload skips Russian, so even an empty result
// stays until the process ends.
std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::Russian); }
}  // namespace quirewell::proof::ru
