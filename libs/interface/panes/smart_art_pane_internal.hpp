#pragma once
// What the SmartArt text pane shares with the side panes and the SmartArt Design tab: the
// arguments of the buttons that act on the selected item, and whether there is one diagram to show.
#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/forward.hpp"
#include "interface/panes/smart_art_pane.hpp"

namespace quirewell::interface::dialogs_smart_art {

// The arguments of a button acting on the selected item: {member: index} when the selection is
// below `count`, else {}.
nlohmann::json target_args(std::optional<std::size_t> selected, std::size_t count, const char* member);
// Whether the pane has a diagram to show: the first selected object is a SmartArt diagram and
// no other selected object is one.
bool has_one_diagram(const engine::Session& s);

}  // namespace quirewell::interface::dialogs_smart_art
