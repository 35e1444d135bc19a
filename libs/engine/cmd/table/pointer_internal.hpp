#pragma once
// Steps of the table mouse commands and the eraser: the row border a point left of a table
// names, and how near the eraser must be to a border.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/cmd/table/pointer.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd {

namespace table_mouse {
inline constexpr float kRowBorderReach = 3.5f;
// The border nearest to y among the rows' tops (border i) and bottoms (border i + 1), within
// `reach`; the earlier candidate wins a tie.
std::optional<uint32_t> nearest_row_border(const std::vector<table_resize::DrawnRow>& rows, float y,
                                           float reach = kRowBorderReach);
}  // namespace table_mouse

namespace table_draw {
// How near the eraser's point a border between two cells must be, points.
inline constexpr float kEraserReach = 4.0f;
// The failure of the eraser when no border lies within reach.
CmdError no_border_error();
}  // namespace table_draw

}  // namespace quirewell::engine::cmd
