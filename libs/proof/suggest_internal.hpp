#pragma once
// The one suggestion generator the five affix-dictionary languages share: what differs between
// them is the language's data below. Five copies of the same steps, one per language, would be
// near-duplicates bound to drift apart; each language's module keeps its own entry point.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/affix.hpp"
#include "proof/suggest.hpp"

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

// At most `limit` suggestions for the word, best first, without the word itself.
std::vector<std::string> suggest_in(const LangData& lang, const AffixDict& dict, std::string_view word,
                                    std::size_t limit);

}  // namespace quirewell::proof::suggest
