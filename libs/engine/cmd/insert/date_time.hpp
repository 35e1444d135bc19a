#pragma once
// Dates, times and fields put in at the caret.
#include <string>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// Replaces the selection by a field with the instruction and result (unlocked, showing its
// result) in the typing properties; the caret goes just after it.
std::expected<void, CmdError> place_field(Session& s, std::string instr, std::string result);

// insert.dateTime: {"format"?, "update"?} — today's date as text, or as a DATE field.
CmdResult date_time(Session& s, const Json& args);
// insert.field: {"instr", "result"?} — the field at the caret, then the fields updated.
CmdResult field(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::insert
