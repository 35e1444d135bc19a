#pragma once
// The keyboard customisation command: queries and changes the session's key map.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

// tools.customizeKeyboard: reset, assign, remove, then the keys of "command" and the command of
// "key"; always returns "custom" (the key map). When no step acted it asks the interface to open
// the Customize Keyboard dialog.
CmdResult customize_keyboard(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
