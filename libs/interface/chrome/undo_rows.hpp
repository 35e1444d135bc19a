#pragma once
// The Undo drop-down of the Quick Access Toolbar: the newest steps first, each row 20 points tall
// with no space between; hovering a row marks it and every newer row above it as one block, and
// a click undoes that many steps at once.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"

namespace quirewell::interface::chrome {

// The row texts: each step name translated (a name without a translation stays as it is).
std::vector<std::string> undo_list_rows(const std::vector<std::string>& step_names);

// Paints the rows the drop-down laid out: with a row hovered, that row and every row above it
// filled in `highlight`; each text 12 points, 6 in from the row's left edge, vertically centred
// and cut 6 before its right edge. Rows without both a rectangle and a text are left out.
void undo_rows(const std::vector<std::string>& texts, const std::vector<ScreenRect>& rects,
               std::optional<std::size_t> hovered, theme::Rgba text, theme::Rgba highlight);

// The drop-down's content, drawn into the open popup: the newest 100 steps in a list 210 points
// wide that scrolls beyond 18 rows, and the footer saying how many steps a click undoes. A click
// on a row runs edit.undoTo with the count of rows marked and closes the popup.
void undo_list(ZuvaApp& app);

}  // namespace quirewell::interface::chrome
