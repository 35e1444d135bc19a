#pragma once
// The test of a line hidden under the next, which caret moves and point hits share. Internal to
// layout.
#include <cstddef>
#include <vector>

#include "layout/hit/hit.hpp"

namespace quirewell::layout::hit {

// Whether line `i` of the page's lines is an empty paragraph's with a later paragraph's line
// standing over it: an empty paragraph that ends a section before a continuous one takes no room,
// and the next line lies on it. Clicks and moves up and down go to the line that shows.
bool hidden_under_next(const std::vector<LineHit>& lines, std::size_t i);

}  // namespace quirewell::layout::hit
