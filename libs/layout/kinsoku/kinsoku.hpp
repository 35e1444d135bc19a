#pragma once
// East Asian line-start and line-end rules: the characters a line may not start with (closing
// brackets, small punctuation, iteration marks) and may not end with (opening brackets,
// currency signs), applied to a paragraph's list of break opportunities.
#include <cstddef>
#include <string_view>
#include <vector>

namespace quirewell::layout::kinsoku {

// Edits the break list (offsets before which a line may start) in place: with `kinsoku` on
// removes the breaks the two sets forbid, with it off adds a break between any two East Asian
// characters; with `zuva_wrap` off adds a break between any two letters or digits that are
// not East Asian. The list comes back sorted without repeats when it has two or more entries.
void apply(std::string_view text, std::vector<std::size_t>& breaks, bool kinsoku, bool zuva_wrap);

}  // namespace quirewell::layout::kinsoku
