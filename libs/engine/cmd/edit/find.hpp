#pragma once
// The find and replace commands of the edit family.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::edit {

// Takes the find text, the replacement and the options of the arguments into the find state.
void read_opts(Session& s, const Json& args);
// Selects the next (+1) or previous (-1) match of the find state in the focus's story.
CmdResult step(Session& s, int direction);

CmdResult find(Session& s, const Json& args);
CmdResult advanced_find(Session& s, const Json& args);
CmdResult replace(Session& s, const Json& args);
CmdResult replace_all(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::edit
