#include "interface/canvas/keys.hpp"

#include <cstdint>
#include <utility>

#include <SDL_keyboard.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/canvas/objects.hpp"
#include "interface/canvas/state.hpp"
#include "interface/dialogs/prompts.hpp"
#include "interface/ui_state.hpp"

namespace quirewell::interface::keys {

namespace detail {
// Whether a text input is to be typed: not empty, no control character.
bool typeable(std::string_view text);
}  // namespace detail
using detail::typeable;

using engine::Json;

std::optional<std::string> key_name(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_DOWN:
        return "Down";
    case SDL_SCANCODE_LEFT:
        return "Left";
    case SDL_SCANCODE_RIGHT:
        return "Right";
    case SDL_SCANCODE_UP:
        return "Up";
    case SDL_SCANCODE_ESCAPE:
        return "Escape";
    case SDL_SCANCODE_TAB:
        return "Tab";
    case SDL_SCANCODE_BACKSPACE:
        return "Backspace";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return "Enter";
    case SDL_SCANCODE_SPACE:
        return "Space";
    case SDL_SCANCODE_INSERT:
        return "Insert";
    case SDL_SCANCODE_DELETE:
        return "Delete";
    case SDL_SCANCODE_HOME:
        return "Home";
    case SDL_SCANCODE_END:
        return "End";
    case SDL_SCANCODE_PAGEUP:
        return "PageUp";
    case SDL_SCANCODE_PAGEDOWN:
        return "PageDown";
    case SDL_SCANCODE_KP_PLUS:
        return "=";
    case SDL_SCANCODE_KP_MINUS:
        return "-";
    default:
        break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return "F" + std::to_string(scancode - SDL_SCANCODE_F1 + 1);
    // Letters, digits and punctuation follow the keyboard layout; without one (no display yet)
    // the keys are taken where a US keyboard has them.
    SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    if (k == SDLK_UNKNOWN) {
        if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
            k = 'a' + (scancode - SDL_SCANCODE_A);
        else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
            k = '1' + (scancode - SDL_SCANCODE_1);
        else if (scancode == SDL_SCANCODE_0)
            k = '0';
        else if (scancode == SDL_SCANCODE_COMMA)
            k = ',';
        else if (scancode == SDL_SCANCODE_LEFTBRACKET)
            k = '[';
        else if (scancode == SDL_SCANCODE_RIGHTBRACKET)
            k = ']';
        else if (scancode == SDL_SCANCODE_MINUS)
            k = '-';
        else if (scancode == SDL_SCANCODE_PERIOD)
            k = '.';
        else if (scancode == SDL_SCANCODE_EQUALS)
            k = '=';
    }
    if (k >= 'a' && k <= 'z') return std::string(1, static_cast<char>(k - 'a' + 'A'));
    if (k >= '0' && k <= '9') return std::string(1, static_cast<char>(k));
    switch (k) {
    case ',':
        return ",";
    case '[':
        return "[";
    case ']':
        return "]";
    case '-':
        return "-";
    case '.':
        return ".";
    case '=':
    case '+':
        return "=";
    default:
        return std::nullopt;
    }
}

std::string combo(const Mods& mods, std::string_view name, bool with_shift) {
    std::string out;
    if (mods.command) out += "Mod+";
    if (mods.ctrl) out += "Ctrl+";
    if (mods.alt) out += "Alt+";
    if (mods.shift && with_shift) out += "Shift+";
    out += name;
    return out;
}

bool dispatch(canvas::CanvasContext& ctx, int scancode, const Mods& mods) {
    if (mods.command && mods.alt && !mods.ctrl && !mods.shift && scancode == SDL_SCANCODE_R) {
        (void)ctx.run("ui.collapseRibbon", Json::object());
        return true;
    }
    engine::Session& s = ctx.session;
    const auto name = key_name(scancode);
    if (!name) return false;
    if (const auto* record = s.keymap.resolve(*s.registry, combo(mods, *name, true))) {
        (void)ctx.run(record->id, Json::object());
        return true;
    }
    if (!mods.shift) return false;
    const auto* record = s.keymap.resolve(*s.registry, combo(mods, *name, false));
    if (!record) return false;
    if (record->id.starts_with("caret.")) {  // Shift with a caret move extends the selection
        (void)ctx.run(record->id, Json{{"extend", true}});
        return true;
    }
    if (record->id == "text.backspace") {
        (void)ctx.run(record->id, Json::object());
        return true;
    }
    return false;
}

bool detail::typeable(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return false;
        }
    }
    return true;
}

