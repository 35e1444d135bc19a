#pragma once
// Appending a laid-out row to an item list, which table rows, boxes and page tables share.
// Internal to layout.
#include <cstddef>
#include <vector>

#include "layout/table/table.hpp"

namespace quirewell::layout::table {

// Appends a laid-out row to an item list, moved by (dx, dy). The fills of the row's own cells
// go in at `under`, beneath everything the table has put on the list before them, so that no
// cell's shading covers the edges or text of the cells beside and above it; `under` moves on
// past them. The caller starts `under` at the list's end when the table starts on that list.
void append_row(std::vector<Placed>& items, const RowLayout& row, float dx, float dy, std::size_t& under);

}  // namespace quirewell::layout::table
