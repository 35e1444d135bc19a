#pragma once
// The colour grid of the colour drop-downs: theme colours with their tints and shades, then the
// standard colours; each colour a small clickable swatch.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doc/props/color.hpp"

namespace quirewell::interface::widgets {

// A 15 × 15 point square of the colour; true when clicked.
bool swatch(const char* id, doc::props::Rgb rgb);
// The ten columns in the order light 1, dark 1, light 2, dark 2, accents 1 to 6 of the given
// theme colours (dark 1, light 1, dark 2, light 2, accents), each with three tints and two shades.
std::vector<std::vector<doc::props::Rgb>> theme_grid(const std::vector<doc::props::Rgb>& theme_colors);
// Draws "Theme Colors", the grid, "Standard Colors" and their row; the clicked colour as
// "RRGGBB", or none. `drawn`, when given, is called after each swatch with its colour, while the
// swatch is the last drawn toolkit item (so that a menu can note it with its rectangle).
std::optional<std::string> color_grid(const std::vector<doc::props::Rgb>& theme_colors,
                                      const std::function<void(doc::props::Rgb)>& drawn = {});

}  // namespace quirewell::interface::widgets
