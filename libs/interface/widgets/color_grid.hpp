#pragma once
// The colour grid of the colour drop-downs: theme colours with their tints and shades, then the
// standard colours; each colour a small clickable swatch.
#include <optional>
#include <string>
#include <vector>

#include "doc/props/color.hpp"

namespace quirewell::interface::widgets {

// A 15 × 15 point square of the colour; true when clicked.
bool swatch(const char* id, doc::props::Rgb rgb);
// Draws "Theme Colors", the grid, "Standard Colors" and their row; the clicked colour as
// "RRGGBB", or none.
std::optional<std::string> color_grid(const std::vector<doc::props::Rgb>& theme_colors);

}  // namespace quirewell::interface::widgets
