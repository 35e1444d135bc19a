#pragma once
// The colour grid of the colour drop-downs: theme colours with their tints and shades, then the
// standard colours; each colour a small clickable swatch.
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "doc/props/color.hpp"

namespace quirewell::interface::widgets {

// A 15 × 15 point square of the colour; true when clicked.
bool swatch(const char* id, doc::props::Rgb rgb);
// Draws "Theme Colors", the grid, "Standard Colors" and their row; the clicked colour as
// "RRGGBB", or none.
std::optional<std::string> color_grid(const std::vector<doc::props::Rgb>& theme_colors);

// A 15 × 15 swatch as drawn: its top-left corner on the screen and its colour.
struct SwatchCell {
    ImVec2 min;
    doc::props::Rgb rgb;
};
// Where `color_grid` draws its swatches, in drawing order, when it starts at the start of a line
// at `origin` (screen position) in the current window and font; `end` gets the cursor after it.
// For what notes the drawn swatches (a menu's entries for scripts): the grid draws them with no
// entries of their own, so a script could find no colour of an open menu to pick.
std::vector<SwatchCell> color_grid_cells(ImVec2 origin, const std::vector<doc::props::Rgb>& theme_colors,
                                         ImVec2* end = nullptr);
// The cursor's next line after an item `height` high at `y`, as the toolkit places it.
float next_line(float y, float height);

}  // namespace quirewell::interface::widgets
