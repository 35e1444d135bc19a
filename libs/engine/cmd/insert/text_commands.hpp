#pragma once
// The insert commands that work on the text itself: page breaks and blank pages, removing
// links, drop caps, horizontal lines and the text of another file.
#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// A page-break character typed at the selection.
CmdResult page_break(Session& s, const nlohmann::json& args);
// A page break, a new paragraph opening with another one, and the caret before that: the page
// between the two holds nothing but the caret.
CmdResult blank_page(Session& s, const nlohmann::json& args);
// The link goes from the selected text (and a "Hyperlink" character style with it).
CmdResult remove_link(Session& s, const nlohmann::json& args);
// {"lines"?: 0–10 (3; 0 = none)} on every selected paragraph.
CmdResult drop_cap(Session& s, const nlohmann::json& args);
// A single 1.5 pt line under every selected paragraph, in place of its borders.
CmdResult horizontal_line(Session& s, const nlohmann::json& args);
// {"path"}: the body of the file opened as a document, put in place of the selection as a
// paste would put it: its pictures, lists, styles, revisions and text boxes taken over and
// referred to under their new names, its section breaks without headers or footers.
CmdResult text_from_file(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::insert
