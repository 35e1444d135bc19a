#pragma once
// Tables: rows of cells over a grid of column widths, each cell holding its own blocks, and the
// grid editing that keeps spans and merges consistent.
#include <cstddef>
#include <optional>
#include <vector>

#include "doc/control/content_control.hpp"
#include "doc/cow.hpp"
#include "doc/forward.hpp"
#include "doc/props/table_props.hpp"

namespace quirewell::doc::table {

struct Cell {
    // Shared with the cells that have the same properties; written through `mut()`, which
    // copies it first when shared.
    Cow<props::CellProps> props;
    Blocks blocks;
    control::ControlWrap controls;

    // A cell holding one new empty paragraph, with span 1.
    static Cell empty();
    bool operator==(const Cell&) const = default;
};

struct Row {
    Cow<props::RowProps> props;  // shared as a cell's are
    std::vector<Cell> cells;
    control::ControlWrap controls;
    bool operator==(const Row&) const = default;
};

struct Table {
    Cow<props::TableProps> props;  // shared as a row's and a cell's are
    std::vector<float> grid;       // column widths, pt
    std::vector<Row> rows;
    control::ControlWrap controls;

    Table() = default;
    // Copied, moved and destroyed by code compiled once, in the model.
    Table(const Table&);
    Table(Table&&) noexcept;
    Table& operator=(const Table&);
    Table& operator=(Table&&) noexcept;
    ~Table();
    // A table of rows × cols empty cells (1 to 32,767 rows, 1 to 63 columns of at least 6 pt)
    // over `width` pt, in the table style "TableGrid".
    Table(std::size_t rows, std::size_t cols, float width);

    // Grid editing. Indices that do not fit make an operation do nothing; column widths other
    // than those named are the caller's to keep consistent. A span counts as 1 to 63 columns.

    // Inserts a row at `at` formatted like row `like`: not a header, and a cell that starts a
    // vertical merge there starts none in the new row (one that continues a merge still does).
    void insert_row(std::size_t at, std::size_t like);
    // Removes row `row`. A vertically merged cell that starts in it and goes on below starts in the
    // next row instead, taking its text along, so the rest of the merge keeps its content
    // (removing the row plainly would lose that text and leave the cells below continuing a merge
    // that no cell starts).
    void delete_row(std::size_t row);
    // Inserts a grid column at `col`, widening a cell that straddles it or adding a cell.
    void insert_col(std::size_t col);
    // Removes grid column `col` (never the last one), narrowing or removing the cells over it.
    void delete_col(std::size_t col);
    // Splits a cell into `count` pieces (2 to 63) within its row, dividing grid columns when it
    // must.
    void split_cell(std::size_t row, std::size_t cell, std::size_t count);
    // Merges cells `first` to `last` of the row into the first.
    void merge_right(std::size_t row, std::size_t first, std::size_t last);
    // Merges the rectangle of rows r0 to r1 and grid columns c0 to c1.
    void merge(std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1);
    // The cell of the row that covers grid column `col`.
    std::optional<std::size_t> cell_at_grid(std::size_t row, std::size_t col) const;
    // The grid column where cell `cell` of the row starts.
    std::size_t grid_col(std::size_t row, std::size_t cell) const;

    bool operator==(const Table&) const = default;
};

}  // namespace quirewell::doc::table
