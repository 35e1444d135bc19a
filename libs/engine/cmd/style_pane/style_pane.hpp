#pragma once
// The Style Inspector: which paragraph and character styles are in force where the selection
// starts, which direct formatting on top of them changes the result, and removal of one level
// of formatting from the selection.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::inspector {

// {"character": section, "paragraph": section}, each {"direct": [{"prop", "value"}…], "style",
// "styleName"}; never fails.
Json inspect(const Session& s);

// Shows or hides the pane (a Boolean "value", else flips); the report with "pane".
CmdResult pane(Session& s, const Json& args);
CmdResult inspect_command(Session& s, const Json& args);
// {"level": "paragraphStyle|paragraphFormatting|characterStyle|characterFormatting"}.
CmdResult clear(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::inspector
