#pragma once
// The session's own copy as the clipboard commands and paste special read it. Internal to the
// engine's clipboard commands.
#include <string>

#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"

namespace quirewell::engine {
class Session;
struct ClipHistory;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::paste {

// The text of a fragment as a document's body text: with symbol-font characters shown as the
// characters they display (`display`), or as stored.
std::string fragment_text(const doc::edit::Fragment& f, bool display);
// The document a copy needs once the document it was taken from is replaced: that document with
// the copied blocks as its body, and of its parts, comments and pictures only those the blocks
// (and the notes, comments and text boxes they bring) refer to.
doc::Document clip_source_of(doc::Document from, const doc::edit::Fragment& fragment);
// The session's own copy as a paste inserts it: taken from another document, it is adopted into
// this one (its lists, styles, revisions, pictures, notes and comments come along); else as is.
// (Pasted as it was, its pictures, notes and comments were lost, or were the new document's of
// the same numbers.)
doc::edit::Fragment clip_for_pasting(Session& s);

}  // namespace quirewell::engine::cmd::paste

namespace quirewell::engine::cmd::edit {

// Offers a copy to the clipboard pane's history: kept at the front unless it has no blocks, is
// larger than 4 MiB or is the same as the newest item; the oldest items then leave as the
// history's limits ask.
void offer_copy(ClipHistory& history, const doc::edit::Fragment& fragment, const std::string& text);

}  // namespace quirewell::engine::cmd::edit
