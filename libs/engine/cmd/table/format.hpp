#pragma once
// Formatting of the whole table around the caret that leaves its structure alone: its style
// and style options, cell shading, the repeating header row, the reading direction, borders
// and how its columns fit.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// {"style": id or name}: the table's style.
CmdResult set_style(Session& s, const Json& args);
// {"headerRow"?, "totalRow"?, "bandedRows"?, "firstColumn"?, "lastColumn"?, "bandedColumns"?}.
CmdResult set_look(Session& s, const Json& args);
// {"color": "RRGGBB" | null}: the shading of the selected cells; anything but a colour clears.
CmdResult shading(Session& s, const Json& args);
// {"value"?: bool}: the caret row's header flag, toggled without a value.
CmdResult repeat_header(Session& s, const Json& args);
// {"value"?: bool}: right-to-left columns, toggled without a value.
CmdResult rtl(Session& s, const Json& args);
// {"kind", "width"?, "color"?}: the table's border set; the cells' own borders go.
CmdResult borders(Session& s, const Json& args);
// {"mode": "contents|window|fixed"}.
CmdResult autofit(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
