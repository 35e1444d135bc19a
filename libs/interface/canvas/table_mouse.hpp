#pragma once
// The table aids of the canvas: the move handle past a table's top-left corner (drag it to float
// the table elsewhere, click it to select the table), the insert buttons at row borders left of
// the table and at column borders above it, and the selection strips where the pointer turns into
// a small arrow and a click or drag selects columns, rows or cells. What a point is on is the
// engine's; this module draws the aids, sets the pointer and runs the table mouse commands.
#include <cstddef>
#include <optional>

#include "engine/cmd/table/mouse.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::table_mouse {

using Spot = engine::cmd::table_mouse::Spot;

// A press on a move handle or a selection strip, held (page points).
struct TableMouseDrag {
    engine::cmd::table_mouse::Target target;
    std::size_t page = 0;
    frame::Point start;  // the press
    frame::Point now;    // the pointer now
    frame::Point sent;   // the drag end last sent with table.selectAt
    float reach = 0;
};

// The pointer: true when the event was the aids' (an insert button, a handle or a strip).
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);
// The pointer's shape over an aid or during a gesture (the toolkit's cursor number).
std::optional<int> cursor(const canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);
// The aid under the pointer, or the gesture's feedback.
void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale);

// The pictures: the move handle in a screen rectangle, an insert button at its centre with the
// guide line from the table edge along the new row or column, and a selection arrow whose tip is
// at (x, y).
void move_handle(ImDrawList* dl, const ScreenRect& r, uint32_t arrow, uint32_t outline);
void insert_button(ImDrawList* dl, uint32_t colour, float cx, float cy, float x0, float y0, float x1, float y1,
                   float scale);
void arrow(ImDrawList* dl, Spot::Kind kind, bool dark_pages, float x, float y);

}  // namespace quirewell::interface::table_mouse
