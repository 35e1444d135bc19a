#pragma once
// Column blocks: rectangular selections made of one text segment per laid-out line between two
// x positions, made from two corners or grown by the caret in column selection mode, and
// copied and deleted row by row.
#include <string>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::column {

using Rows = std::vector<std::pair<doc::Pos, doc::Pos>>;

// The handler of "select.column".
CmdResult select_column(Session& s, const Json& args);
// Builds the block between the corners from the laid-out lines and selects anchor to focus.
void make(Session& s, const doc::Pos& anchor, const doc::Pos& focus, float anchor_x, float focus_x);
// {"anchor", "columnMode", "focus", "rows": [the text of each row of the current block]}.
Json result(const Session& s);
// The text of one row: empty unless both ends lie in one paragraph.
std::string row_text(const Session& s, const doc::Pos& start, const doc::Pos& end);
// Copies the rows to the session clipboard, one paragraph per row; the copy result.
CmdResult copy(Session& s, const Rows& rows);
// Deletes the rows' text, bottom row first (tracked while changes are tracked); leaves a caret
// at the first row and ends the block and column selection mode.
std::expected<void, CmdError> delete_(Session& s, const Rows& rows);

}  // namespace quirewell::engine::cmd::column
