#pragma once
// Footnotes and endnotes: inserting a note (its reference mark in the text and a story of its
// own that begins with the same mark), the note options of the document and of sections,
// converting notes between the two kinds, stepping to the next reference and listing the notes.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::references {

enum class NoteKindArg : unsigned char { footnote = 0, endnote = 1 };

// {"text"?, "mark"?} → {"id"}: the note's part id. The caret ends in the note.
CmdResult note(Session& s, const Json& args, NoteKindArg kind);
// `references.noteOptions`: sets numbering format, position, start and restart rule for the
// document or the selected sections; gives the settings in force at the caret.
CmdResult note_options(Session& s, const Json& args);

// The handlers of `references.footnote`, `references.endnote`, `references.convertNotes`,
// `references.nextFootnote` and `references.notes`.
CmdResult footnote(Session& s, const Json& args);
CmdResult endnote(Session& s, const Json& args);
CmdResult convert_notes(Session& s, const Json& args);
CmdResult next_footnote(Session& s, const Json& args);
CmdResult list_notes(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::references
