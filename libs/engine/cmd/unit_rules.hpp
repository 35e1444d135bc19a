#pragma once
// Where a range covering a whole paragraph ends, and which target style a copied style's
// reference must point to.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "doc/model/position.hpp"
#include "doc/styles/style_sheet.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd {

// Offset 0 of the next paragraph when it lies in the same block list, else `fallback_end` in
// the position's own paragraph.
doc::Pos paragraph_unit_end(const Session& s, const doc::Pos& pos, uint64_t fallback_end);

// The id a copied style's `basedOn` or `next` reference names in the target: the id the copy
// gave it, else the target style with the same name (ASCII case aside); none otherwise.
std::optional<std::string> map_style_ref(const std::vector<doc::styles::Style>& source,
                                         const std::vector<doc::styles::Style>& target,
                                         const std::unordered_map<std::string, std::string>& copied_ids,
                                         std::string_view reference);

}  // namespace quirewell::engine::cmd
