#pragma once
// The handlers of the equation commands, in the order of their records.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::equation {

// Opening, leaving, reading and replacing the equation at the caret.
CmdResult edit(Session& s, const Json& args);
CmdResult exit(Session& s, const Json& args);
CmdResult enter(Session& s, const Json& args);
CmdResult get(Session& s, const Json& args);
CmdResult set(Session& s, const Json& args);

// The math caret, typing and deleting.
CmdResult type_text(Session& s, const Json& args);
CmdResult move_caret(Session& s, const Json& args);
// Deleting at the math caret: the character or structure before it when `backward`, else the
// one after it; the commands equation.backspace and equation.delete pass the flag.
CmdResult delete_(Session& s, bool backward);

// New equations, structures and symbols; the structure actions and the gallery.
CmdResult insert(Session& s, const Json& args);
CmdResult insert_structure(Session& s, const Json& args);
CmdResult insert_symbol(Session& s, const Json& args);
CmdResult structure_actions(Session& s, const Json& args);
CmdResult structure(Session& s, const Json& args);
CmdResult gallery(Session& s, const Json& args);

// Linear and built-up form, the input switches, display, justification and numbering.
CmdResult convert(Session& s, const Json& args);
CmdResult input_format(Session& s, const Json& args);
CmdResult normal_text(Session& s, const Json& args);
CmdResult set_display(Session& s, const Json& args);
CmdResult justify(Session& s, const Json& args);
CmdResult number(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::equation
