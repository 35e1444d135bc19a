#pragma once
// Alternative text for people who can't see the page: the description, title and decorative
// flag of the selected picture, graphic, shape or group, and the title and description of the
// table around the caret.
#include "engine/command.hpp"

namespace quirewell::engine::cmd {

namespace objects {
// {"text"?, "title"?, "decorative"?}, at least one: the first selected object's alternative text.
CmdResult alt_text(Session& s, const Json& args);
// The same with "text" required.
CmdResult picture_alt_text(Session& s, const Json& args);
}  // namespace objects

namespace table {
// The path of the table whose cell holds the selection's focus (the innermost one), or none.
std::optional<doc::Path> focus_table(const Session& s);
// {"title"?, "text"?}, at least one: the table's caption and description; blank clears.
CmdResult alt_text(Session& s, const Json& args);
}  // namespace table

}  // namespace quirewell::engine::cmd
