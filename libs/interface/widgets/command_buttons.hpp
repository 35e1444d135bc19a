#pragma once
// The buttons that carry commands in the ribbon, the panes and the canvas's bars, and the pieces
// they share: the large and the small ribbon button, the centred label line, the animated look
// of a button, the square icon button, the icon-and-text button and the command's context menu.
// Each is laid out and drawn anew every frame at the toolkit's cursor; only the toolkit's per-id
// animation values and the open state of a context menu outlive a frame.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/canvas/state.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace widgets {

// What a button reports for this frame.
struct Response {
    ScreenRect rect;
    unsigned id = 0;         // the toolkit id of the control
    bool hovered = false;    // the pointer is over it
    bool pressed = false;    // a pointer button went down on it and is still down
    bool clicked = false;    // a primary click, or the keyboard's activation
    bool secondary = false;  // a secondary click
};

// How a button looks at this moment of its hover and press animations.
struct DrawnState {
    float stroke_width = 0;
    theme::Rgba stroke{0, 0, 0, 0};
    theme::Rgba fill{0, 0, 0, 0};
    theme::Rgba text{0, 0, 0, 0};
    float expansion = 0;  // how far the drawn background reaches beyond the control
};

// The look from the hover and press animations: the themed fill (hover and pressed fills), or
// with `standard` the toolkit's own button look.
DrawnState drawn_state(const Response& r, bool standard);

// One line of `text` centred on `centre` with its top at `top`, followed when `arrow` by the
// drop-down arrow (3 points after the text, 10 wide).
void label_line(ImDrawList* dl, const std::string& text, fonts::Family family, float size, theme::Rgba colour,
                bool arrow, float centre, float top);

// The large ribbon button: the icon above a label of one or two lines (a line feed breaks it),
// width × 66. It runs `id` with `args` when clicked and enabled, unless it opens a menu (then the
// caller opens it on a click). A secondary click opens the command's menu.
Response big_button(WidgetContext& ctx, std::string_view icon, std::string_view label, std::string_view id,
                    nlohmann::json args, bool opens_menu, bool checked);
// The small ribbon button, 22 high: the icon, and the label to its right when given. `name` is
// its tooltip title, key-tip label and accessible name.
Response small(WidgetContext& ctx, std::string_view icon, std::optional<std::string_view> label, std::string_view name,
               std::string_view id, nlohmann::json args, bool checked);
// A 22 × 22 icon-only button with a plain tooltip; the caller acts on a click.
Response icon_button(std::string_view icon, const std::string& hover);
// An icon and a text (shown as given) side by side in the toolkit's standard button look.
Response icon_text_button_with(std::string_view icon, const std::string& text, fonts::Family family, float size,
                               bool arrow);

// The icon of a control made from a bare command id (the Quick Access Toolbar, the user's own
// ribbon groups): the name a few commands have of their own, else the id's part after its last
// "." (the whole id without one). The result is the table's text or a slice of `id`.
std::string_view command_icon(std::string_view id);

// Registers a control's key-tip badge while the codes of its tab's controls show. The control
// is found among the tab's key-tip targets by its command id (never by "ui.dialog", which many
// share), else by its English label, else by a target label its label begins with.
void keytip_badge(const ScreenRect& rect, std::string_view id, std::string_view label);

// The items of the ribbon's customisation menus: "Customize the Ribbon…" and "Customize Quick
// Access Toolbar…", each opening the customisation dialog on its page.
void customize_menu_items(WidgetContext& ctx);

}  // namespace widgets
}  // namespace quirewell::interface