namespace {

// The keys of the equation being edited; false when the key goes on to the normal handling.
bool equation_key(canvas::CanvasContext& ctx, const InputEvent& e) {
    if (e.mods.alt || e.mods.command) return false;
    const char* dir = nullptr;
    const char* id = nullptr;
    switch (e.key) {
    case SDL_SCANCODE_DOWN:
        dir = "down";
        break;
    case SDL_SCANCODE_LEFT:
        dir = "left";
        break;
    case SDL_SCANCODE_RIGHT:
        dir = "right";
        break;
    case SDL_SCANCODE_UP:
        dir = "up";
        break;
    case SDL_SCANCODE_HOME:
        dir = "home";
        break;
    case SDL_SCANCODE_END:
        dir = "end";
        break;
    case SDL_SCANCODE_TAB:
        dir = e.mods.shift ? "prev" : "next";
        break;
    case SDL_SCANCODE_ESCAPE:
        id = "equation.exit";
        break;
    case SDL_SCANCODE_BACKSPACE:
        id = "equation.backspace";
        break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        id = "equation.enter";
        break;
    case SDL_SCANCODE_DELETE:
        id = "equation.delete";
        break;
    default:
        return false;
    }
    if (dir)
        (void)ctx.run("equation.move", Json{{"dir", dir}});
    else
        (void)ctx.run(id, Json::object());
    return true;
}

bool no_mods(const Mods& m) { return !m.alt && !m.ctrl && !m.shift && !m.command; }

// The place just after the object character of the text box that holds the caret, when there is
// one: where Escape takes the selection.
std::optional<doc::Pos> text_box_left_by_escape(const engine::Session& s) {
    const doc::StoryRef story = s.selection.focus.story;
    if (story.is_body()) return std::nullopt;
    const auto found = s.doc.parts.find(story.id);
    if (found == s.doc.parts.end() || found->second.kind != doc::PartKind::textBox) return std::nullopt;
    const std::optional<doc::Pos> after = s.doc.text_box_anchor(story.id);
    if (!after || after->off < 3) return std::nullopt;
    return after;
}

// A key press on the pages, through the steps that take keys before the key map; Escape runs
// through them in turn: the format painter, the ink, a drawing tool, the table pen or eraser,
// the objects, a text box, a header or other part, full screen, and last the key map.
void key_press(canvas::CanvasContext& ctx, const InputEvent& e) {
    engine::Session& s = ctx.session;
    canvas::CanvasState& c = ctx.canvas;
    const bool escape = e.key == SDL_SCANCODE_ESCAPE;
    if (escape && s.painter) {
        s.painter.reset();
        s.painter_sticky = false;
        return;
    }
    if (ink::key(ctx, e.key)) return;
    if (e.key == SDL_SCANCODE_INSERT && no_mods(e.mods)) {
        if (s.prefs.insertKeyOvertype) (void)ctx.run("text.overtype", Json::object());
        return;
    }
    if (escape) {
        if (s.view.draw.mode.kind != engine::cmd::draw::DrawMode::select) {
            c.pen_stroke.reset();
            (void)ctx.run("draw.select", Json::object());
            return;
        }
        const bool table_tool = c.table_pen_mode != canvas::TablePen::none;
        c.table_pen_mode = canvas::TablePen::none;
        c.table_pen_stroke.reset();
        if (table_tool) return;
    }
    // Arrows nudge a selected object and Enter enters a text box, when they apply.
    if (objects::key(ctx, e.key, e.mods)) return;
    if (e.key == SDL_SCANCODE_F10 && e.mods.shift && !e.mods.alt && !e.mods.command && !e.mods.ctrl) {
        c.context_menu_request = true;
        return;
    }
    if (escape) {
        // Escape in a text box selects the box itself, as an object, so that the next keys work on it.
        if (const std::optional<doc::Pos> after = text_box_left_by_escape(s)) {
            doc::Pos before = *after;
            before.off -= 3;
            (void)ctx.run("select.range",
                          Json{{"anchor", engine::cmd::pos_json(before)}, {"focus", engine::cmd::pos_json(*after)}});
            return;
        }
        if (s.selection.is_caret() && !s.selection.focus.story.is_body()) {
            (void)ctx.run("insert.closeHeader", Json::object());
            return;
        }
    }
    if (leave_full_screen(ctx, e.key, e.mods, true)) return;
    const bool ran = dispatch(ctx, e.key, e.mods);
    c.swallow_next_text = ran && e.mods.alt;
}

}  // namespace

