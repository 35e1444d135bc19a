#pragma once
// Mapping steps of the formatting commands' results: font faces, and style entries.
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

}  // namespace quirewell::engine::cmd
