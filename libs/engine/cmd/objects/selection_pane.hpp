#pragma once
// The entries of the Selection Pane: one JSON object for each object of a list.
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"

namespace quirewell::engine::cmd::objects {

// For each (position, object), numbered n = index + 1 over the whole list: {"index", "kind"
// ("picture", "graphic", "shape", "group", else "object"), "name" (a picture's alt
// text, else "Picture n"; "Chart n", "Diagram n", "Ink n"; the shape's kind, as "Rectangle n";
// "Group n"; "Object n"), "pos", "size" ([w, h], [0, 0] for other objects), "hidden"}.
nlohmann::json pane_entries(std::vector<std::pair<doc::Pos, doc::para::InlineObject>> objects);

}  // namespace quirewell::engine::cmd::objects
