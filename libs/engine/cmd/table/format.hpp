#pragma once
// Formatting of the whole table around the caret that leaves its structure alone: its style
// and style options, cell shading, the repeating header row, the reading direction, borders
// and how its columns fit.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// {"kind", "width"?, "color"?}: the table's border set; the cells' own borders go.
CmdResult borders(Session& s, const Json& args);
// {"mode": "contents|window|fixed"}.
CmdResult autofit(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
