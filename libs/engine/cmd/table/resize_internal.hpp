#pragma once
// The per-row width step of a column border move limited to selected rows, shared by the drag
// planner and its tests. Internal to the engine.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quirewell::engine::cmd::table_resize::detail {

// A row's part in a column border move limited to selected rows: its cell widths between the
// grid borders it lists (each at least 0) and the cell whose right border is dragged.
struct RowWidths {
    uint32_t row = 0;
    std::vector<float> widths;
    std::size_t cell = 0;
};
// None when the row lacks the dragged border `index`, begins at it, or lists a border that
// `borders` (page x by grid border) lacks.
std::optional<RowWidths> row_widths(const std::vector<float>& borders, uint32_t index, uint32_t row,
                                    const std::vector<uint32_t>& row_borders);

}  // namespace quirewell::engine::cmd::table_resize::detail
