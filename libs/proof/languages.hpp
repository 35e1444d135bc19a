#pragma once
// The proofing of the languages other than English as the check interface reaches it: word
// acceptance, suggestions and grammar findings of Polish, Portuguese, Italian, Croatian, Turkish
// and Russian over their installed Hunspell dictionaries.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "proof/affix.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof::langs {

// Whether the word is acceptable; every word is when the language has no dictionary, and in a
// language without a word check.
bool is_correct(ProofLang lang, std::string_view word);
// Whether the language is one of the six above.
bool covers(ProofLang lang);
std::vector<std::string> suggest(ProofLang lang, std::string_view word, std::size_t limit);
std::vector<Issue> grammar(ProofLang lang, std::string_view text);
// Whether the language's dictionary holds words (loading it on first use).
bool has_words(ProofLang lang);
// Drops the language's loaded dictionary so that its next use searches the folders again.
void reload(ProofLang lang);

// A language's dictionary, loaded once from the installed files that the tag spellings find;
// empty (every word accepted) when none is installed or it cannot be read.
std::shared_ptr<const AffixDict> dictionary(ProofLang lang);
// The word check of the Latin-script languages over their dictionary.
bool latin_is_correct(ProofLang lang, const AffixDict& dict, std::string_view word);
bool known(ProofLang lang, const AffixDict& dict, std::string_view word);
// The word without the characters at its ends that are neither letters, digits nor apostrophes,
// and then without the apostrophes at its ends.
std::string_view trim_word(std::string_view word);

}  // namespace quirewell::proof::langs

// Croatian (hr), Italian (it), Polish (pl) and Portuguese (pt) each have a module of their own
// over the word check above: the language's dictionary (the empty one when none is installed),
// its reload (the next use searches the folders again), whether a word is acceptable, and
// whether the dictionary or the user dictionary knows a word. The four forward into the one
// check above: four copies of the same steps, differing only in the language, would be
// near-duplicates bound to drift apart.
#define QW_LANGUAGE_MODULE(code, lang)                                                                  \
    namespace quirewell::proof::code {                                                                  \
    inline std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::lang); } \
    inline void reload_dictionary() { langs::reload(ProofLang::lang); }                                 \
    inline bool is_correct_with(const AffixDict& dict, std::string_view word) {                         \
        return langs::latin_is_correct(ProofLang::lang, dict, word);                                    \
    }                                                                                                   \
    inline bool known(const AffixDict& dict, std::string_view word) {                                   \
        return langs::known(ProofLang::lang, dict, word);                                               \
    }                                                                                                   \
    }
QW_LANGUAGE_MODULE(hr, Croatian)
QW_LANGUAGE_MODULE(it, Italian)
QW_LANGUAGE_MODULE(pl, Polish)
QW_LANGUAGE_MODULE(pt, Portuguese)
#undef QW_LANGUAGE_MODULE

namespace quirewell::proof::it {
// Spellings the grammar check reports ("pò", "qual'è"), which the word check leaves alone; the
// word comes lower-cased.
bool left_to_grammar(std::string_view word);
}  // namespace quirewell::proof::it

namespace quirewell::proof::hr::grammar {
std::vector<Issue> check(std::string_view text);
}
namespace quirewell::proof::pt::grammar {
std::vector<Issue> check(std::string_view text);
}
namespace quirewell::proof::it::grammar {
std::vector<Issue> check(std::string_view text);
// "qual'è" written for "qual è": the suggestion, or none.
std::optional<std::string> qual_elided(std::string_view word);
bool starts_with_vowel(std::string_view word);
}  // namespace quirewell::proof::it::grammar
namespace quirewell::proof::pl::grammar {
std::vector<Issue> check(std::string_view text);
bool is_consonant(char32_t c);
}  // namespace quirewell::proof::pl::grammar
namespace quirewell::proof::tr::grammar {
std::vector<Issue> check(std::string_view text);
}
namespace quirewell::proof::ru {
// The Russian dictionary, loaded once on first use (the empty one when none is installed) and
// kept for the rest of the run: a change of the dictionaries folder does not reload it.
inline std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::Russian); }
// Russian word acceptance: ё variants and word formation over the dictionary.
bool is_correct_with(const AffixDict& dict, std::string_view word);
bool known(const AffixDict& dict, std::string_view word);
bool linking_stem(const AffixDict& dict, std::string_view part);
bool solid_compound(const AffixDict& dict, std::string_view word);
bool hyphenated(const AffixDict& dict, std::string_view word);
}  // namespace quirewell::proof::ru
namespace quirewell::proof::ru::extra {
// The built supplement: the lower-cased forms of the common entries and of the names.
struct Extra {
    std::unordered_set<std::string> common_forms;
    std::unordered_set<std::string> name_forms;
};
// The one supplement of the process, built at the first call and never changed afterwards.
const Extra& extra();
// The forms of a supplement entry by its declension class, in order.
std::vector<std::string> forms(std::string_view base, std::string_view cls);
// Whether the word is a form of the supplement (a name's forms only with a capital).
bool contains(std::string_view word);
}  // namespace quirewell::proof::ru::extra
namespace quirewell::proof::ru::grammar {
std::vector<Issue> check(std::string_view text);
}
