#pragma once
// Steps of the undo history that the undo commands, the equation typing and the history's own
// bound share. Internal to the engine.
#include <cstddef>

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::history {

// Whether the newest undo (or redo) step may be taken back: not while the document is protected
// and the step holds another protection or none.
bool may_take_back(const Session& s, bool redo);
// About the bytes the undo steps hold that the states one newer do not share (the newest step's,
// shared with the document until an edit, are left out).
std::size_t history_bytes(const Session& s);
// Takes the steps past the first `steps` off the undo history, the document being again the one
// the first of them was taken of.
void drop_newest_steps(Session& s, std::size_t steps);

}  // namespace quirewell::engine::history
