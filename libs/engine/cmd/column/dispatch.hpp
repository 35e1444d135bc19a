#pragma once
// Commands over column blocks and cell ranges: Session::run hands every handler to `dispatch`,
// which runs it over each row of a block selection where that applies and else once.
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::column {

CmdResult dispatch(Session& s, std::string_view id, Handler handler, bool changes, const Json& args);

}  // namespace quirewell::engine::cmd::column
