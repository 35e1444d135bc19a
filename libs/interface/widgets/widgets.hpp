#pragma once
// Small widgets shared by the chrome: hit areas, icon buttons, command buttons' texts and the
// customisation menus.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <nlohmann/json_fwd.hpp>

#include "engine/forward.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace widgets {

struct Response;

// A part of the window disabled as the toolkit disables one, and drawn faded by the toolkit's
// disabled opacity, what is drawn by hand on the window's draw list included (the toolkit's own
// look reaches only its own widgets). While `on` is false it changes nothing.
class Faded {
public:
    explicit Faded(bool on);
    ~Faded();
    Faded(const Faded&) = delete;
    Faded& operator=(const Faded&) = delete;

private:
    ImDrawList* dl_ = nullptr;
    int from_ = 0;
};

// A part of the window `width` wide, its least and its most width both: what is drawn inside
// between this and the end of the block lays out within that width (the room it has, and where
// wrapped text and rows laid out from the right end) and is cut at its right edge; the part takes
// the whole width when its content is narrower. The toolkit has no such bound of its own (a
// window that fits its content grows with it): the part is a table of one column that wide.
class FixedWidth {
public:
    FixedWidth(const char* id, float width);
    ~FixedWidth();
    FixedWidth(const FixedWidth&) = delete;
    FixedWidth& operator=(const FixedWidth&) = delete;

private:
    bool open_ = false;
};

// A vertically scrolling area as high as what it held in the last frame, at most `cap` points:
// `body` is drawn inside. `width` 0 makes it as wide as its content was in the last frame (and
// the scroll bar when the content is taller than `cap`). The toolkit's child windows take a fixed
// size only; this one follows its content.
void scroll_area(const char* name, float width, float cap, const std::function<void()>& body);
// Leaves `points` of space between the item drawn before and the item drawn next: the toolkit
// already puts its item spacing (the style's ItemSpacing.y) between two items, so the gap between
// them becomes `points` plus that spacing, as "add space" does between two controls. A space
// smaller than the spacing is made by stepping back up, never above the window's first line.
void space(float points);
// An invisible click target with a tooltip (none when empty); true when clicked.
bool hit(const char* id, const ImVec2& pos, const ImVec2& size, const std::string& tooltip);
// A text in the current font with `spacing` points added between each two characters: its width
// (0 for an empty text), and drawing it with its top-left corner at `pos`. The height is the
// font's line height, as for text without spacing.
float spaced_text_width(std::string_view text, float spacing);
void spaced_text(ImDrawList* dl, const ImVec2& pos, ImU32 colour, std::string_view text, float spacing);
// The toolkit's plain controls as the kit draws them: each is also noted for screen readers
// (`a11y::note_item`) under its label up to "##", with its state. Dialogs, panes and menus draw
// their buttons, check boxes, radio buttons and text fields through these.
bool button(const char* label, const ImVec2& size = ImVec2(0, 0));
// The accent-filled push button of dialogs (their default action), captioned `caption` (already
// translated) in the text-on-accent colour; true when clicked or activated from the keyboard.
bool primary_button(const std::string& caption);
// A button that stays in while `on`: drawn in the accent's tint while on, and noted as a toggle
// button shown checked while on. True when clicked; the caller flips what it shows.
bool toggle_button(const char* label, bool on, const ImVec2& size = ImVec2(0, 0));
// Called once the frame is drawn, before the toolkit renders it: keeps the frame's tooltip
// hidden until the pointer has rested for the tooltip delay (`theme::controls`), counted from the
// first frame that asked for one at `now` seconds. Gives the seconds still to wait while hidden.
std::optional<float> delay_tooltips(double now);
bool small_button(const char* label);
bool check(const char* label, bool* value);
bool radio(const char* label, bool active);
// A drop-down list showing `preview`: noted as a combo box whose value is the text it shows (not
// editable: nothing is typed into it). True while the list is open; the rows drawn until
// `combo_end` (called only then) are noted as its children. The box stays the toolkit's last item
// after either call, so that what follows (a tooltip, a recorded rectangle) finds the box.
bool combo_begin(const char* label, const char* preview, int flags = 0);
void combo_end();
// An entry of an open popup menu, with `shortcut` at its right: noted as a menu item, or with
// `checked` as a check menu item ticked while it is true; greyed and inert unless `enabled`.
bool menu_item(const char* label, const char* shortcut = nullptr, std::optional<bool> checked = std::nullopt,
               bool enabled = true);
// A sub-menu entry: noted as a menu whose entries are those drawn in the sub-menu while it is
// open. True while open; then the sub-menu is drawn and `end_menu` called.
bool begin_menu(const char* label);
void end_menu();
// A slider over `value` from `min` to `max`, its number shown with `format`: noted as a slider
// with its value and ends, named by `name` (already translated) or, without one, by its id up to
// "##" or the label drawn before it.
bool slider(const char* id, float* value, float min, float max, const char* format, int flags = 0,
            std::string_view name = {});
