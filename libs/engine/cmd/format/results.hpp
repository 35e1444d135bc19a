#pragma once
// Mapping steps of the formatting commands' results: font faces, style entries and sort entries.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "doc/text/collate.hpp"
#include "engine/cmd/para/para.hpp"

namespace quirewell::engine::cmd {

namespace font {
// [{"family", "style"}, …] in the font's order.
nlohmann::json face_entries(const std::vector<std::pair<std::string, std::string>>& faces);
}  // namespace font

namespace styles {
// [{"basedOn", "id", "kind", "name", "quick"}, …] in style-sheet order.
nlohmann::json style_entries(const doc::styles::StyleSheet& sheet);
}  // namespace styles

namespace para {
// The sort entry of a block: the natural key of its plain text (a table's text is empty), with
// the block itself, shared so that sorted blocks go back without being copied.
struct SortEntry {
    NaturalKey key;
    doc::SharedBlock block;
};
SortEntry sort_entry(const doc::SharedBlock& block, const std::optional<std::string>& lang);
}  // namespace para

}  // namespace quirewell::engine::cmd
