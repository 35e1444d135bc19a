#pragma once
// Table layout: column widths from the grid, the preferred width and the cells' content; rows
// of placed cells with their margins, table-style text, borders, fills, vertical merges and
// height rules; and the splitting of a laid-out row across pages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {
class Ctx;
}

namespace quirewell::layout::table {

// One cell of a laid-out row: its items are row items start..end (through its `Cell` item).
// (32-bit item numbers: the rows kept for the next pass hold one of these a cell.)
struct CellPart {
    bool movable = true;
    float bottom = 0;  // y of the content bottom in the row
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct RowLayout {
    std::vector<Placed> items;  // relative to the row's top-left corner
    std::vector<CellPart> parts;
    float height = 0;
    float bottom = 0;  // space kept free below the cells' content
    // The row laid out: row `row` of the table at `table` in `story`, what a row kept for later
    // passes is moved by when rows are added above it (see memo.hpp).
    doc::StoryRef story;
    std::uint32_t row = 0;
    doc::Path table;
};

struct TableLayout {
    // Shared with the rows kept for the next pass (see memo.hpp).
    std::vector<base::Shared<RowLayout>> rows;
    float x = 0;  // from the left edge of the area offered
    float width = 0;
};

// Lays the table out at the available width; depth 1 for a table directly in a story.
TableLayout layout_table(Ctx& ctx, doc::StoryRef story, const doc::table::Table& table, const doc::Path& path,
                         float available, std::size_t depth);

// The table's column count: its grid's, or the largest sum of cell spans (each 1 to 63) of a row.
std::size_t grid_columns(const doc::table::Table& table);

// The four margins (top, left, bottom, right) of a cell: its own, else the table's, else its
// table style's; 0 above and below and 5.4 pt at the sides without any.
std::array<float, 4> cell_margins(const Ctx& ctx, const doc::table::Table& table, std::size_t row, std::size_t cell);
// The left margin of the first cell of the first row.
float first_cell_left_margin(const Ctx& ctx, const doc::table::Table& table);

// The list level that applies to a paragraph: its own numbering reference, else the one its
// style chain gives; the list instance's override of the level, else its abstract list's level.
// None for no numbering, list 0, or a list or level that does not exist.
std::optional<doc::numbering::Level> list_level(const doc::Document& d, const doc::para::Paragraph& p);

// The narrowest width a laid-out paragraph takes without overflowing (its widest unbreakable run)
// and the width it takes on unlimited lines (its widest hard line), both with its indents.
std::pair<float, float> para_content(const para::ParaLayout& pl);

// The (minimum, maximum) content width of each grid column (at least one), for the table
// commands: cells laid out directly at a great width, at most 4,000 paragraphs per table.
std::vector<std::pair<float, float>> measure_table_columns(const doc::Document& d, const doc::table::Table& table);
// Column widths that fit the measures into the available width: all maximums when they fit,
// all minimums when not even those fit, else the room shared by (maximum - minimum).
std::vector<float> autofit_widths(const std::vector<std::pair<float, float>>& measures, float available);

// Cuts a row so that its first part is `available` high; nothing when it fits or nothing of
// it would stay.
std::optional<std::pair<RowLayout, RowLayout>> split_row(const RowLayout& row, float available);

}  // namespace quirewell::layout::table
