#pragma once
// Tracked moves: while changes are tracked, a cut of a sentence or more followed by a paste of
// the same text becomes one move, its deleted source and inserted destination sharing a move
// name so that accepting or rejecting either end settles both.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "engine/command.hpp"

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

}  // namespace quirewell::engine::cmd::moves
