#pragma once
// The Table Properties command: the settings of the table around the caret, of the caret's
// row, of the grid column where its cell starts and of its cell, read or changed in one call.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::table {

// Handler of "table.properties": without any of its settings it answers the current ones
// (the table's properties with "row", "columnWidth" and "cell"); with some it changes them.
CmdResult properties(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table
