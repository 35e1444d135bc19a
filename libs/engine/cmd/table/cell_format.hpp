#pragma once
// The commands that format the cells of a table and size its rows and columns: alignment,
// text direction, distributed and exact sizes.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// Handler of "table.textDirection" (also used by the page setup's direction in a table):
// "horizontal"/"lrTb", "down"/"tbRl", "up"/"btLr", or the next after the caret cell's.
CmdResult text_direction(Session& s, const Json& args);

// Handlers of "table.distributeColumns" and "table.distributeRows" (the whole table).
CmdResult distribute_columns(Session& s, const Json& args);
CmdResult distribute_rows(Session& s, const Json& args);
// Handler of "table.columnWidth": the grid columns where the selected cells start.
CmdResult set_column_widths(Session& s, const Json& args);
// Handler of "table.rowHeight": the rows of the selected cells.
CmdResult row_height(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
