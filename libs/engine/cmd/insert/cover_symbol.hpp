#pragma once
// Prepared text put into the document: a cover page at the start of the body
// (`insert.coverPage`) and symbols typed in a font of their own (`insert.symbol`).
#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// {"title"?, "subtitle"?, "author"?}: 26 paragraphs at the very start of the body (title and
// subtitle in their styles, the author, today's date and a page break), the caret at their
// start. The selection result.
CmdResult cover_page(Session& s, const nlohmann::json& args);

// {"char": 1–64 characters, "font"?: family}: the characters typed at the selection, in the
// family when one is given; typing afterwards goes on in the formatting from before.
CmdResult symbol(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::insert
