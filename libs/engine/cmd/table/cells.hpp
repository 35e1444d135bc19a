#pragma once
// Cell selections of the table commands that the column dispatch hands Shift moves to.
#include <optional>

#include "doc/model/position.hpp"
#include "engine/session/selection.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::table {

// Selects the cell that a Shift+Left or Shift+Right move leaving it enters first; true when it
// did. `before` is the selection before the move, `cells` the cell range recorded then.
bool select_cell_first(Session& s, const Selection& before, const doc::Pos& focus,
                       const std::optional<CellRange>& cells);
// Makes the selection run from its anchor to the focus, widened to whole cells where its ends
// lie in different cells of one table.
void extend_selection(Session& s, const doc::Pos& focus);

}  // namespace quirewell::engine::cmd::table
