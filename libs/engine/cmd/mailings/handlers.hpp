#pragma once
// The mail-merge commands that choose the merge kind, edit the list, write merge fields and
// rules, preview and find records and check the document's merge fields.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::mailings {

CmdResult start(Session& s, const Json& args);
CmdResult edit_recipients(Session& s, const Json& args);
CmdResult insert_merge_field(Session& s, const Json& args);
CmdResult insert_address_block(Session& s, const Json& args);
CmdResult insert_greeting_line(Session& s, const Json& args);
CmdResult insert_rule(Session& s, const Json& args);
CmdResult match_fields(Session& s, const Json& args);
CmdResult highlight_fields(Session& s, const Json& args);
CmdResult preview(Session& s, const Json& args);
CmdResult next_record(Session& s, const Json& args);
CmdResult previous_record(Session& s, const Json& args);
CmdResult find_recipient(Session& s, const Json& args);
CmdResult check_errors(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::mailings
