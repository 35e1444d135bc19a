#pragma once
// Dates, times and fields put in at the caret.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// insert.dateTime: {"format"?, "update"?} — today's date as text, or as a DATE field.
CmdResult date_time(Session& s, const Json& args);
// insert.field: {"instr", "result"?} — the field at the caret, then the fields updated.
CmdResult field(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::insert
