#pragma once
// The desktop's quit chord. Other desktops give a program an application menu whose Quit item
// turns its chord into a request to close the window; the Linux desktop gives none, so the window
// takes Ctrl+Q itself and answers it as it answers its close button (unsaved changes are asked
// about first).
namespace quirewell::interface {
class ZuvaApp;
struct InputEvent;
}  // namespace quirewell::interface

namespace quirewell::platform {

// Whether the window's key event asks to close the window: Ctrl+Q pressed without other modifiers
// (not a key repeat), while the user has bound no command of their own to the chord and the
// keyboard-customisation dialog is not recording chords.
bool quit_chord(const interface::ZuvaApp& app, const interface::InputEvent& e);

}  // namespace quirewell::platform