// A list row: noted as a list item, shown selected when `selected`, its label then drawn in the
// selection's stroke colour (`theme::visuals`).
bool selectable(const char* label, bool selected = false, int flags = 0, const ImVec2& size = ImVec2(0, 0));
// A list row whose label is a document's text (a heading, a style name), drawn whole: a "##" in
// it is text, where `selectable` would end the label there.
bool text_selectable(std::string_view text, bool selected = false, int flags = 0, const ImVec2& size = ImVec2(0, 0));
// The toolkit's tooltip window with the corners of the theme's menus and pop-ups, set to a
// formatted text.
void tooltip(const char* format, ...) IM_FMTARGS(1);
// A text that opens something when clicked, drawn in the theme's link colour; true when clicked.
bool link(const char* label);
// A row that wraps, which the toolkit lacks: called before every item of the row but the first,
// with the width of the item about to be drawn. The item stays on the line when it fits in the
// room left before the right edge of the content, else it starts the next line. The content is
// taken to be at least `least_room` wide: a window that sizes itself to its content does not
// know its width in its first frame, and its rows would wrap there at every item. `spacing` is
// the gap before the item when it stays on the line (negative: the style's item spacing).
void wrap_same_line(float next_width, float least_room = 0, float spacing = -1);
// The widths a button and a radio button with this label take (the label up to "##").
float button_width(std::string_view label);
float radio_width(std::string_view label);
// A text field over a buffer of `size` bytes: noted as an entry showing its text, or with the
// password flag as a password field that shows none. A field whose id names nothing (only
// "##…") takes its name from the label drawn before it (`a11y::label_next`) or from its hint.
bool text_field(const char* id, char* buffer, std::size_t size, int flags = 0,
                ImGuiInputTextCallback callback = nullptr, void* user_data = nullptr);
bool text_field_hint(const char* id, const char* hint, char* buffer, std::size_t size, int flags = 0,
                     ImGuiInputTextCallback callback = nullptr, void* user_data = nullptr);
// Whether a field was asked for the keyboard in the frame drawn last (by a dialog opening, a
// pane's search box, Tab) and takes it in the coming frame. The toolkit drops what is typed in
// the frame a field takes the keyboard: typing waits that one frame.
bool field_taking_keyboard();
// A one-line text field editing `text` in place, whatever its length; true when it changed.
// With `tabbed`, it is set when Tab was pressed in the field this frame. Noted as `text_field`.
bool line_field(const char* id, std::string& text, int flags = 0, const char* hint = nullptr, bool* tabbed = nullptr);
// The same with several lines, `width` × `height` (0 takes the toolkit's default).
bool text_area(const char* id, std::string& text, float width, float height, int flags = 0);
// A text cut with a trailing ellipsis to `width` in the current font.
std::string fit_text(const std::string& text, float width);
// The most characters a label, a list row or a tooltip shows of a text from a document (a style
// name, an author, a heading): about four thousand vertices drawn, wrapped or not.
inline constexpr std::size_t kLabelChars = 1000;
// The first `most` characters of `text`, cut between characters, with "…" after a text that was
// cut; the text itself when it is no longer.
std::string bounded(std::string_view text, std::size_t most = kLabelChars);
// The last safeguard before the frame is handed to the renderer: a window whose drawing took more
// vertices than 16-bit indices reach (a very long text that something drew wrapped, whatever
// drew it) is drawn empty in this frame, with a warning, instead of ending the program.
void drop_overfull_drawings();

// Whether a command can run now: the one enablement rule of the controls. With no document open
// only the ids that work without one; a registered command by its enabled test; a citation
// command while no other runs; crop while it can be switched; text-box linking as the link
// command; any other interface id (and the interface's table pens) always; nothing else.
bool enabled(const WidgetContext& ctx, std::string_view id);
// A key-map chord as shown, in this platform's words: "Mod+" becomes "Ctrl+" and the chord's
// "Ctrl+" (the Super key here) becomes "Super+"; the key name, the other modifiers and their
// order stay.
std::string key_text(std::string_view chord);
// The shown form of the first chord that leads to the command now (a default one still its,
// else the user's own); empty when none does.
std::string shortcut_text(const WidgetContext& ctx, std::string_view id);
// The hover tooltip of a command control, shown while `hovered`: the title with the first chord
// that runs the command (semibold), where the command lives in the ribbon and, when its enabled
// test refuses it now, "Not available right now". Ids the registry does not hold show only their
// title.
void tooltip(const WidgetContext& ctx, bool hovered, const std::string& title, std::string_view id);
// The command a ribbon button of `id` runs: Crop switches cropping on the page on and off (the
// crop command itself, run without its settings, would remove the picture's crop).
std::string_view button_command(std::string_view id);

// The themed background of a control from `min` to `max` for its state (corner radius 4): the
// pressed fill while held (with the accent outline when checked), the checked fill with the
// accent outline, the hover fill, or nothing.
void bg(ImDrawList* dl, const ImVec2& min, const ImVec2& max, bool hovered, bool held, bool checked,
        const theme::Tokens& t);

// A two-part command button: a 24 × 22 main part with `icon` (and under it a colour bar when
// `bar` is given) that runs `id` with `args` and then gives the keyboard back to the pages (for
// ids outside "ui."), and an 11 × 22 arrow part whose clicks open and close the menu `menu`
// draws. `label` (translated here) is its tooltip; a right click on the main part opens the
// command's Quick Access Toolbar menu. Screen readers see the main part as a button named by
// `label`, the open menu beneath it.
void split(WidgetContext& ctx, std::string_view icon, const std::string& label, std::string_view id,
           const nlohmann::json& args, bool checked, std::optional<theme::Rgba> bar, const std::function<void()>& menu);

// The popup `popup_id` (opened by the caller) with "Customize the Ribbon…" and "Customize Quick
// Access Toolbar…".
void customize_menu(WidgetContext& ctx, const char* popup_id);
// The right-click menu of a command control, opened by a secondary click on `response`:
// "Remove from Quick Access Toolbar" for a command on the toolbar, else "Add to Quick Access
// Toolbar" for a registered command (an interface id gets neither), then a separator for a
// registered command, then the two customisation items.
void command_menu(WidgetContext& ctx, const Response& response, std::string_view command);

}  // namespace widgets
}  // namespace quirewell::interface
