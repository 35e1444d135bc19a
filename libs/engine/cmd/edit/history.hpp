#pragma once
// Undo, redo, the undo list, Go Back and the Find and Replace dialog request.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::edit {

CmdResult undo(Session& s, const Json& args);
CmdResult redo(Session& s, const Json& args);
CmdResult undo_to(Session& s, const Json& args);
CmdResult undo_history(Session& s, const Json& args);
CmdResult go_back(Session& s, const Json& args);
CmdResult find_replace(Session& s, const Json& args);
// Go To: a page, a page relative to the caret's, a bookmark or a paragraph.
CmdResult goto_(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::edit
