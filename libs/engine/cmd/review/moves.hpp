#pragma once
// Tracked moves: while changes are tracked, a cut of a sentence or more followed by a paste of
// the same text becomes one move, its deleted source and inserted destination sharing a move
// name so that accepting or rejecting either end settles both.
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}
namespace quirewell::doc::edit {
struct Fragment;
}

namespace quirewell::engine::cmd::moves {

// Whether a cut text is large enough to be a move: a sentence of two words or more, or more
// than one paragraph.
bool move_sized(std::string_view text);
// Whether any run or paragraph mark of any story refers to the revision.
bool in_use(const Session& s, std::uint32_t revision);
// Marks the selection deleted as the source of a pending move when changes are tracked and the
// clipboard text is move-sized; false when the caller deletes the selection itself.
std::expected<bool, CmdError> cut_tracked(Session& s);
// Takes the pending move; when the fragment is the cut text pasted by the same author, names
// the move and answers the insertion revision the pasted content carries.
std::optional<std::uint32_t> take_paste(Session& s, const doc::edit::Fragment& fragment);
// The move names of the revisions marking the content between the positions (a collapsed
// range takes the run holding the position); paragraph marks count for every paragraph but the
// last, and for the last only when `mark_path` names it.
std::set<std::string> names_in(const Session& s, const doc::Pos& start, const doc::Pos& end,
                               const std::optional<doc::Path>& mark_path);
// Settles both halves of the named moves everywhere: accepting removes the moved-away text,
// rejecting the moved-in text; the other half loses the move's marks and keeps any other.
std::expected<void, CmdError> resolve(Session& s, const std::set<std::string>& names, bool accept);
// Whether a run or paragraph mark of the body is part of a tracked move.
bool has_moves(const doc::Document& d);

}  // namespace quirewell::engine::cmd::moves
