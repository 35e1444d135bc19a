#pragma once
// Small rules of the reference commands: citation style names and aliases, bibliography
// authors, page number lists, the lines of generated lists and index entry levels.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"

namespace quirewell::engine::cmd {

namespace citations {
// ASCII letters and digits of the name, letters lower-cased; everything else dropped.
std::string normalize_style_name(std::string_view name);
// The index of the style whose alias is the longest prefix of the normalised name (the last
// such alias in table order on a tie); none when no alias is a prefix.
std::optional<std::size_t> match_alias(const std::vector<std::vector<std::string_view>>& aliases_by_style,
                                       std::string_view normalized);
// The authors of an author field: split at ";", trimmed, empty pieces dropped.
std::vector<std::string> author_pieces(std::string_view field);
// Page numbers in decimal joined with ", ".
std::string page_list(const std::vector<uint32_t>& pages);
// One line of a generated list: its text and whether it hangs (its first line out to the left).
struct ListLine {
    std::string text;
    bool hanging = false;
    friend bool operator==(const ListLine&, const ListLine&) = default;
};
// The sources cited at positions as (source tag, number), every number 0, in order.
std::vector<std::pair<std::string, uint32_t>> unnumbered(std::vector<std::pair<std::string, doc::Pos>> cited);
}  // namespace citations

namespace index {
// The heading levels of an index entry text: split at ":", trimmed, empty pieces dropped, at most 9.
std::vector<std::string> entry_levels(std::string_view text);
}  // namespace index

}  // namespace quirewell::engine::cmd
