#pragma once
// Commands over column blocks and cell ranges: Session::run hands every command to `dispatch`,
// which runs its handler over each row of a block selection where its record's flags say so
// (CmdFlag::ends_block to CmdFlag::cell_first, with CmdFlag::caret for caret moves) and else once.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::column {

CmdResult dispatch(Session& s, const CommandSpec& command, const Json& args);

}  // namespace quirewell::engine::cmd::column
