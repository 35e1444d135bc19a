#pragma once
// How Select All grows through a table before it selects the whole story.
#include <optional>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// Inside a table cell whose content is not yet wholly selected, selects the cell's content and
// gives the selection result; otherwise none (the caller selects the story).
std::optional<CmdResult> grow_select_all(Session& s);

}  // namespace quirewell::engine::cmd::table
