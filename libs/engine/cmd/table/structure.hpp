#pragma once
// The commands that change a table's structure: inserting rows and columns, deleting cells,
// rows, columns and whole tables, and merging and splitting cells.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// Inserts as many rows as the selection covers next to the caret's row (below, or above),
// formatted like it; the caret goes into the topmost new row.
CmdResult row(Session& s, bool below);
// Inserts one grid column after (right) or before the caret cell, keeping the table's width;
// the caret goes into the new cell.
CmdResult col(Session& s, bool right);

// Handlers of "table.deleteRow", "table.deleteColumn" and "table.deleteTable". Deleting every
// row or column deletes the table; with changes tracked the text is marked deleted instead.
CmdResult del_row(Session& s, const Json& args);
CmdResult del_col(Session& s, const Json& args);
CmdResult del_table(Session& s, const Json& args);

// Handler of "table.merge".
CmdResult merge(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