bool leave_full_screen(canvas::CanvasContext& ctx, int scancode, const Mods& mods, bool check_selection) {
    const engine::Session& s = ctx.session;
    if (scancode != SDL_SCANCODE_ESCAPE || !no_mods(mods) || !s.view.fullScreen) return false;
    // Escape belongs to whatever else is up: a dialog, the File view, the key tips, an open menu
    // (the frame's `canvas_keys`). The colour dialog, the file browser and the notices are modal
    // windows of their own beside the dialog: the Escape that closes one of them would otherwise
    // also take the window out of full screen, two things done for one key.
    if (!ctx.canvas_keys || ctx.modal_open()) return false;
    // A drag in progress on the pages takes the Escape that ends it, and nothing more; the object
    // handler keeps its press in `object_drag` from the press on.
    const canvas::CanvasState& c = ctx.canvas;
    if (c.object_drag || c.resize_drag || c.table_drag) return false;
    if (check_selection && !s.selection.is_caret()) return false;
    (void)ctx.run("view.fullScreen", Json{{"value", false}});
    return true;
}

void global_shortcuts(canvas::CanvasContext& ctx, const InputQueue& events, bool text_field_active) {
    // The keyboard-customisation dialog records the chords pressed in it; any other dialog leaves
    // the window's shortcuts working.
    const bool capturing = ctx.dialog && ctx.dialog->name() == "customizeKeyboard";
    if (ctx.canvas.had_focus || text_field_active || capturing) return;
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::key || !e.pressed) continue;
        if (leave_full_screen(ctx, e.key, e.mods, false)) continue;
        const bool function_key = e.key >= SDL_SCANCODE_F1 && e.key <= SDL_SCANCODE_F12;
        if (e.mods.alt || e.mods.command || function_key) (void)dispatch(ctx, e.key, e.mods);
    }
}

