/*
 * Decides whether a key event closes the window by ruling out, in turn, other keys, other
 * modifiers, the open keyboard dialog and a command bound to the chord.
 */
#include "quit_chord.hpp"

#include <SDL_scancode.h>

#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/input.hpp"

namespace quirewell::platform {

bool quit_chord(const interface::ZuvaApp& app, const interface::InputEvent& e) {
    // The window's Ctrl is the chords' "Mod".
    if (e.kind != interface::InputEvent::Kind::key || !e.pressed || e.repeat || e.key != SDL_SCANCODE_Q) return false;
    if (!e.mods.command || e.mods.ctrl || e.mods.alt || e.mods.shift) return false;
    if (app.dialog && app.dialog->name() == "customizeKeyboard") return false;
    const engine::Session* s = app.session.get();
    // Without a session there is no keymap to ask, so the chord quits.
    return !s || !s->keymap.resolve(*s->registry, "Mod+Q");
}

}  // namespace quirewell::platform
