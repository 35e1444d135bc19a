#pragma once
// Repeating the last edit and the macros: recorded or defined lists of command runs, replayed
// through the session's command entry.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

// edit.repeat: runs the remembered command again.
CmdResult repeat(Session& s, const Json& args);
// tools.recordMacro: starts a recording, or stops it and stores the macro.
CmdResult record_macro(Session& s, const Json& args);
// tools.macros: defines, deletes and runs macros, in that order; lists them unless one ran.
// A defined step keeps its arguments as given, so that it runs as the caller wrote it.
CmdResult macros(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