namespace {

// Whether the key map gives the pressed chord to Copy.
bool copy_chord(const canvas::CanvasContext& ctx, const InputEvent& e) {
    const engine::Session& s = ctx.session;
    const auto name = key_name(e.key);
    if (!name) return false;
    const auto* record = s.keymap.resolve(*s.registry, combo(e.mods, *name, true));
    return record && record->id == "edit.copy";
}

// One of the frame's events on the focused page area, outside read mode.
void page_event(canvas::CanvasContext& ctx, const InputEvent& e, const Mods& held) {
    using K = InputEvent::Kind;
    canvas::CanvasState& c = ctx.canvas;
    // Pre-steps.
    if (e.kind == K::text && !e.commit && c.swallow_next_text) {
        c.swallow_next_text = false;
        return;
    }
    if (e.kind == K::key && e.pressed) c.swallow_next_text = false;
    const bool equation = ctx.session.math.has_value();
    // The keyboard's own Paste key pastes when it goes up; its press reaches no key map. This
    // toolkit sends no paste requests of its own, so no request can have come first and there
    // is nothing to remember of one.
    if (e.kind == K::key && !e.pressed && e.key == SDL_SCANCODE_PASTE) {
        if (!e.mods.alt && !e.mods.shift && !equation && ctx.frame.reads_pasteboard())
            (void)ctx.run("edit.paste", Json::object());
        return;
    }
    switch (e.kind) {
    case K::text: {
        // The input method's commit ends its composition and types what it composed, as it
        // stands: it is not judged by the modifiers and does not enter a chosen text box.
        if (e.commit) {
            c.composition_text.clear();
            if (!e.text.empty()) (void)ctx.run(equation ? "equation.type" : "text.insert", Json{{"text", e.text}});
            break;
        }
        if (held.command || e.text.empty() || !typeable(e.text)) break;
        // Typing over a text box chosen as an object goes on at the end of its text; the box
        // is not replaced by what is typed.
        if (!equation) (void)objects::enter_text_box(ctx);
        (void)ctx.run(equation ? "equation.type" : "text.insert", Json{{"text", e.text}});
        break;
    }
    case K::composition:
        c.composition_text = e.text;
        break;
    case K::key:
        if (!e.pressed) break;
        if (equation && equation_key(ctx, e)) break;
        key_press(ctx, e);
        break;
    default:
        break;
    }
}

}  // namespace

void canvas_events(canvas::CanvasContext& ctx, const InputQueue& events, const Mods& held) {
    using K = InputEvent::Kind;
    canvas::CanvasState& c = ctx.canvas;
    // What is typed while key tips show is theirs, even the keys they do not know.
    if (ctx.keytip_phase != keytips::Phase::Off) return;
    // Read mode takes only its few keys: Escape back to print layout, the arrows and the page
    // keys to turn pages; nothing types.
    if (ctx.session.view.readMode) {
        for (const InputEvent& e : events) {
            if (e.kind != K::key || !e.pressed) continue;
            if (e.key == SDL_SCANCODE_ESCAPE) {
                (void)ctx.run("view.printLayout", Json::object());
                return;
            }
            // The copy chord puts the selected text on the clipboard; no command runs.
            if (copy_chord(ctx, e)) {
                if (const std::string text = ctx.session.selected_text(); !text.empty())
                    ImGui::SetClipboardText(text.c_str());
                continue;
            }
            if (e.mods.alt || e.mods.ctrl || e.mods.shift || e.mods.command) continue;
            if (e.key == SDL_SCANCODE_LEFT || e.key == SDL_SCANCODE_PAGEUP) canvas::turn_read_page(ctx, -1);
            if (e.key == SDL_SCANCODE_RIGHT || e.key == SDL_SCANCODE_PAGEDOWN) canvas::turn_read_page(ctx, 1);
        }
        return;
    }
    // The keys that changed the document, each once (a character's press and the text behind it
    // are one key), by when the key arrived, for the times from key to screen.
    struct Press {
        double arrived = 0;
        bool counted = false;
    } press;
    const auto changed = [&c](double arrived) {
        if (arrived > 0 && c.keys_unshown.size() < 256) c.keys_unshown.push_back(arrived);
    };
    for (const InputEvent& e : events) {
        const engine::Session& s = ctx.session;
        const std::pair<uint64_t, uint64_t> before{s.document_generation, s.edit_generation};
        page_event(ctx, e, held);
        const bool changes = std::pair{s.document_generation, s.edit_generation} != before;
        if (e.kind == K::key && e.pressed) {
            press = {e.arrived_ms, changes};
            if (changes) changed(e.arrived_ms);
        } else if (e.kind == K::text) {
            if (changes && !press.counted) changed(press.arrived > 0 ? press.arrived : e.arrived_ms);
            press = {};
        } else if (changes) {
            changed(e.arrived_ms);  // the Paste key, which pastes as it goes up
        }
    }
}

}  // namespace quirewell::interface::keys
