#pragma once
// The proofing modules of Polish, Portuguese, Italian, Croatian, Turkish and Russian: each
// language's dictionary, word acceptance and grammar findings.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "proof/affix.hpp"
#include "proof/proof.hpp"

// Croatian (hr), Italian (it), Polish (pl) and Portuguese (pt) each have a module of their own:
// the language's dictionary (the empty one when none is installed), its reload (the next use
// searches the folders again), whether a word is acceptable, and whether the dictionary or the
// user dictionary knows a word.
#define QW_LANGUAGE_MODULE(code)                                        \
    namespace quirewell::proof::code {                                  \
    std::shared_ptr<const AffixDict> dictionary();                      \
    void reload_dictionary();                                           \
    bool is_correct_with(const AffixDict& dict, std::string_view word); \
    bool known(const AffixDict& dict, std::string_view word);           \
    }
QW_LANGUAGE_MODULE(hr)
QW_LANGUAGE_MODULE(it)
QW_LANGUAGE_MODULE(pl)
QW_LANGUAGE_MODULE(pt)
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
std::shared_ptr<const AffixDict> dictionary();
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
