#pragma once
// Drawing tables with the pen and taking borders away with the eraser: a rectangle outside any
// table becomes a one-cell table, a straight line across cells splits them, and the eraser
// merges two cells that make one rectangle or hides the border between them.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/command.hpp"
#include "layout/forward.hpp"

namespace quirewell::doc::table {
struct Row;
}

namespace quirewell::engine::cmd::table_draw {

using table_resize::CellBox;

// Handlers of `table.draw` and `table.eraser`.
CmdResult draw(Session& s, const Json& args);
CmdResult eraser(Session& s, const Json& args);

// Ends every pen and eraser edit: the caret into the table's cell (indices clamped; where the
// table is gone the selection stays) and the table's paragraphs laid out again.
CmdResult finish(Session& s, doc::StoryRef story, const doc::Path& table, std::size_t row, std::size_t cell);

// The innermost table with a cell box holding the point (edges included; the later of equally
// deep ones): its story and path.
std::optional<std::pair<doc::StoryRef, doc::Path>> table_at(const std::vector<CellBox>& boxes, float x, float y);

// The first and last row of the vertical merge the cell takes part in ((row, row) when none).
std::pair<std::size_t, std::size_t> vgroup(const std::vector<doc::table::Row>& rows, std::size_t row, std::size_t cell);

// A cell's place in table coordinates: its merge's rows and its grid columns [first, end).
struct CellExtent {
    std::size_t first_row = 0, last_row = 0;
    std::size_t first_col = 0, end_col = 0;
};
CellExtent logical(const std::vector<doc::table::Row>& rows, std::size_t row, std::size_t cell);
// The rows over which two side-by-side cells line up cell for cell, or none.
std::optional<std::pair<std::size_t, std::size_t>> aligned_rows(const std::vector<doc::table::Row>& rows,
                                                                const CellExtent& a, const CellExtent& b);
// Sets the cell border sides along one grid line to none: a column border `at` over rows
// [from, to] (vertical), or the border above row `at` over grid columns [from, to).
void hide_edge(std::vector<doc::table::Row>& rows, bool vertical, std::size_t at, std::size_t from, std::size_t to);

// The border between two cells of a table that the eraser takes at a point.
struct EraseTarget {
    doc::Path table;
    doc::StoryRef story;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::pair<std::size_t, std::size_t> first, second;  // (row, cell): left or upper, right or lower
    bool vertical = false;
};
// None when the point is not within 4 pt of a border between two cells of one table. The canvas
// highlights the target's segment, so what is shown is what a click takes.
std::optional<EraseTarget> erase_target(const std::vector<layout::Page>& pages, std::size_t page, float x, float y);

}  // namespace quirewell::engine::cmd::table_draw
