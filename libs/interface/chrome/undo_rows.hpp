#pragma once
// The rows of the Undo drop-down: the newest steps first, each 20 points tall with no space
// between; hovering a row marks it and every newer row above it as one block.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "interface/chrome/theme.hpp"
#include "interface/geometry.hpp"

namespace quirewell::interface::chrome {

// The row texts: each step name translated (a name without a translation stays as it is).
std::vector<std::string> undo_list_rows(const std::vector<std::string>& step_names);

struct UndoRowsDrawn {
    std::optional<std::size_t> hovered, clicked;
    std::vector<float> tops;        // each row's top edge, in screen points
    std::vector<ScreenRect> rects;  // each row's rectangle: the full width, 20 points high
};
// Draws the rows `width` points wide, marking the hovered row and every row above it in
// `highlight`; texts 12 points, 6 in from either edge and cut there.
UndoRowsDrawn undo_rows(const std::vector<std::string>& texts, float width, theme::Rgba text, theme::Rgba highlight);

}  // namespace quirewell::interface::chrome
