#pragma once
// Ready-made sample tables put in at the caret, and a table cut in two above the caret's row.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// Handler of "table.quick": the "tabular" (default), "matrix" or "calendar" sample at the
// caret, across the text width of the caret's section; the caret goes into its first cell.
CmdResult quick_table(Session& s, const Json& args);
// Handler of "table.splitTable": the rows from the caret's row on become a second table of the
// same grid and properties after a new empty paragraph, which takes the caret.
CmdResult split_table(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
