// The command records of the `table_mouse` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/table/mouse.hpp"

namespace quirewell::engine::cmd::table_mouse {

// Returns the records that tie four mouse command names to their handlers, along with a title, a
// command path and help text for the arguments. The handlers are only named here, so nothing runs
// when the list is built. All four take a 0-based page and a point in page points; a drag adds
// `toX` and `toY`, optional for selecting and required for moving a table.
std::vector<CommandSpec> specs() {
    // The order is the registry order, so a new record's place in the list matters. The last flag
    // is false for `table.selectAt`, which is described as only selecting, and true for the three
    // described as changing the table.
    return {
        {"table.selectAt", "Select Table Cells by Clicking", "Table Layout › Table › Select", "",
         R"~({"page": n, "x": pt, "y": pt, "toX"?: pt, "toY"?: pt, "reach"?: pt} (a click in page points, 0-based page, on a selection area of a table in the caret's story: just above a column selects the column, left of a row the row, along a cell's left edge inside it the cell, the move handle past the top-left corner the table; with toX/toY (a drag) every column, row or cell from there to that point. `reach` (default 3) is the column borders' resize reach, which the cell areas keep clear of.))~",
         always, select_at, false},
        {"table.insertAt", "Insert Row or Column by Clicking", "Table Layout › Rows & Columns", "",
         R"~({"page": n, "x": pt, "y": pt, "reach"?: pt} (a click on a table's insert button: left of a row border adds a row there, above a column border a column; the new row or column is selected))~",
         always, insert_at, true},
        {"table.moveDrag", "Move Table by Dragging", "Table Layout › Table", "",
         R"~({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "reach"?: pt} (a drag from the move handle past a table's top-left corner: the table floats where it's dropped, the text wrapping around it; tables in the main text only))~",
         always, move_drag, true},
        {"table.fitColumn", "AutoFit Column by Double-Clicking", "Table Layout › Cell Size", "",
         R"~({"page": n, "x": pt, "y": pt, "reach"?: pt} (a double-click on a column border: the column left of it fits its contents and the columns right of it keep their widths, moving with the border, so the table narrows or widens (up to the right margin)))~",
         always, fit_column, true},
    };
}

}  // namespace quirewell::engine::cmd::table_mouse
