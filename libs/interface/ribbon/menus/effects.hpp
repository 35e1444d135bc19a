#pragma once
// The effect menus of ZuvaArt text and of shapes: the preset style gallery, the text fill and
// outline menus, the Shadow, Glow and Reflection sub-menus and the Shape Effects menu. Every
// item is a preset with fixed arguments for its command.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "doc/props/color.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::wordart_menus {

// What a cell of the two galleries shows: a ZuvaArt style's letter "A" in the preset's look
// (from the theme colours), or the guide lines of a text box bent by a warp (in `line`).
struct StyleItem {
    std::string_view key;
    const std::vector<doc::props::Rgb>& theme;
};
struct WarpItem {
    std::string_view key;
    theme::Rgba line;
};
using CellItem = std::variant<StyleItem, WarpItem>;
// One `w` × `h` cell at the cursor: the hover or surface fill, a border inside its edge, the
// item painted 3 inside, and the translated `label` as hover text. An unknown key leaves the
// cell empty. True when clicked.
bool cell(const char* label, const CellItem& item, float w, float h);

// The eight ZuvaArt presets in a grid four to a row (cells 40 × 36), each a letter painted in the
// preset's fill, outline, shadow, glow and reflection; a click runs `id` with {"style": preset}.
void style_gallery(ribbon::RibbonContext& ctx, std::string_view id);
// "No Transform" and the twelve preset warps four to a row (cells 46 × 32), each drawn as the
// outline of a bent text box; a click runs "zuvaArt.transform" with {"preset": preset}.
void transform_menu(ribbon::RibbonContext& ctx);
// "Automatic", "No Fill", the colour grid and the four gradients for the text fill.
void fill_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors);
// A text outline in effect: its colour and its width in points.
using CurrentOutline = std::pair<doc::props::Rgb, float>;
// The text outline (colour and width) of the first run of the one selected object's text, else of
// the selection's story; none when it has no coloured outline.
std::optional<CurrentOutline> current_outline(const ribbon::RibbonContext& ctx);
// "Automatic", "No Outline", the colour grid (keeping the current width, 0.75 when none), a
// separator and the "Weight" sub-menu.
void outline_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors,
                  const std::optional<CurrentOutline>& outline);
// The sub-menus "Shadow", "Glow" and "Reflection" of ZuvaArt text, and "Transform" when `transform`.
void effects_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors, bool transform);

}  // namespace quirewell::interface::wordart_menus

namespace quirewell::interface::ribbon {

// The Shape Effects menu: "Shadow", "Glow" (with the shape's glow size for its colours) and "Soft Edges".
void shape_effects_menu(ribbon::RibbonContext& ctx, const std::vector<doc::props::Rgb>& theme_colors,
                        std::optional<float> glow);

}  // namespace quirewell::interface::ribbon
