#pragma once
// Cell selections: rectangles of table cells recorded on top of the text selection, the select
// commands, and how Shift moves and Select All grow selections through tables.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/command.hpp"
#include "engine/session/selection.hpp"

namespace quirewell::engine::cmd::table {

// A (row index, cell index) pair naming a cell by its place in its row.
using CellPair = std::pair<std::size_t, std::size_t>;

// The cells of the working table that the selection covers, row by row: the recorded cell range
// while it is current, else the rectangle of row and cell indices between the selection's ends
// (pairs a short row lacks are included; callers skip them), else the end's cell.
std::vector<CellPair> selected_cells(const Session& s);

// What `select_cells` selects.
struct Pick {
    enum class Kind { table, row, cell } kind = Kind::table;
    std::size_t row = 0, cell = 0;
};
// Selects part of the table at `table_path` in the focus's story; with the table gone the
// selection stays as it is.
CmdResult select_cells(Session& s, const doc::Path& table_path, Pick pick);

// Selects the rectangle of rows and grid columns (either order, clamped to the table) as a cell
// range: one segment per paragraph in the cells (nested tables included), the selection from
// the first to the end of the last paragraph lying directly in a selected cell. Fails with
// "there's no table there" or "there are no cells to select there".
CmdResult select_range(Session& s, doc::StoryRef story, const doc::Path& table_path, uint64_t row_a, uint64_t row_b,
                       uint64_t col_a, uint64_t col_b);

// The start of the row's first paragraph and the end of its last.
std::optional<std::pair<doc::Pos, doc::Pos>> row_ends(const doc::Document& d, doc::StoryRef story,
                                                      const doc::Path& table_path, uint64_t row);

// Selects the cell that a Shift+Left or Shift+Right move leaving it enters first; true when it
// did. `before` is the selection before the move, `cells` the cell range recorded then.
bool select_cell_first(Session& s, const Selection& before, const doc::Pos& focus,
                       const std::optional<CellRange>& cells);
// Makes the selection run from its anchor to the focus, widened to whole cells where its ends
// lie in different cells of one table, or to whole rows where it crosses a table's edge.
void extend_selection(Session& s, const doc::Pos& focus);
// Select All inside a table: cell, then row, then table, then the enclosing cell of a nested
// table; none when the whole story is to be selected.
std::optional<CmdResult> grow_select_all(Session& s);

// Handler of "table.selectColumn": every row over the grid columns of the selected cells.
CmdResult select_column(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
