#pragma once
// Steps of the editing helpers that other command files share: a footnote's or endnote's own
// mark (the number at the head of the note's text) stays where it is when text around it is
// deleted, and copies of the note's text come without it.
#include <expected>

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

}  // namespace quirewell::engine::cmd
