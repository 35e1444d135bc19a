#pragma once
// Keys on the canvas: the chord text of a key press, running a press through the session's key
// map, and one frame's keyboard, text and input-method events turned into commands while the
// page area has the keyboard focus.
#include <optional>
#include <string>
#include <string_view>

#include "interface/forward.hpp"
#include "interface/input.hpp"

namespace quirewell::interface::keys {

// The name of a key (a scan code) in chords, or none for keys that take no part in chords.
std::optional<std::string> key_name(int scancode);
// "Mod+", "Ctrl+", "Alt+", "Shift+" (only `with_shift`) as held, then the key's name.
std::string combo(const Mods& mods, std::string_view name, bool with_shift);
// Runs the command the key map binds to the press; true when one ran.
bool dispatch(canvas::CanvasContext& ctx, int scancode, const Mods& mods);
// The frame's events on the focused page area. `held` are the modifiers held now.
void canvas_events(canvas::CanvasContext& ctx, const InputQueue& events, const Mods& held);
// Escape without modifiers leaves full screen (with `check_selection`, only over a collapsed
// selection); true when it did.
bool leave_full_screen(canvas::CanvasContext& ctx, int scancode, const Mods& mods, bool check_selection);
// The window's shortcuts while the pages do not hold the keyboard and no text field takes it:
// chords with Mod or Alt and the function keys go through the key map.
void global_shortcuts(canvas::CanvasContext& ctx, const InputQueue& events, bool text_field_active);

}  // namespace quirewell::interface::keys
