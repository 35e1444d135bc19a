#pragma once
// Measures of placed items that page flow, tables and text boxes share. Internal to layout.
#include <cstddef>
#include <vector>

#include "layout/page/records.hpp"

namespace quirewell::layout {

// The height of lines l0..l1 of a paragraph (0 for an invalid range).
float lines_height(const para::ParaLayout& pl, std::size_t l0, std::size_t l1);
// The longest horizontal line of a story laid out for measuring: its text, the paragraph's
// indents and the line's offset in its item (a cell's text stands in from the table's edge).
float longest_line(const std::vector<Placed>& items);

}  // namespace quirewell::layout
