#pragma once
// Mapping steps of the formatting commands' results: font faces, case-change texts and the
// re-attachment of collapsed outline headings.
#include <cstdint>
#include <optional>
#include <set>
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

namespace outline {
// The block of `range` to re-attach a collapsed heading to: a heading (level 1 to 9) not yet
// claimed whose text hash matches, nearest to the remembered index, the lower index on a tie.
std::optional<std::size_t> best_heading(const std::vector<uint8_t>& levels, const std::set<std::size_t>& claimed,
                                        const std::vector<std::optional<uint64_t>>& hashes,
                                        std::size_t remembered_index, uint64_t remembered_hash, std::size_t first,
                                        std::size_t end);
}  // namespace outline

}  // namespace quirewell::engine::cmd
