#pragma once
// Table borders dragged with the mouse: a press on a column border, a row border or the small
// handle past a table's bottom-right corner starts a drag, the planned result shows as dashed
// lines while it lasts, and the release runs one `table.resizeDrag`. A double click on a column
// border runs `table.fitColumn`.
#include <cstddef>
#include <optional>

#include "engine/cmd/table/resize.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::table_resize {

// A border drag in progress (page points).
struct ResizeDrag {
    engine::cmd::table_resize::ResizeTarget target;
    std::size_t page = 0;
    frame::Point start;  // the press
    frame::Point now;    // the pointer now
    bool from_ruler = false;
};

// The pointer: true when the event was the drag's (a press on a border starts one).
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);

// The pointer's shape over a border or during a drag (the toolkit's cursor number).
std::optional<int> cursor(const canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);

// The corner handle of the table under the pointer, or the dashed preview of the drag.
void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale);

// Starts a drag from a ruler grip at a page point (a border within 1 pt); true when it did.
bool grab(canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, float x, float y);
// The drag when it is on that page and concerns the table holding the caret.
const ResizeDrag* caret_drag(const canvas::CanvasContext& ctx, std::size_t page);
// Where a border of the caret's table on that page stands under the drag in progress: a column
// border at x (column) or the bottom of the row at y; the position itself without such a drag.
float moved(const canvas::CanvasContext& ctx, std::size_t page, bool column, float pos);
// Whether a column border of the caret's table on that page is dragged with Alt held.
bool measuring(const canvas::CanvasContext& ctx, std::size_t page);

}  // namespace quirewell::interface::table_resize
