#pragma once
// Switching change tracking, listing and visiting the tracked changes, and accepting or
// rejecting them: all of them, or those at the caret or in the selection.
#include <cstddef>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "engine/cmd/review/change_list.hpp"
#include "engine/cmd/review/moves.hpp"
#include "engine/cmd_error.hpp"
#include "engine/command.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::review {

// `review.trackChanges`: sets the document's tracking switch from {"value"?: bool}, or toggles
// it; gives {"value": the new state}.
CmdResult track_changes(Session& s, const nlohmann::json& args);

// The tracked changes of the body in reading order (headers, footers, notes, comments and text
// boxes are not listed).
std::vector<Change> changes(const Session& s);
// The first change of each tracked move on each side (move name, side) in the order of `changes`.
std::vector<MoveEntry> move_changes(const Session& s);
// The insertion or deletion of the paragraph's mark, from the end of its text to the start of
// the next paragraph (or the end of its text when none follows).
std::optional<Change> mark_change(const Session& s, doc::StoryRef story, const doc::Path& path);
// `review.changes`: the change list as JSON.
CmdResult list_changes(Session& s, const nlohmann::json& args);
// Selects the next (direction 1) or previous (-1) change, wrapping around; gives the selection.
nlohmann::json nav_change(Session& s, int direction);

// Settles one paragraph: its property changes when `props` is on, the tracked runs of
// [from, to), and its mark when `mark` is on.
std::expected<void, CmdError> resolve_para(Session& s, doc::StoryRef story, const doc::Path& path, std::size_t from,
                                           std::size_t to, bool mark, bool props, bool accept);
// Settles the property changes of the table, row and cell holding the paragraph at `path`;
// true when there was any.
std::expected<bool, CmdError> resolve_cell(Session& s, doc::StoryRef story, const doc::Path& path, bool accept);

// Settles every change of the document (`review.acceptAll`, `review.rejectAll`).
CmdResult resolve_all(Session& s, bool accept);
// Settles the change at the caret or the changes in the selection (`review.accept`,
// `review.reject`); with nothing tracked at the caret, goes on to the next change.
CmdResult resolve_sel(Session& s, bool accept);

}  // namespace quirewell::engine::cmd::review
