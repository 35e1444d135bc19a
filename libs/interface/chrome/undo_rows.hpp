#pragma once
// The Undo drop-down of the Quick Access Toolbar: the newest steps first, each row 20 points tall
// with no space between; hovering a row marks it and every newer row above it as one block, and
// a click undoes that many steps at once.

#include "interface/forward.hpp"

namespace quirewell::interface::chrome {

// The drop-down's content, drawn into the open popup: the newest 100 steps in a list 210 points
// wide that scrolls beyond 18 rows, and the footer saying how many steps a click undoes. A click
// on a row runs edit.undoTo with the count of rows marked and closes the popup.
void undo_list(ZuvaApp& app);

}  // namespace quirewell::interface::chrome
