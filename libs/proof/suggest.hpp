#pragma once
// Ranked spelling suggestions of the affix-dictionary languages (Croatian, Italian, Portuguese,
// Polish, Russian): letter variants, replacement pairs, two-word splits and single edits that the
// dictionary accepts, then a search of the stems for forms within a small weighted edit distance;
// and the letter folding and alternatives over a language's letter groups.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/affix.hpp"

namespace quirewell::proof::suggest {

// The character lower-cased (A–Z only below U+00C0) and replaced by the first member of the first
// group holding it. Shared, with alternatives(), by the Latin-script languages, whose folds differ
// only in their groups.
char32_t fold(char32_t c, std::span<const std::u32string> groups);
// The other members of every group holding the character, group by group, repeats kept.
std::u32string alternatives(char32_t c, std::span<const std::u32string> groups);
// Restricted Damerau–Levenshtein distance in half edits, letters of one fold group costing 1,
// capped at 5 (and stopping as soon as a whole row is above 4).
std::uint32_t weighted_distance(std::u32string_view a, std::u32string_view b, std::span<const std::u32string> groups);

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
