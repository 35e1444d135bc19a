#pragma once
// Table borders under the mouse: each table's border geometry on a page as it is drawn, the border
// or corner handle a drag takes hold of, the plan of a drag (new column widths, row heights and
// left-edge shift) and the command that applies it, `table.resizeDrag`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "engine/cmd/table/pointer.hpp"
#include "engine/command.hpp"
#include "geom/geometry.hpp"
#include "layout/forward.hpp"

namespace quirewell::doc::table {
struct Table;
}

namespace quirewell::engine::cmd::table_resize {

inline constexpr float kMinWidth = 6.0f;
inline constexpr float kMaxSize = 1584.0f;
inline constexpr float kMinHeight = 4.0f;
inline constexpr float kHandleSize = 6.0f;

// One laid-out cell piece of a page's body, in the order of the page's items.
struct CellBox {
    doc::Path path;  // of the table in its story
    doc::StoryRef story;
    geom::Rect rect;
    uint32_t row = 0;
    uint32_t cell = 0;  // in the row's cell list (not its grid column)
};
// The top-level cell pieces of a page's body (not those of headers, footers, groups or boxes).
std::vector<CellBox> cell_boxes(const layout::Page& page);

// How a column border's move is shared out: the right neighbour gives or takes the difference,
// only the column left of it changes, or the columns right of it share it in proportion.
enum class Share : uint8_t { Neighbour, Alone, Proportional };

struct Plan {
    std::vector<std::pair<uint32_t, float>> heights;  // (row, new height)
    std::vector<std::pair<uint32_t, std::vector<float>>> row_widths;
    std::optional<std::vector<float>> grid_widths;
    std::optional<float> left_shift;
};

// One table's border geometry on a page, with the border a drag takes hold of.
struct ResizeTarget {
    enum class Kind : uint8_t { Column, Row, Corner };
    Kind kind = Kind::Corner;
    uint32_t index = 0;  // a grid border (Column) or the row whose bottom is meant (Row)
    doc::Path path;
    doc::StoryRef story;
    std::vector<float> borders;  // page x of every grid border, never decreasing
    std::vector<DrawnRow> rows;  // sorted by row
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> limit;
    bool ends_here = false;

    // The column widths on the page.
    std::vector<float> widths() const;
    // The corner resize handle just outside the bottom-right corner (x, y, w, h).
    std::array<float, 4> handle() const;
    // The plan of a drag by (dx, dy).
    Plan plan(float dx, float dy, Share share) const;
    // The same with the share kind as a switch: only the column left of the border changes
    // (true), or its right neighbour gives or takes the difference (false).
    Plan plan(float dx, float dy, bool alone) const { return plan(dx, dy, alone ? Share::Alone : Share::Neighbour); }
    // Where grid border `border` lies under the plan, as drawn in `row` of a limited move.
    float planned_x(const Plan& plan, std::optional<uint32_t> row, uint32_t border) const;
    // Limits the move of an inner column border to the rows of the selected cells (fills `limit`,
    // else leaves it empty): when the selection's ends lie in two cells of this table whose
    // columns take in the border, and the drawn row at `y` is one of their rows. A vertical merge
    // reaching beyond those rows across the border leaves the move to the whole table.
    void limit_to_selection(const Session& s, float y);
};

// The border geometry of one table from a page's cell pieces (of kind Corner); none when the
// table is gone, has no piece there or no columns, or shows no left or right edge.
std::optional<ResizeTarget> geometry(const doc::Document& d, doc::StoryRef story, const doc::Path& table,
                                     const std::vector<CellBox>& boxes);
// The border geometry of every table with cells on the page's body, each of kind Corner.
std::vector<ResizeTarget> tables_on(const layout::DocLayout& laid, const doc::Document& d, std::size_t page);
// The smallest x of the target table's cell pieces on the page (matched by story and path):
// (false, 0) when it has none there.
std::pair<bool, float> drawn_left(const std::vector<layout::Page>& pages, std::size_t page, const ResizeTarget& target);
// (row, bottom - top) of each drawn row of the target's table on the page, in row order; empty
// when the table has no cells there.
std::vector<std::pair<uint32_t, float>> drawn_heights(const layout::DocLayout& laid, const doc::Document& d,
                                                      std::size_t page, const ResizeTarget& target);
// The column border, row border or corner handle a drag starting at (x, y) takes hold of.
std::optional<ResizeTarget> resize_target(const layout::DocLayout& laid, const doc::Document& d, std::size_t page,
                                          float x, float y, float reach);
// The table whose box or corner handle holds the point (the most deeply nested one).
std::optional<ResizeTarget> table_under(const layout::DocLayout& laid, const doc::Document& d, std::size_t page,
                                        float x, float y, float reach);

// Moves the right border of column i by d in place: (whether i is a column, the change made to it).
std::pair<bool, float> share_out(std::vector<float>& widths, std::size_t i, float d, Share share);

// The table editing steps of a drag.
// Replaces the grid when `widths` has one width per column; cell widths follow the grid.
void set_widths(doc::table::Table& table, const std::vector<float>& widths);
// Rebuilds the grid from the borders of every row: the grid lines `grid_lines` (page x, the first
// the table's left edge) give each row's cell edges, a row of `row_widths` with one width per
// cell takes those; edges closer than 0.01 pt are one line, each cell spans the lines between
// its edges. Fails, leaving the table, with more than 63 columns or a cell narrowed to nothing.
std::expected<void, CmdError> regrid(doc::table::Table& table, const std::vector<float>& grid_lines,
                                     const std::vector<std::pair<uint32_t, std::vector<float>>>& row_widths);
// Sets each cell's width from the grid columns it covers.
void sync_cell_widths(doc::table::Table& table);
// Moves the table's left edge by d pt (a centred or right-aligned table in the text stays put);
// true when it moved.
bool move_left_edge(doc::table::Table& table, float d);
// Renews the change stamps of the table's paragraphs and counts an edit.
std::expected<void, CmdError> touch(Session& s, doc::StoryRef story, const doc::Path& table);

// The handler of "table.resizeDrag".
CmdResult resize_drag(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table_resize
