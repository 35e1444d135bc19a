#pragma once
// The Comments pane: every comment of the document as a card, with its text editable in place,
// a reply box, and buttons to go to the comment, resolve or reopen it and delete it. Drafts of a
// comment's text are the ones the comment balloons on the pages use too, so a draft begun in
// one place shows in the other. The pane changes the document only through review commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace panes {

struct Memory;

// The text box of one comment (nothing when it does not exist): shows the draft or the stored
// text, keeps every change as the draft and commits it when the box lets go of the keyboard.
void comment_editor(canvas::CanvasContext& ctx, uint32_t id, std::optional<float> font_size, bool focus);
// The reply box of one comment; true in the frame in which it let go of the keyboard (the reply
// was then committed).
bool reply_editor(canvas::CanvasContext& ctx, uint32_t id, std::optional<float> font_size, bool focus);
// Sends a pending draft of the comment's text, unless it equals the stored text.
void commit_comment(canvas::CanvasContext& ctx, uint32_t id);
// Sends a pending reply draft that holds more than white space, without its trailing white space.
void commit_reply(canvas::CanvasContext& ctx, uint32_t id);

}  // namespace panes

namespace comments_pane {
// The pane's body.
void body(panes::PaneContext& ctx, const theme::Tokens& t);
}  // namespace comments_pane

}  // namespace quirewell::interface
