#pragma once
// Where the colour grid puts its swatches, shared by the widget kit's colour menus and the
// ribbon's effect menus, which note the drawn swatches as a menu's entries for scripts.
#include <vector>

#include <imgui.h>

#include "interface/widgets/color_grid.hpp"

namespace quirewell::interface::widgets {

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
