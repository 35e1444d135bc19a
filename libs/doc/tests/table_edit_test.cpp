/*
 * Exercises the editing of tables in place: inserting, deleting, splitting and merging over a grid
 * of column widths. Most tests build a table from lists of spans, run one operation and read back
 * spans, texts and merge marks. A cell's grid column follows from the spans of the cells before it
 * in its row, so operations that change the grid must adjust the spans in the other rows too. A
 * vertical merge is marked cell by cell, with restart at its top and continue_ below.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "edit_fixtures.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace table_edit_test {

using namespace quirewell::doc;
using namespace quirewell::doc::testing;
using props::VMerge;
using table::Cell;
using table::Row;
using table::Table;

namespace {

// The stored spans of each row.
std::vector<std::vector<std::uint32_t>> spans(const Table& t) {
    // A span of 0 or 100 appears here as it is stored, not as the number of columns it counts for.
    std::vector<std::vector<std::uint32_t>> out;
    for (const auto& r : t.rows) {
        out.emplace_back();
        for (const auto& c : r.cells) out.back().push_back(c.props->span);
    }
    return out;
}

// The texts of a cell's blocks ("T" for a table).
std::vector<std::string> contents(const Cell& c) {
    std::vector<std::string> out;
    // The kind is tested first because para() is of use only for a paragraph block.
    for (const auto& b : c.blocks) out.push_back(b->is_para() ? b->para()->text : "T");
    return out;
}

// The span is stored unchecked, which lets tests set up values such as 0 that the operations must
// cope with.
Cell cell_with(std::vector<SharedBlock> blocks, std::uint32_t span = 1) {
    Cell c;
    c.blocks = std::move(blocks);
    c.props.mut().span = span;
    return c;
}

// A table whose rows have cells of the given spans over a grid of 72-point columns.
Table of_spans(std::vector<std::vector<std::uint32_t>> rows, std::size_t grid) {
    Table t;
    // The grid's length is given apart from the spans, so a test can have rows that reach past a
    // short grid.
    t.grid.assign(grid, 72);
    for (auto& r : rows) {
        Row row;
        for (auto s : r) row.cells.push_back(cell_with({pb("")}, s));
        t.rows.push_back(std::move(row));
    }
    return t;
}

}  // namespace

TEST(TableNew, LimitsAndDefaults) {
    // Rows are held to 1 to 32767 and columns to 1 to 63. The width is shared out evenly, 630 over
    // 63 columns giving 10, but a column gets at least 6: 30 over 10 columns would be 3 and
    // becomes 6. Negative and NaN widths end at 6 as well.
    struct Case {
        std::size_t rows, cols;
        float width;
        std::size_t want_rows, want_cols;
        float col;
    } cases[] = {
        {0, 0, 100, 1, 1, 100}, {2, 100, 630, 2, 63, 10}, {1, 10, 30, 1, 10, 6},
        {1, 2, -50, 1, 2, 6},   {1, 2, NAN, 1, 2, 6},     {40000, 1, 72, 32767, 1, 72},
    };
    for (const auto& c : cases) {
        Table t(c.rows, c.cols, c.width);
        ASSERT_EQ(t.rows.size(), c.want_rows);
        EXPECT_EQ(t.grid, std::vector<float>(c.want_cols, c.col));
        // Looks at the first and last rows only. The braces copy both rows, so r does not refer
        // into the table.
        for (const auto& r : {t.rows.front(), t.rows.back()}) {
            ASSERT_EQ(r.cells.size(), c.want_cols);
            EXPECT_EQ(r.cells[0].props->width, c.col);
            EXPECT_EQ(r.cells[0].props->span, 1u);
            EXPECT_EQ(contents(r.cells[0]), (std::vector<std::string>{""}));
            EXPECT_EQ(r.props, props::RowProps{});
        }
    }
    Table t(1, 1, 100);
    EXPECT_EQ(t.props->style, "TableGrid");
    EXPECT_TRUE(t.props->look.headerRow && t.props->look.bandedRows && t.props->look.firstColumn);
    EXPECT_FALSE(t.props->look.totalRow || t.props->look.lastColumn || t.props->look.bandedColumns);
    EXPECT_FALSE(t.props->fixed || t.props->bidiVisual);
    EXPECT_TRUE(t.controls.is_empty());
}

TEST(CellEmpty, OneFreshEmptyParagraph) {
    Cell a = Cell::empty(), b = Cell::empty();
    EXPECT_EQ(contents(a), (std::vector<std::string>{""}));
    // The texts are equal, but each new paragraph needs a stamp of its own, so that rev tells the
    // two apart.
    EXPECT_NE(a.blocks[0]->para()->rev, b.blocks[0]->para()->rev);
    props::CellProps want;
    want.span = 1;
    EXPECT_EQ(a.props, want);
    EXPECT_TRUE(a.controls.is_empty());
}

TEST(TableInsertRow, CopiesTheReferenceRowsFormatting) {
    Table t = of_spans({{2, 1}, {2, 1}}, 3);
    t.rows[0].props.mut().header = true;
    t.rows[0].props.mut().height = 30;
    t.rows[0].cells[0].props.mut().vmerge = VMerge::restart;
    t.rows[0].cells[1].props.mut().width = 50;
    t.rows[1].cells[0].props.mut().vmerge = VMerge::continue_;
    t.rows[0].cells[1].blocks = {pb("content")};
    t.rows[0].cells[1].controls.close = 1;
    // The first argument is the new row's position, the second the row whose formatting it takes.
    // Here the new row lands inside the merge in the first cell.
    t.insert_row(1, 0);
    ASSERT_EQ(t.rows.size(), 3u);
    // Refers into t.rows, which the next insert_row may move, so it must not be used after that
    // call.
    const Row& added = t.rows[1];
    // The header mark stays behind while the height is copied.
    EXPECT_FALSE(added.props->header);
    EXPECT_EQ(added.props->height, 30);
    EXPECT_EQ(added.cells[0].props->vmerge, VMerge::none) << "a merge's start is not copied, even inside the merge";
    EXPECT_EQ(added.cells[0].props->span, 2u);
    EXPECT_EQ(added.cells[1].props->width, 50);
    EXPECT_EQ(contents(added.cells[1]), (std::vector<std::string>{""}));
    EXPECT_TRUE(added.cells[1].controls.is_empty());
    // Both arguments are cut to the table: the position becomes the end, and the reference becomes
    // the last row, whose first cell continues a merge.
    t.insert_row(99, 99);  // below the last row, like it
    EXPECT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[3].cells[0].props->vmerge, VMerge::continue_);
    // Like a merge's start, above it or below it, the new row starts no merge.
    t.insert_row(0, 0);
    EXPECT_EQ(t.rows[0].cells[0].props->vmerge, VMerge::none);
    // The old first row moves down with its merge start intact.
    EXPECT_EQ(t.rows[1].cells[0].props->vmerge, VMerge::restart);
    // This merge start has no continuation below it, and the outcome is the same.
    Table lone = of_spans({{1}, {1}}, 1);
    lone.rows[0].cells[0].props.mut().vmerge = VMerge::restart;
    lone.insert_row(1, 0);
    EXPECT_EQ(lone.rows[1].cells[0].props->vmerge, VMerge::none);
    // A cell merged into the one above is copied so, whatever lies above the new row.
    Table top = of_spans({{1}, {1}}, 1);
    top.rows[0].cells[0].props.mut().vmerge = VMerge::restart;
    top.rows[1].cells[0].props.mut().vmerge = VMerge::continue_;
    top.insert_row(0, 1);
    EXPECT_EQ(top.rows[0].cells[0].props->vmerge, VMerge::continue_);

    Table empty;
    // With no rows there is none to copy from, so the call does nothing.
    empty.insert_row(0, 0);
    EXPECT_TRUE(empty.rows.empty());
    Table full(32767, 1, 72);
    // The table already has the largest number of rows, so the insertion is refused.
    full.insert_row(0, 0);
    EXPECT_EQ(full.rows.size(), 32767u);
}

TEST(TableInsertCol, WidensAStraddlingCellOrAddsOne) {
    // The position is a grid column. In a row where it falls inside a cell, that cell widens by
    // one; where it falls on a cell's edge, a new cell of span 1 is added. At 1, the first row's
    // {2, 1} becomes {3, 1}, while the second row gains a cell.
    struct Case {
        std::size_t col;
        std::vector<std::vector<std::uint32_t>> spans;
    } cases[] = {
        {1, {{3, 1}, {1, 1, 1, 1}}},  // inside the first row's two-column cell
        {0, {{1, 2, 1}, {1, 1, 1, 1}}},
        {2, {{2, 1, 1}, {1, 1, 1, 1}}},
        {9, {{2, 1, 1}, {1, 1, 1, 1}}},  // past the end: appended
    };
    for (const auto& c : cases) {
        Table t = of_spans({{2, 1}, {1, 1, 1}}, 3);
        // Three different widths make it possible to tell which column the new one was copied
        // from.
        t.grid = {10, 20, 30};
        t.insert_col(c.col);
        EXPECT_EQ(spans(t), c.spans) << c.col;
        ASSERT_EQ(t.grid.size(), 4u);
        const std::size_t at = std::min<std::size_t>(c.col, 3);
        const std::vector<float> widths{10, 20, 30};
        // The new column takes the width of the column that stood at its position: 20 at position
        // 1. Past the end it takes the last one, so 9 counts as 3 and gives 30.
        EXPECT_EQ(t.grid[at], widths[std::min<std::size_t>(at, 2)]) << c.col;
    }
    Table shortrow = of_spans({{1}, {}}, 1);
    shortrow.insert_col(1);
    // The row without cells gains one cell and is not padded out, so its new cell sits in column 0
    // although column 1 was asked for.
    EXPECT_EQ(spans(shortrow), (std::vector<std::vector<std::uint32_t>>{{1, 1}, {1}}));
    EXPECT_EQ(shortrow.rows[1].cells[0].props->width, 72);

    Table none;
    none.rows.emplace_back();
    none.insert_col(0);
    // There is no neighbour to copy a width from, so 72 points is used.
    EXPECT_EQ(none.grid, std::vector<float>{72});
    Table full(1, 63, 630);
    // At 63 columns the insertion is refused as a whole: neither the grid nor the cells change.
    full.insert_col(0);
    EXPECT_EQ(full.grid.size(), 63u);
    EXPECT_EQ(full.rows[0].cells.size(), 63u);
}

TEST(TableDeleteCol, NarrowsOrRemovesCells) {
    Table t = of_spans({{2, 1}, {1, 1, 1}, {1}}, 3);
    // The two-column cell narrows to 1, and single-column cells over column 0 disappear. The last
    // row loses its only cell, and a row left with no cells is removed.
    t.delete_col(0);
    EXPECT_EQ(spans(t), (std::vector<std::vector<std::uint32_t>>{{1, 1}, {1, 1}}));  // the last row went
    EXPECT_EQ(t.grid.size(), 2u);
    Table one(2, 1, 72);
    // The last remaining column cannot be deleted.
    one.delete_col(0);
    EXPECT_EQ(one.grid.size(), 1u);
    EXPECT_EQ(one.rows.size(), 2u);
    Table t2 = of_spans({{1, 1}}, 2);
    // Column 2 lies past a grid of two columns, so the call is ignored.
    t2.delete_col(2);
    EXPECT_EQ(t2.grid.size(), 2u);
    Table wide = of_spans({{100}}, 2);  // counts as 63 columns; its stored span drops by one
    wide.delete_col(1);
    EXPECT_EQ(spans(wide), (std::vector<std::vector<std::uint32_t>>{{99}}));
}

TEST(TableDeleteRow, AMergeStartingInTheRowStartsBelowWithItsText) {
    // Columns 1-2 merged down rows 0 to 2; column 0 merged down rows 1 and 2.
    Table t = of_spans({{1, 2}, {1, 2}, {1, 2}, {1, 2}}, 3);
    t.rows[0].cells[1].blocks = {pb("top"), pb("more")};
    t.rows[0].cells[1].props.mut().vmerge = VMerge::restart;
    t.rows[1].cells[1].props.mut().vmerge = VMerge::continue_;
    t.rows[2].cells[1].props.mut().vmerge = VMerge::continue_;
    t.rows[1].cells[0].blocks = {pb("left")};
    t.rows[1].cells[0].props.mut().vmerge = VMerge::restart;
    t.rows[2].cells[0].props.mut().vmerge = VMerge::continue_;
    t.rows[3].cells[1].blocks = {pb("last")};

    // Row 0 holds the start of the merge over columns 1-2. The start and both of its paragraphs
    // must pass to the cell below, or the text would go with the row and the continuations would
    // have no start.
    t.delete_row(0);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].cells[1].props->vmerge, VMerge::restart);
    EXPECT_EQ(contents(t.rows[0].cells[1]), (std::vector<std::string>{"top", "more"}));
    EXPECT_EQ(t.rows[1].cells[1].props->vmerge, VMerge::continue_);
    EXPECT_EQ(t.rows[0].cells[0].props->vmerge, VMerge::restart) << "a merge starting lower is left alone";

    // Row 0 now starts two merges, one with its own text and one with the text handed down before.
    // Both must move down together.
    t.delete_row(0);
    EXPECT_EQ(t.rows[0].cells[0].props->vmerge, VMerge::restart);
    EXPECT_EQ(contents(t.rows[0].cells[0]), (std::vector<std::string>{"left"}));
    EXPECT_EQ(contents(t.rows[0].cells[1]), (std::vector<std::string>{"top", "more"}));
    // The next row holds no continuation: nothing moves into it.
    t.delete_row(0);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].cells[0].props->vmerge, VMerge::none);
    // The merged text has gone with the deleted row, and this row keeps its own.
    EXPECT_EQ(contents(t.rows[0].cells[1]), (std::vector<std::string>{"last"}));
    // A row past the end is ignored.
    t.delete_row(5);
    EXPECT_EQ(t.rows.size(), 1u);
}

TEST(TableSplitCell, WithinTheCellsSpan) {
    Table t = of_spans({{3}, {1, 1, 1}}, 3);
    t.rows[0].cells[0].props.mut().width = 216;
    t.rows[0].cells[0].blocks = {pb("kept")};
    // The arguments are the row, the cell's index in it, and the number of pieces. Three pieces
    // fit the three columns the cell already covers, so the grid and the other row stay as they
    // are, and the width of 216 is shared as 72 each.
    t.split_cell(0, 0, 3);
    EXPECT_EQ(spans(t), (std::vector<std::vector<std::uint32_t>>{{1, 1, 1}, {1, 1, 1}}));
    for (const auto& c : t.rows[0].cells) EXPECT_EQ(c.props->width, 72);
    EXPECT_EQ(contents(t.rows[0].cells[0]), (std::vector<std::string>{"kept"}));
    Table four = of_spans({{4}}, 4);
    four.split_cell(0, 0, 2);
    // The new cell takes one column and the first keeps the other three; the columns are not
    // shared out evenly.
    EXPECT_EQ(spans(four), (std::vector<std::vector<std::uint32_t>>{{3, 1}}));
    // The cell had no width of its own, so the new piece gets none.
    EXPECT_FALSE(four.rows[0].cells[1].props->width);
    Table many = of_spans({{63}}, 63);
    // The number of pieces is limited to 63.
    many.split_cell(0, 0, 100);
    EXPECT_EQ(many.rows[0].cells.size(), 63u);
    // Asking for 0 pieces or 1 changes nothing.
    for (std::size_t k : {0u, 1u}) {
        Table same = of_spans({{2}}, 2);
        same.split_cell(0, 0, k);
        EXPECT_EQ(spans(same), (std::vector<std::vector<std::uint32_t>>{{2}}));
    }
    Table missing = of_spans({{2}}, 2);
    // Neither cell 1 of row 0 nor row 1 exists, and both calls are ignored.
    missing.split_cell(0, 1, 2);
    missing.split_cell(1, 0, 2);
    EXPECT_EQ(spans(missing), (std::vector<std::vector<std::uint32_t>>{{2}}));
}

TEST(TableSplitCell, DividesGridColumns) {
    Table t = of_spans({{1, 1}, {2}, {1, 1}}, 2);
    t.grid = {90, 40};
    // A cell over one column can only be split by dividing that column: 90 becomes 45 and 45. In
    // the other rows, the cells over it grow by one, from {2} to {3} and from {1, 1} to {2, 1}, so
    // every row still covers the grid.
    t.split_cell(0, 0, 2);
    EXPECT_EQ(t.grid, (std::vector<float>{45, 45, 40}));
    EXPECT_EQ(spans(t), (std::vector<std::vector<std::uint32_t>>{{1, 1, 1}, {3}, {2, 1}}));
    // When the grid is divided the pieces are given widths, even though this cell had none before.
    EXPECT_EQ(t.rows[0].cells[0].props->width, 45);
    EXPECT_EQ(t.rows[0].cells[1].props->width, 45);

    // An ideal boundary within 0.01 pt of a grid boundary uses it.
    Table snap = of_spans({{2}}, 2);
    // The cell is 90 points wide, so its ideal boundaries lie at 30 and 60. The grid's 30.005 is
    // near enough to serve as the first. The second falls inside the next column and cuts it into
    // 60 - 30.005 = 29.995 and the remaining 30.
    snap.grid = {30.005f, 59.995f};
    snap.split_cell(0, 0, 3);
    ASSERT_EQ(snap.grid.size(), 3u);
    EXPECT_FLOAT_EQ(snap.grid[0], 30.005f);
    EXPECT_NEAR(snap.grid[1], 29.995, 1e-3);  // the second boundary divides the second column
    EXPECT_NEAR(snap.grid[2], 30, 1e-3);
    EXPECT_EQ(spans(snap), (std::vector<std::vector<std::uint32_t>>{{1, 1, 1}}));

    // Columns with no usable width count 72 points; a stored span of 0 becomes 2.
    Table bad = of_spans({{0}, {0}}, 1);
    bad.grid = {NAN};
    bad.split_cell(0, 0, 2);
    EXPECT_EQ(bad.grid, (std::vector<float>{36, 36}));
    // A stored 0 counts as one column, so growing over the divided column makes it 2.
    EXPECT_EQ(spans(bad), (std::vector<std::vector<std::uint32_t>>{{1, 1}, {2}}));

    // A grid that cannot grow gives fewer pieces.
    Table full = of_spans({{1, 62}}, 63);
    // The grid already has 63 columns, so the cell stays whole.
    full.split_cell(0, 0, 2);
    EXPECT_EQ(spans(full), (std::vector<std::vector<std::uint32_t>>{{1, 62}}));
    EXPECT_EQ(full.grid.size(), 63u);
}

TEST(TableSplitCell, ACellMergedDownIsSplitInItsOwnRowOnly) {
    const auto merges = [](const Table& t) {
        std::vector<std::vector<VMerge>> out;
        for (const auto& r : t.rows) {
            out.emplace_back();
            for (const auto& c : r.cells) out.back().push_back(c.props->vmerge);
        }
        return out;
    };
    const VMerge N = VMerge::none, S = VMerge::restart, C = VMerge::continue_;
    // Within the cell's own two columns: the rows below keep their cells.
    Table t = of_spans({{2, 1}, {2, 1}, {1, 1, 1}}, 3);
    t.rows[0].cells[0].blocks = {pb("merged")};
    t.rows[0].cells[0].props.mut().vmerge = S;
    t.rows[1].cells[0].props.mut().vmerge = C;
    t.split_cell(0, 0, 2);
    // Row 1 keeps its two-column continuation even though the cell above it is now only one column
    // wide.
    EXPECT_EQ(spans(t), (std::vector<std::vector<std::uint32_t>>{{1, 1, 1}, {2, 1}, {1, 1, 1}}));
    // Only the first piece keeps the merge start; the pieces added beside it belong to no merge.
    EXPECT_EQ(merges(t), (std::vector<std::vector<VMerge>>{{S, N, N}, {C, N}, {N, N, N}}));
    EXPECT_EQ(contents(t.rows[0].cells[0]), (std::vector<std::string>{"merged"}));

    // Dividing a grid column: the cells below over it only grow by a column.
    Table g = of_spans({{1, 1}, {1, 1}, {1, 1}}, 2);
    g.rows[0].cells[0].props.mut().vmerge = S;
    g.rows[1].cells[0].props.mut().vmerge = C;
    // Both cells below the divided column widen to 2, whether they continue the merge, as in row
    // 1, or not, as in row 2.
    g.split_cell(0, 0, 2);
    EXPECT_EQ(g.grid.size(), 3u);
    EXPECT_EQ(spans(g), (std::vector<std::vector<std::uint32_t>>{{1, 1, 1}, {2, 1}, {2, 1}}));
    EXPECT_EQ(merges(g), (std::vector<std::vector<VMerge>>{{S, N, N}, {C, N}, {N, N}}));
}

TEST(TableSplitCell, ReachingPastAShortGridAppendsColumns) {
    Table t = of_spans({{3}}, 1);
    // The cell spans three columns but the grid has only one. The two missing columns count 72
    // points each, like the one present, so 216 points in six pieces give 36 each, and the grid
    // grows to match.
    t.split_cell(0, 0, 6);
    EXPECT_EQ(t.grid, (std::vector<float>(6, 36)));
    EXPECT_EQ(spans(t), (std::vector<std::vector<std::uint32_t>>{{1, 1, 1, 1, 1, 1}}));
}

TEST(TableMergeRight, JoinsContentAndSpans) {
    Table t;
    t.grid.assign(4, 72);
    Row row;
    row.cells = {cell_with({pb("")}, 1), cell_with({pb("b"), pb("")}, 2), cell_with({pb("")}, 0), cell_with({pb("d")})};
    t.rows = {row};
    t.rows[0].cells[0].props.mut().width = 72;
    // The arguments are the row, then the first and last cell to join, both included; the fourth
    // cell is left out.
    t.merge_right(0, 0, 2);
    ASSERT_EQ(t.rows[0].cells.size(), 2u);
    // The spans add up as 1 + 2 + 1, because the stored 0 counts as one column.
    EXPECT_EQ(t.rows[0].cells[0].props->span, 4u);
    // The first cell's width is kept, not the sum.
    EXPECT_EQ(t.rows[0].cells[0].props->width, 72);
    // Empty paragraphs from the joined cells are dropped when there is other content.
    EXPECT_EQ(contents(t.rows[0].cells[0]), (std::vector<std::string>{"b"}));

    Table empties = of_spans({{1, 1}}, 2);
    const auto first = empties.rows[0].cells[0].blocks[0];
    empties.merge_right(0, 0, 1);
    ASSERT_EQ(empties.rows[0].cells[0].blocks.size(), 1u);
    // With nothing but empty paragraphs, one has to stay, and it is the first cell's own block
    // rather than a new one.
    EXPECT_TRUE(SharedBlock::ptr_eq(empties.rows[0].cells[0].blocks[0], first));

    // A first cell whose stored span is 0 still counts its own column.
    Table zero = of_spans({{0, 1}}, 2);
    zero.merge_right(0, 0, 1);
    EXPECT_EQ(spans(zero), (std::vector<std::vector<std::uint32_t>>{{2}}));

    // A single cell, a reversed range and a range past the last cell are all ignored.
    for (auto [f, l] : {std::pair<std::size_t, std::size_t>{1, 1}, {1, 0}, {0, 5}}) {
        Table same = of_spans({{1, 1}}, 2);
        same.merge_right(0, f, l);
        EXPECT_EQ(spans(same), (std::vector<std::vector<std::uint32_t>>{{1, 1}}));
    }
}

TEST(TableMergeRight, ACellOfOnlyATableEndsWithTheTableUntilRepaired) {
    Document d;
    Table t = of_spans({{1, 1}}, 2);
    // The empty paragraphs of both cells are dropped, the one after the inner table included, so
    // the table is left as the only block.
    t.rows[0].cells[1].blocks = {table_of({{pb("inner")}}), pb("")};
    t.merge_right(0, 0, 1);
    EXPECT_EQ(contents(t.rows[0].cells[0]), (std::vector<std::string>{"T"}));
    d.body = {SharedBlock(Block(t)), pb("")};
    // The repair reaches into the cells of a table and adds an empty paragraph after the table
    // that ends one.
    d.ensure_nonempty();
    EXPECT_EQ(contents(d.body[0]->table()->rows[0].cells[0]), (std::vector<std::string>{"T", ""}));
}

TEST(TableMerge, Rectangles) {
    Table t = of_spans({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 3);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            t.rows[r].cells[c].blocks = {pb((std::to_string(r) + std::to_string(c)).c_str())};
    // The arguments are the first and last row, then the first and last column, all included. Each
    // row is joined sideways first, and the resulting cells are then marked as one vertical merge.
    t.merge(0, 2, 1, 2);
    EXPECT_EQ(spans(t), (std::vector<std::vector<std::uint32_t>>{{1, 2}, {1, 2}, {1, 2}}));
    EXPECT_EQ(t.rows[0].cells[1].props->vmerge, VMerge::restart);
    EXPECT_EQ(t.rows[1].cells[1].props->vmerge, VMerge::continue_);
    EXPECT_EQ(t.rows[2].cells[1].props->vmerge, VMerge::continue_);
    // The texts are gathered row by row, left to right within each row.
    EXPECT_EQ(contents(t.rows[0].cells[1]), (std::vector<std::string>{"01", "02", "11", "12", "21", "22"}));
    // A continuation cell gives up its text but still holds one empty paragraph.
    EXPECT_EQ(contents(t.rows[1].cells[1]), (std::vector<std::string>{""}));
    EXPECT_EQ(contents(t.rows[2].cells[1]), (std::vector<std::string>{""}));
    EXPECT_EQ(t.rows[1].cells[0].props->vmerge, VMerge::none);

    Table one = of_spans({{1, 1}, {1, 1}}, 2);
    one.rows[0].cells[0].props.mut().vmerge = VMerge::restart;
    one.merge(0, 0, 0, 1);
    EXPECT_EQ(spans(one), (std::vector<std::vector<std::uint32_t>>{{2}, {1, 1}}));
    // A merge within a single row needs no vertical mark, so the old restart is cleared.
    EXPECT_EQ(one.rows[0].cells[0].props->vmerge, VMerge::none);

    // Rows past the table and rows too short to reach a column are skipped.
    Table ragged = of_spans({{1, 1}, {1}}, 2);
    // Row 1 ends before column 1, so it is neither joined nor marked as a continuation.
    ragged.merge(0, 5, 0, 1);
    EXPECT_EQ(spans(ragged), (std::vector<std::vector<std::uint32_t>>{{2}, {1}}));
    EXPECT_EQ(ragged.rows[1].cells[0].props->vmerge, VMerge::none);
}

TEST(TableLookups, CellAtGridAndGridCol) {
    // These spans count as 1, 2 and 63 columns: the cells cover columns 0, 1-2 and 3-65, and the
    // row ends at 66, far past its grid of three.
    Table t = of_spans({{0, 2, 100}, {1}, {}}, 3);
    struct Case {
        std::size_t row, col;
        std::optional<std::size_t> cell;
    } cases[] = {{0, 0, 0},
                 {0, 1, 1},
                 {0, 2, 1},
                 {0, 3, 2},
                 {0, 65, 2},
                 {0, 66, std::nullopt},
                 {1, 1, std::nullopt},
                 {2, 0, std::nullopt},
                 {3, 0, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(t.cell_at_grid(c.row, c.col), c.cell) << c.row << "," << c.col;
    EXPECT_EQ(t.grid_col(0, 0), 0u);
    EXPECT_EQ(t.grid_col(0, 2), 3u);
    // A cell index past the end gives the column just after the last cell.
    EXPECT_EQ(t.grid_col(0, 9), 66u);
    // A row that does not exist gives 0.
    EXPECT_EQ(t.grid_col(7, 1), 0u);
}

}  // namespace table_edit_test
