#pragma once
// Commands over column blocks and cell ranges: Session::run hands every command to `dispatch`,
// which decides by the command's id (and whether it changes the document) what a block
// selection means for it: a copy or deletion of its rows, one run per row, a run at its first
// row, or the handler as it is.
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::column {

CmdResult dispatch(Session& s, std::string_view id, bool changes, Handler handler, const Json& args);

}  // namespace quirewell::engine::cmd::column
