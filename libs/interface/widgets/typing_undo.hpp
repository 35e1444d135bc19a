#pragma once
// Undo in text fields by typing runs: what a person types in one go into a field (the Find box,
// a dialog's name) is taken back by one Ctrl+Z, as typing in the document is, instead of one
// character per press.

struct ImGuiContext;

namespace quirewell::interface::widgets {

// Makes the fields of `context` keep each run of typing as one undo step. A run is what is typed
// at one place without anything in between: moving the caret, choosing text, deleting, pasting,
// cutting, undoing or redoing ends it, and so does the field letting go of the keyboard. Typing
// over chosen text joins the removal of that text to the run that replaces it. Called once, right
// after the context is made.
void group_typing_undo(ImGuiContext* context);

}  // namespace quirewell::interface::widgets
