// The command records of the `table` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/alt_text.hpp"
#include "engine/cmd/table/cell_format.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/data.hpp"
#include "engine/cmd/table/format.hpp"
#include "engine/cmd/table/properties.hpp"
#include "engine/cmd/table/quick.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/table/structure.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

// Selects part of the caret's table; outside a table, the refusal.
CmdResult select_part(Session& s, Pick::Kind kind) {
    // The focus end of the selection decides which cell counts as the caret's, even when a range
    // is selected. The result is an optional holding the table together with a row and a cell
    // index, so a single lookup supplies all that the selection below needs.
    const auto c = s.selection.focus.path.cell();
    // Without a cell there is nothing to dereference further down, so the handler returns the
    // error itself. The records that use this helper also name table::in_table as their condition,
    // but the helper does not depend on that condition having been tested before the call.
    if (!c) return std::unexpected(not_in_table_error());
    // The row and cell indices are passed for each kind, whatever part is asked for, so the
    // callers differ just in the Pick::Kind they hand over. For a focus in row 2, cell 1,
    // "table.selectRow" passes {row, 2, 1} and "table.selectCell" passes {cell, 2, 1}. Turning
    // that into a range is left to select_cells.
    return select_cells(s, c->table, Pick{kind, c->row, c->cell});
}

}  // namespace

