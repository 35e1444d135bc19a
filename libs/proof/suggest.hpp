#pragma once
// The ranked suggestion generator of the affix-dictionary languages (Croatian, Italian,
// Portuguese, Polish, Russian): letter variants, replacement pairs, two-word splits and single
// edits that the dictionary accepts, then a search of the stems for forms within a small weighted
// edit distance. One generator serves the five; what differs is the language's data below. Five
// copies of the same steps, one per language, would be near-duplicates bound to drift apart; each
// language's module keeps its own entry point.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/affix.hpp"

namespace quirewell::proof::suggest {

struct LangData {
    // Used for single edits when the TRY string of the dictionary has no lower-case letter.
    std::u32string_view alphabet = {};
    // Letter variants when the dictionary has no MAP groups (Croatian); with `own_groups` the
    // groups of every variant, fold and stem-scan step, and MAP groups are never used (Russian).
    std::span<const std::u32string_view> builtin_groups = {};
    bool own_groups = false;
    // A split whose left part is a lead word (right part of 3 or more letters) or whose right part
    // is a tail word (left part of 3 or more letters) is a good candidate.
    std::span<const std::string_view> lead = {};
    std::span<const std::string_view> tail = {};
    // Russian: the built-in replacement pairs in place of REP, the preposition split rules, at
    // most 3 changes per variant and е/ё as the cheap variant.
    bool russian = false;
    std::span<const std::pair<std::string_view, std::string_view>> pairs = {};
    std::span<const std::string_view> prepositions = {};
    // Polish: a final k, p or t replaced by g, b or d is a likely mistake.
    bool final_voicing = false;
    // Croatian, Italian, Portuguese: equal scores are ordered by where a candidate first differs
    // from the word, earliest first.
    bool first_difference = false;
};

// The character lower-cased (A–Z only below U+00C0) and replaced by the first member of the first
// group holding it. Shared, with alternatives(), by the Latin-script languages, whose folds differ
// only in their groups.
char32_t fold(char32_t c, std::span<const std::u32string> groups);
// The other members of every group holding the character, group by group, repeats kept.
std::u32string alternatives(char32_t c, std::span<const std::u32string> groups);
// Restricted Damerau–Levenshtein distance in half edits, letters of one fold group costing 1,
// capped at 5 (and stopping as soon as a whole row is above 4).
std::uint32_t weighted_distance(std::u32string_view a, std::u32string_view b, std::span<const std::u32string> groups);

// At most `limit` suggestions for the word, best first, without the word itself.
std::vector<std::string> suggest_in(const LangData& lang, const AffixDict& dict, std::string_view word,
                                    std::size_t limit);

}  // namespace quirewell::proof::suggest

namespace quirewell::proof::hr::suggest {
std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit);
}  // namespace quirewell::proof::hr::suggest
namespace quirewell::proof::it::suggest {
std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit);
}  // namespace quirewell::proof::it::suggest
namespace quirewell::proof::pt::suggest {
std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit);
}  // namespace quirewell::proof::pt::suggest
namespace quirewell::proof::pl::suggest {
std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit);
}  // namespace quirewell::proof::pl::suggest
namespace quirewell::proof::ru::suggest {
std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit);
char32_t fold(char32_t c);
std::u32string alternatives(char32_t c);
}  // namespace quirewell::proof::ru::suggest
