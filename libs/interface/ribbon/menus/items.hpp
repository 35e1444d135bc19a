#pragma once
// The items every ribbon menu is built from: the command item (label, the command's shortcut at
// the right) and the check item (a tick before the label), each running one command through the
// application's command entry and closing its menu; the headings, separators and sub-menus
// between them; and the note of each drawn item for the window's inspection. Items keep no state:
// the menu fillers call them anew in every frame while their popup is open.
#include <functional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "interface/forward.hpp"

namespace quirewell::interface::ribbon {

// A command item: `label` already translated; `args` go to the command on a click. The item is
// at least 200 wide, greyed while the command cannot run and shows the
// first key chord of the command at its right.
void mi_text(widgets::WidgetContext& ctx, const std::string& label, std::string_view id, nlohmann::json args);
// A check item: `label` English (translated here), ticked while `on`; an unticked item keeps the
// room of the tick so that the labels of a menu line up.
void mi_check(widgets::WidgetContext& ctx, std::string_view label, bool on, std::string_view id, nlohmann::json args);
// What a click on an item does: runs `id` with `args`, gives the keyboard back to the pages
// unless the id is the interface's own ("ui."), and closes the menu.
void mi_choose(widgets::WidgetContext& ctx, std::string_view id, const nlohmann::json& args);

namespace menus {

// Starts the inspection's note of the menu that the button `name` (English) with command `id`
// opened in this frame; the items drawn after it are noted under it. While a screen reader
// listens, the popup is noted as a menu named by the button, holding the controls drawn in it:
// command items as menu items, check items as check menu items, sub-menu entries as menus.
void opened(widgets::WidgetContext& ctx, std::string_view name, std::string_view id);
// Notes the last drawn toolkit item as an entry of the open menu: its kind ("command", "check",
// "heading", "submenu", "cell", "grid", …), shown label, command, arguments and state.
void note(widgets::WidgetContext& ctx, std::string_view kind, std::string_view label, std::string_view id,
          const nlohmann::json& args = nullptr, bool checked = false, bool enabled = true);
// The same for an entry drawn at `min`..`max` (screen) in the window being drawn.
void note_at(widgets::WidgetContext& ctx, std::string_view kind, std::string_view label, std::string_view id,
             const nlohmann::json& args, ImVec2 min, ImVec2 max);
// Makes the drawing area of the menu being filled at least `points` wide: a menu filler's first
// step (the popups that call the fillers set no width of their own).
void min_width(float points);
// A heading line in the strong text colour (English, translated here); not an item.
void heading(widgets::WidgetContext& ctx, std::string_view label);
// A separator line between items.
void separator(widgets::WidgetContext& ctx);
// A sub-menu entry (English label) whose contents `body` draws while it is open.
void submenu(widgets::WidgetContext& ctx, std::string_view label, const std::function<void()>& body);
// A button showing `text` (as given) in a grid cell `w` × `h`; true when clicked. `hover` is its
// tooltip (none when empty). While `id` cannot run the cell is drawn disabled, with the reason as
// its tooltip, unless `gated` is false: then it stays a plain button and its click runs the
// command, which answers for itself.
bool cell(widgets::WidgetContext& ctx, const std::string& text, float w, float h, float text_size,
          const std::string& hover, std::string_view id, const nlohmann::json& args, bool gated = true);
// A clickable area `w` × `h` at the cursor, told apart by `key`: where it lies, whether the
// pointer is over it and whether it was clicked. The gallery cells paint their own look on it.
struct Area {
    ImVec2 min, max;
    bool hovered = false, clicked = false;
};
Area area(const char* key, float w, float h);
// A plain button of the menu's width (a quick part, a style): `label` shown as given; true when clicked.
bool plain(widgets::WidgetContext& ctx, const std::string& label, std::string_view id, const nlohmann::json& args);

}  // namespace menus

}  // namespace quirewell::interface::ribbon