// Builds a new vector on each call, so a caller owns its list and no state is shared between
// calls. The fields of a record are set by position: id, label, place in the ribbon, an empty
// string in all of these records, argument text, condition, handler and a closing flag. Two
// neighbouring strings that are swapped would still compile. The flag is false for the four select
// commands, which move the selection, and true for the commands that edit. "table.fromText" and
// "table.quick" use `always` as they need no table around the caret; the other records use
// table::in_table.
std::vector<CommandSpec> specs() {
    // The argument texts are raw strings with the delimiter ~ because some contain a closing
    // parenthesis followed by a quote, as in "=SUM(ABOVE)", which would end a plain raw string
    // early. Keep the delimiter when editing them. Small lambdas adapt functions whose second
    // parameter is not the Json arguments: row(s, false) inserts above and row(s, true) below, and
    // col follows the same pattern for left and right. Functions that already take a Session and a
    // Json are named directly.
    return {
        {"table.insertRowAbove", "Insert Above", "Table Layout › Rows & Columns", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return row(s, false); }, true},
        {"table.insertRowBelow", "Insert Below", "Table Layout › Rows & Columns", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return row(s, true); }, true},
        {"table.insertColumnLeft", "Insert Left", "Table Layout › Rows & Columns", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return col(s, false); }, true},
        {"table.insertColumnRight", "Insert Right", "Table Layout › Rows & Columns", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return col(s, true); }, true},
        {"table.deleteRow", "Delete Rows", "Table Layout › Rows & Columns › Delete", "", R"~({})~", table::in_table,
         del_row, true},
        {"table.deleteColumn", "Delete Columns", "Table Layout › Rows & Columns › Delete", "", R"~({})~",
         table::in_table, del_col, true},
        {"table.deleteTable", "Delete Table", "Table Layout › Rows & Columns › Delete", "", R"~({})~", table::in_table,
         del_table, true},
        {"table.deleteCells", "Delete Cells", "Table Layout › Rows & Columns › Delete", "", R"~({})~", table::in_table,
         delete_cells, true},
        {"table.merge", "Merge Cells", "Table Layout › Merge", "", R"~({})~", table::in_table, merge, true},
        {"table.split", "Split Cells", "Table Layout › Merge", "", R"~({"columns"?: n})~", table::in_table, split,
         true},
        {"table.splitTable", "Split Table", "Table Layout › Merge", "", R"~({})~", table::in_table, split_table, true},
        {"table.style", "Table Styles", "Table Design › Table Styles", "", R"~({"style": string})~", table::in_table,
         table::set_style, true},
        {"table.look", "Table Style Options", "Table Design › Table Style Options", "",
         R"~({"headerRow"?: bool, "totalRow"?: bool, "bandedRows"?: bool, "firstColumn"?: bool, "lastColumn"?: bool, "bandedColumns"?: bool})~",
         table::in_table, table::set_look, true},
        {"table.shading", "Shading", "Table Design › Table Styles", "", R"~({"color": "RRGGBB" | null})~",
         table::in_table, table::shading, true},
        {"table.borders", "Borders", "Table Design › Borders", "",
         R"~({"kind": "all|outside|inside|none|top|bottom|left|right", "width"?: pt, "color"?: "RRGGBB"})~",
         table::in_table, table::borders, true},
        {"table.cellAlign", "Alignment", "Table Layout › Alignment", "",
         R"~({"value": "topLeft|topCenter|…|bottomRight"})~", table::in_table, cell_align, true},
        {"table.textDirection", "Text Direction", "Table Layout › Alignment", "",
         R"~({"value"?: "horizontal|down|up"} (default: the next direction after the caret cell's))~", table::in_table,
         text_direction, true},
        {"table.autofit", "AutoFit", "Table Layout › Cell Size", "", R"~({"mode": "contents|window|fixed"})~",
         table::in_table, table::autofit, true},
        {"table.distributeColumns", "Distribute Columns", "Table Layout › Cell Size", "", R"~({})~", table::in_table,
         distribute_columns, true},
        {"table.distributeRows", "Distribute Rows", "Table Layout › Cell Size", "", R"~({})~", table::in_table,
         distribute_rows, true},
        {"table.columnWidth", "Table Column Width", "Table Layout › Cell Size", "",
         R"~({"width": pt} (every column the selection covers, the caret cell's without one; the table's preferred width is cleared so the columns get exactly this))~",
         table::in_table, set_column_widths, true},
        {"table.rowHeight", "Table Row Height", "Table Layout › Cell Size", "",
         R"~({"height": pt, "rule"?: "atLeast|exact"} (every row the selection covers, the caret's without one))~",
         table::in_table, row_height, true},
        {"table.repeatHeader", "Repeat Header Rows", "Table Layout › Data", "", R"~({})~", table::in_table,
         table::repeat_header, true},
        {"table.altText", "Alt Text", "Table Layout › Table › Properties", "",
         R"~({"text"?: string, "title"?: string} (empty clears))~", table::in_table, table::alt_text, true},
        {"table.sort", "Sort", "Table Layout › Data", "", R"~({"column"?: n, "descending"?: bool, "header"?: bool})~",
         table::in_table, table::sort_table, true},
        {"table.toText", "Convert to Text", "Table Layout › Data", "", R"~({"separator"?: "tab|comma|paragraph"})~",
         table::in_table, table::to_text, true},
        {"table.formula", "Formula", "Table Layout › Data", "", R"~({"formula"?: "=SUM(ABOVE)"})~", table::in_table,
         table::formula, true},
        {"table.selectTable", "Select Table", "Table Layout › Table › Select", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return select_part(s, Pick::Kind::table); }, false},
        {"table.selectRow", "Select Row", "Table Layout › Table › Select", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return select_part(s, Pick::Kind::row); }, false},
        {"table.selectColumn", "Select Column", "Table Layout › Table › Select", "", R"~({})~", table::in_table,
         select_column, false},
        {"table.selectCell", "Select Cell", "Table Layout › Table › Select", "", R"~({})~", table::in_table,
         [](Session& s, const Json&) { return select_part(s, Pick::Kind::cell); }, false},
        {"table.rtl", "Right-to-Left Table", "Table Layout › Table", "",
         R"~({"value"?: bool} (true: the first column stands at the right; without a value it toggles))~",
         table::in_table, table::rtl, true},
        {"table.properties", "Properties", "Table Layout › Table", "",
         R"~({"align"?: "left|center|right", "rtl"?: bool, "width"?: pt|null, "widthPct"?: percent, "indent"?: pt, "rowHeight"?: pt|null, "rowHeightRule"?: "atLeast|exact", "allowBreak"?: bool, "headerRow"?: bool, "columnWidth"?: pt, "cellWidth"?: pt|null, "valign"?: "top|center|bottom"} (row, column and cell settings apply to the caret's; without settings it returns the current ones))~",
         table::in_table, properties, true},
        {"table.fromText", "Convert Text to Table", "Insert › Tables", "", R"~({"separator"?: "tab|comma"})~", always,
         table::from_text, true},
        {"table.quick", "Quick Tables", "Insert › Tables", "", R"~({"kind"?: "calendar|tabular|matrix"})~", always,
         quick_table, true},
    };
}

}  // namespace quirewell::engine::cmd::table
