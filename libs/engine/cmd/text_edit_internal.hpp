#pragma once
// Steps of the editing helpers that other command files share: a footnote's or endnote's own
// mark (the number at the head of the note's text) stays where it is when text around it is
// deleted, and copies of the note's text come without it; a paragraph split while changes are
// tracked marks its new paragraph mark as inserted.
#include <cstdint>
#include <expected>
#include <optional>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd {

// Takes the note's own mark out of a copy made from the story.
void drop_own_note_mark(const doc::Document& d, doc::StoryRef story, doc::edit::Fragment& fragment);

// Deletes the range outright, leaving a note's own mark inside it; gives the caret (after the
// mark when the range began at it).
std::expected<doc::Pos, CmdError> delete_text(Session& s, const doc::Pos& start, const doc::Pos& end);

// After a split at `at` while changes are tracked: the first half's mark is a new inserted one
// (even where the old one was marked deleted: it ends the inserted text), and the second half's
// keeps the marks `ins` and `del` the paragraph's mark had before the split.
void mark_tracked_split(Session& s, const doc::Pos& at, const doc::Pos& next, std::optional<uint32_t> ins,
                        std::optional<uint32_t> del);

}  // namespace quirewell::engine::cmd
