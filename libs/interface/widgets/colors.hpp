#pragma once
// Colours the user picks: the text form they travel in, the reader of typed colour text, the
// HSL conversions, the recent list, the colour targets of the commands, the drop-down palette
// and the colour dialog ("More Colors…").
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/props/color.hpp"
#include "engine/json_util.hpp"
#include "interface/forward.hpp"
#include "interface/widgets/color_grid.hpp"
#include "interface/widgets/memory.hpp"

namespace quirewell::interface {

namespace colors {

using doc::props::Rgb;

// Reads colour text: "#abc", "0xFFC000", "C00000", "rgb(255, 0, 128)", "1 2 3" and the like.
std::optional<Rgb> parse(std::string_view text);
// Hue in degrees, saturation and lightness from 0 to 1.
Rgb from_hsl(float hue, float sat, float lum);

// Puts the colour at the front of the recent list (at most 10 entries); no colour, no change.
void push_recent(std::vector<std::string>& list, std::string_view text);
// The distinct colours of the recent list, newest first, at most 10.
std::vector<Rgb> recent(const std::vector<std::string>& list);

// Where a colour picked from a command's drop-down goes.
struct Target {
    std::string id;
    engine::JsonBox params;
    std::string pointer;   // JSON pointer into `params` where the colour text goes
    uint8_t remember = 0;  // 1: the remembered font colour, 2: the remembered shading colour

    static Target cmd(std::string id);
    static Target at(std::string id, engine::Json params, std::string pointer);
    // The command and its filled arguments. A target always yields them: a colour meant for a
    // dialog field never reaches a target (`apply` hands it to the field).
    std::optional<std::pair<std::string, engine::Json>> command(std::string_view text) const;
};

// A dialog colour field that asked for the colour dialog.
using FieldId = uint32_t;

// A dialog colour field's call for the colour dialog: the field and the colour of its text
// (none when the text is no colour).
struct FieldRequest {
    FieldId field = 0;
    std::optional<Rgb> current;
};
// The colour the colour dialog picked for a dialog colour field, as "RRGGBB", kept under the
// field's own id until the field takes it.
struct FieldResult {
    std::string text;
};

// A field's call for the colour dialog waits in the toolkit's memory (a `FieldRequest`, taken
// by the dialog step in the same frame); the colour picked for a field waits as a `FieldResult`
// under the field's id, taken by the field in its next frame.
// Removes the value of type T kept under `id` and gives it, or none when there is none.
template <class T>
std::optional<T> take(ImGuiID id) {
    std::optional<T> kept = memory::get<T>(id);
    if (kept) memory::remove<T>(id);
    return kept;
}

// Delivers a picked colour: to a dialog colour field, as its `FieldResult` (and a repaint, so
// that the field takes it); to a command's target, as the remembered colour first, then the command.
void apply(widgets::WidgetContext& ctx, const std::variant<Target, FieldId>& target, std::string_view text);
// Replaces `text` with the colour waiting for the field, if any, and forgets that colour.
void take_field(widgets::WidgetContext& ctx, FieldId field, std::string& text);

// ---- the drop-down ----

enum class Pick { none, colour, more };
struct PaletteResult {
    Pick kind = Pick::none;
    std::string text;
};
// The theme grid, the standard colours, the recent colours (the published copy of the recent
// list) and "More Colors…".
PaletteResult palette(const std::vector<Rgb>& theme_colors);
// The drop-down body of a command's colour target, which it takes over; a pick or "More Colors…"
// closes the drop-down. Each swatch is noted in the open menu's inspection as a cell with the
// command and arguments it runs.
void menu(widgets::WidgetContext& ctx, const std::vector<Rgb>& theme_colors, Target target);
// The drop-down body of a dialog colour field: a picked colour replaces `text`; "More Colors…"
// leaves a `FieldRequest` for the colour dialog. True when it should close.
bool field_menu(const std::vector<Rgb>& theme_colors, FieldId field, std::string& text);

// ---- the colour dialog ----

enum class Model : uint8_t { rgb, hsl };

struct ColorsDialog {
    std::string hex;
    std::variant<Target, FieldId> target;
    std::optional<Rgb> current;
    float hue = 0, sat = 0, lum = 0;
    uint8_t tab = 0;  // 0 Standard, 1 Custom
    Model model = Model::rgb;
    Rgb rgb;

    ColorsDialog(std::variant<Target, FieldId> target, std::optional<Rgb> current);
    void set_rgb(Rgb colour);
    // Reads typed text; a colour updates `rgb` and HSL but leaves `hex` as typed.
    std::optional<Rgb> set_text(std::string_view text);
};

// The 127 cells of the hexagon palette, top row first: axial q, r and the colour.
struct Cell {
    int q = 0, r = 0;
    Rgb rgb;
};
std::vector<Cell> honeycomb();
// The 15 greys of the row under the palette, white first.
std::array<Rgb, 15> greys();

// Whether a colour dialog stayed open through the last frame that drew it: Enter and Escape are
// then its keys, not those of a dialog under it.
bool is_open();
// The colour dialog step of each frame: draws the open dialog and carries out OK.
void show(widgets::WidgetContext& ctx);
// The New/Current preview: the new colour over the colour the dialog started from, each half
// of a 64 by 72 swatch, labelled in the small text style.
void preview(const ColorsDialog& dialog, const theme::Tokens& tokens);
// OK: the colour joins the recent list and goes to the dialog's destination.
void finish(widgets::WidgetContext& ctx, const ColorsDialog& dialog);

}  // namespace colors
}  // namespace quirewell::interface
