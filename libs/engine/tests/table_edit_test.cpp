// The table editing commands on small tables built in the model: rows and columns inserted and
// deleted (merged cells included), cells deleted, merged and split, the delete guard of locked
// controls and tracked changes, cell alignment and text direction, exact and distributed sizes,
// the Table Properties command, quick tables and splitting a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/shared.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

namespace table = cmd::table;
using doc::props::Align;
using doc::props::HeightRule;
using doc::props::TextDirection;
using doc::props::VAlign;
using doc::props::VMerge;
using Texts = std::vector<std::vector<std::string>>;

// After the block of the body, the path repeats row, cell and block for each level of nesting. {1,
// 1, 1, 0, 1, 1, 0} is a paragraph in cell (1, 1) of a table that is itself the first block of
// cell (1, 1).
doc::Pos at(std::vector<uint32_t> path, uint64_t off = 0) {
    return doc::Pos{doc::StoryRef::Body(), doc::Path(std::move(path)), off};
}
// A position in cell (r, c) of the table at block 1.
doc::Pos cell(uint32_t r, uint32_t c, uint64_t off = 0) { return at({1, r, c, 0}, off); }

// Base of the tests below. Tests change the model directly through edit() to set up a state, run a
// command by its id, and read the result back with texts(), spans() and focus(). The table is
// expected at block 1.
class TableEdit : public engine::testing::CommandTest {
protected:
    // "before", a table of rows × cols whose cells read "rXcY" over 100 pt columns, "after".
    void make(std::size_t rows, std::size_t cols) {
        // The two paragraphs are blocks 0 and 1; inserting the table at 1 moves "after" to block
        // 2. Tests that delete the table look for "after" at block 1 again.
        load("before\nafter");
        doc::table::Table t(rows, cols, 100.0f * static_cast<float>(cols));
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c)
                t.rows[r].cells[c].blocks = {doc::para_block(
                    doc::para::Paragraph::with_text("r" + std::to_string(r) + "c" + std::to_string(c), {}))};
        ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
        s.selection = Selection::caret(cell(0, 0));
    }
    // Gives each test a 3 × 3 table to start with. A test that needs another size, or a fresh
    // table for each case of a loop, calls make again.
    void SetUp() override { make(3, 3); }

    // A missing table is reported as a failure and answered with an empty table, so the reference
    // is valid in either case. Tests that expect the table to be gone ask the document directly
    // instead.
    const doc::table::Table& tbl(const doc::Path& path = doc::Path{1}) const {
        const doc::table::Table* t = s.doc.table(doc::StoryRef::Body(), path);
        EXPECT_TRUE(t) << "no table at " << path.text();
        static const doc::table::Table none;
        return t ? *t : none;
    }
    // Dereferences without a check, so the table must exist at the path. Changes made here go
    // round the commands, which lets a test build states such as spans and widths by hand.
    doc::table::Table& edit(const doc::Path& path = doc::Path{1}) {
        return **s.doc.table_mut(doc::StoryRef::Body(), path);
    }
    // One entry for each cell of the model, not for each grid column. The lower cells of a
    // vertical merge are still cells and read as "" once their text has moved to the merge's
    // start.
    Texts texts(const doc::Path& path = doc::Path{1}) const {
        Texts out;
        for (const auto& row : tbl(path).rows) {
            out.emplace_back();
            for (const auto& c : row.cells) out.back().push_back(table::cell_text(c));
        }
        return out;
    }
    // Grid columns covered by each cell of the row, for the table at block 1. The sum tells how
    // much of the grid the row fills.
    std::vector<uint32_t> spans(std::size_t row) const {
        std::vector<uint32_t> out;
        for (const auto& c : tbl().rows[row].cells) out.push_back(c.props->columns());
        return out;
    }
    // A text selection from the start of cell (r0, c0) to the end of cell (r1, c1).
    void select_cells(uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1) {
        // Offset 4 is the end of texts such as "r1c1", which holds as long as row and column have
        // one digit. The focus is in (r1, c1), and that is the cell the commands treat as the
        // caret cell.
        s.selection = Selection{cell(r0, c0), cell(r1, c1, 4)};
    }
    doc::Pos focus() const { return s.selection.focus; }
};

// ---- inserting ----

TEST_F(TableEdit, RowsGoNextToTheCaretRowAsManyAsTheSelectionCovers) {
    // An empty string in column0 marks a new row, so the list shows both how many rows came and
    // where. Rows 0 to 2 selected give 3 new rows, 6 in all.
    struct Case {
        const char* id;
        uint32_t r0, r1;  // rows of the selection's ends, the focus in r1
        std::size_t rows;
        std::vector<std::string> column0;
        doc::Pos caret;
    } cases[] = {
        {"table.insertRowBelow", 1, 1, 4, {"r0c0", "r1c0", "", "r2c0"}, cell(2, 1)},
        {"table.insertRowAbove", 1, 1, 4, {"r0c0", "", "r1c0", "r2c0"}, cell(1, 1)},
        // Three rows selected, the focus in the lowest: three rows right above it.
        {"table.insertRowAbove", 0, 2, 6, {"r0c0", "r1c0", "", "", "", "r2c0"}, cell(2, 1)},
        {"table.insertRowBelow", 0, 2, 6, {"r0c0", "r1c0", "r2c0", "", "", ""}, cell(3, 1)},
    };
    for (const auto& c : cases) {
        make(3, 3);
        // Height and shading are set on the focus row alone, so a new row that has them must have
        // copied that row and not the anchor's.
        edit().rows[c.r1].props.mut().height = 33;
        edit().rows[c.r1].cells[1].props.mut().shading = doc::props::Rgb{1, 2, 3};
        s.selection = Selection{cell(c.r0, 0), cell(c.r1, 1, 2)};
        run(c.id);
        ASSERT_EQ(tbl().rows.size(), c.rows) << c.id;
        std::vector<std::string> column0;
        for (const auto& row : texts()) column0.push_back(row[0]);
        EXPECT_EQ(column0, c.column0) << c.id << " " << c.r0 << "-" << c.r1;
        EXPECT_EQ(s.selection, Selection::caret(c.caret)) << c.id;
        // The second number of the caret's path is its row, and the caret is expected in the first
        // of the new rows.
        const auto& made = tbl().rows[c.caret.path.ix[1]];
        EXPECT_EQ(made.props->height, 33.0f) << "the new rows copy the caret row's formatting";
        EXPECT_EQ(made.cells[1].props->shading, (doc::props::Rgb{1, 2, 3}));
        EXPECT_EQ(s.undo_stack.back()->name,
                  c.id == std::string("table.insertRowAbove") ? "Insert Above" : "Insert Below");
    }
}

TEST_F(TableEdit, ColumnsKeepTheTableWidthAndTakeTheCaret) {
    // With a single column of 100 pt the sharing is easy to see: the new column takes half, and
    // the table stays 100 pt wide.
    make(2, 1);
    s.selection = Selection::caret(cell(1, 0, 2));
    run("table.insertColumnRight");
    EXPECT_EQ(tbl().grid, (std::vector<float>{50, 50})) << "the old single width is shared";
    EXPECT_EQ(texts(), (Texts{{"r0c0", ""}, {"r1c0", ""}}));
    EXPECT_EQ(focus(), cell(1, 1));

    run("table.insertColumnLeft");
    ASSERT_EQ(tbl().grid.size(), 3u);
    // Checked with a tolerance because the shares of three columns may not add up exactly in
    // floats.
    EXPECT_NEAR(tbl().grid[0] + tbl().grid[1] + tbl().grid[2], 100, 1e-3);
    EXPECT_EQ(texts(), (Texts{{"r0c0", "", ""}, {"r1c0", "", ""}}));
    // The caret was in column 1. The new column takes that index and pushes the old one to 2, so
    // the caret has the same numbers but is in the new cell.
    EXPECT_EQ(focus(), cell(1, 1));
    EXPECT_EQ(s.undo_stack.back()->name, "Insert Left");
}

TEST_F(TableEdit, ColumnsNextToAMergedCellGoPastItsWholeSpan) {
    make(2, 3);
    // The span and the removal of one cell belong together: spans 2 and 1 again fill the 3 grid
    // columns. The cell left at the end is the one that reads "r0c1".
    edit().rows[0].cells[0].props.mut().span = 2;  // row 0: [0-1] [2] (a third cell dropped)
    edit().rows[0].cells.pop_back();
    s.selection = Selection::caret(cell(0, 0));
    run("table.insertColumnRight");
    // The new grid column 2 lies after the merged cell: row 0 gets a cell there, row 1's cell
    // over column 2 widens.
    EXPECT_EQ(tbl().grid.size(), 4u);
    // The new cell comes after the whole merged cell, at cell index 1, which is grid column 2. The
    // merged cell keeps its span of 2.
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{2, 1, 1}));
    EXPECT_EQ(texts()[0], (std::vector<std::string>{"r0c0", "", "r0c1"}));
    EXPECT_EQ(focus(), cell(0, 1));
    run("table.insertColumnLeft");  // before the new cell: grid column 2 again
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{2, 1, 1, 1}));
}

// 63 columns is the limit. The command doesn't fail there: it succeeds, leaves the table as it was
// and keeps the caret in its cell.
TEST_F(TableEdit, AFullGridTakesNoMoreColumns) {
    make(1, 63);
    // A copy, not a reference, since the table is compared with its former state after the
    // command.
    const auto before = tbl();
    s.selection = Selection::caret(cell(0, 5));
    run("table.insertColumnLeft");
    EXPECT_EQ(tbl(), before);
    EXPECT_EQ(focus(), cell(0, 5));
}

// ---- deleting ----

TEST_F(TableEdit, DeleteCellsShiftsTheRowLeftButLeavesALoneCell) {
    // Only the caret's row loses a cell; the other rows and the grid keep their size, so
    // afterwards the row has two cells over three grid columns.
    s.selection = Selection::caret(cell(1, 1, 3));
    run("table.deleteCells");
    EXPECT_EQ(texts()[1], (std::vector<std::string>{"r1c0", "r1c2"}));
    EXPECT_EQ(tbl().grid.size(), 3u) << "the row ends short of the grid";
    EXPECT_EQ(focus(), cell(1, 0));

    make(2, 1);
    const auto before = tbl();
    s.selection = Selection::caret(cell(1, 0, 3));
    run("table.deleteCells");
    EXPECT_EQ(tbl(), before);
    // The lone cell stays, but the caret still moves from offset 3 to the start of the cell.
    EXPECT_EQ(focus(), cell(1, 0));
}

// The merged cell is stored as two cells, one in each row. Both go, so rows 0 and 1 are left with
// one cell and row 2 keeps its two.
TEST_F(TableEdit, DeleteCellsTakesACellMergedDownWhole) {
    make(3, 2);
    select_cells(0, 0, 1, 0);
    run("table.merge");
    s.selection = Selection::caret(cell(0, 0));
    run("table.deleteCells");
    EXPECT_EQ(texts(), (Texts{{"r0c1"}, {"r1c1"}, {"r2c0", "r2c1"}}));
    // A continued cell whose start was deleted would belong to no merge, so none may be left.
    for (const auto& row : tbl().rows)
        for (const auto& c : row.cells) EXPECT_NE(c.props->vmerge, VMerge::continue_);
}

TEST_F(TableEdit, DeletingRowsKeepsTheCaretInTheTable) {
    make(5, 2);
    s.selection = Selection{cell(1, 0), cell(3, 1, 2)};
    run("table.deleteRow");
    EXPECT_EQ(texts(), (Texts{{"r0c0", "r0c1"}, {"r4c0", "r4c1"}}));
    // The caret was in row 3 and two rows remain, so 3 is clamped to 1. It goes to the first cell
    // of that row, although it was in the second.
    EXPECT_EQ(focus(), cell(1, 0)) << "the row now at the caret's former index, clamped";

    make(3, 2);
    s.selection = Selection::caret(cell(2, 1));
    run("table.deleteRow");
    EXPECT_EQ(tbl().rows.size(), 2u);
    EXPECT_EQ(focus(), cell(1, 0)) << "the new last row";
    EXPECT_EQ(s.undo_stack.back()->name, "Delete Rows");
}

TEST_F(TableEdit, DeletingRowsThroughAVerticalMergeKeepsTheMergedText) {
    // Column 0 of rows 0 and 1 merged down; the rows of the selected cells go, and a removed row
    // that starts the merge hands the start and the merged text to the row below.
    const Texts row0_gone{{"r0c0\nr1c0", "r1c1"}, {"r2c0", "r2c1"}, {"r3c0", "r3c1"}};
    // Row 1 holds just the continued cell of the merge, so nothing has to be handed on: the text
    // stays in row 0, where the merge started.
    const Texts row1_gone{{"r0c0\nr1c0", "r0c1"}, {"r2c0", "r2c1"}, {"r3c0", "r3c1"}};
    const Texts both_gone{{"r2c0", "r2c1"}, {"r3c0", "r3c1"}};
    struct Case {
        Selection selection;
        Texts left;
    };
    // The first and second case show that it makes no difference whether the caret is in the
    // merged cell or beside it: just the row of the caret goes, not both rows of the merge. The
    // last case selects both rows, so the merged text goes with them.
    for (const Case& k :
         {Case{Selection::caret(cell(0, 0)), row0_gone}, Case{Selection::caret(cell(0, 1)), row0_gone},
          Case{Selection::caret(cell(1, 0)), row1_gone}, Case{Selection{cell(0, 1), cell(1, 1, 4)}, both_gone}}) {
        make(4, 2);
        select_cells(0, 0, 1, 0);
        run("table.merge");
        ASSERT_EQ(texts()[0][0], "r0c0\nr1c0");
        // Set after the merge, because table.merge puts the caret into the merged cell.
        s.selection = k.selection;
        run("table.deleteRow");
        EXPECT_EQ(texts(), k.left) << "from " << k.selection.anchor.path.text() << " to "
                                   << k.selection.focus.path.text();
        for (const auto& row : tbl().rows)
            EXPECT_NE(row.cells[0].props->vmerge, VMerge::continue_) << "no merge is left without its start";
        // Undo must bring back both halves of the merge, the text in the start cell and the
        // continued cell below it.
        run("edit.undo");
        EXPECT_EQ(texts()[0][0], "r0c0\nr1c0");
        EXPECT_EQ(tbl().rows[1].cells[0].props->vmerge, VMerge::continue_);
    }
}

TEST_F(TableEdit, RowsInsertedByAVerticalMergeKeepItWhole) {
    const VMerge N = VMerge::none, S = VMerge::restart, C = VMerge::continue_;
    // The merge states of the first column from top to bottom. After merged() they read S, C, N.
    const auto column0 = [&] {
        std::vector<VMerge> out;
        for (const auto& row : tbl().rows) out.push_back(row.cells[0].props->vmerge);
        return out;
    };
    // Each case starts from a new table, since the command before it has added a row.
    const auto merged = [&] {
        make(3, 2);
        select_cells(0, 0, 1, 0);
        run("table.merge");
    };
    // From the merged cell itself the rows go past its bottom, or above its top. From a cell
    // beside the merge, a new row between its rows continues it, so the merged cell grows by the
    // row and keeps its text in its start; one made like the merge's last row continues it as
    // that row does; one above its start starts nothing.
    struct Case {
        std::size_t row, cell;
        const char* command;
        std::vector<VMerge> column0;
        std::size_t focus_row;
    };
    // Two examples: from (0, 0) the rows go below the whole merge, so the new row has index 2 and
    // no part in it. From (0, 1) the new row has index 1, between the merge's rows, so it must
    // continue the merge or the merge would be cut in two.
    const Case cases[] = {
        {0, 0, "table.insertRowBelow", {S, C, N, N}, 2}, {1, 0, "table.insertRowAbove", {N, S, C, N}, 0},
        {0, 1, "table.insertRowBelow", {S, C, C, N}, 1}, {1, 1, "table.insertRowAbove", {S, C, C, N}, 1},
        {1, 1, "table.insertRowBelow", {S, C, C, N}, 2}, {0, 1, "table.insertRowAbove", {N, S, C, N}, 0},
    };
    for (const Case& c : cases) {
        merged();
        s.selection = Selection::caret(cell(c.row, c.cell));
        run(c.command);
        EXPECT_EQ(column0(), c.column0) << c.command << " from " << c.row << "," << c.cell;
        EXPECT_EQ(focus(), cell(c.focus_row, c.cell)) << c.command << " from " << c.row << "," << c.cell;
        // The text belongs to the cell that starts the merge: row 0, or row 1 when the new row
        // went above it.
        EXPECT_EQ(texts()[c.column0[0] == S ? 0 : 1][0], "r0c0\nr1c0") << c.command;
    }
}

TEST_F(TableEdit, DeletingEveryRowOrColumnDeletesTheTable) {
    for (const char* id : {"table.deleteRow", "table.deleteColumn", "table.deleteTable"}) {
        make(2, 2);
        // The selection touches both rows and both columns, so deleting rows, deleting columns and
        // deleting the table must come to the same result.
        s.selection = Selection{cell(0, 0), cell(1, 1, 2)};
        run(id);
        EXPECT_FALSE(s.doc.table(doc::StoryRef::Body(), doc::Path{1})) << id;
        EXPECT_EQ(para(1).text, "after") << id;
        // The caret goes to the start of the paragraph that took the table's place.
        EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(1, 0))) << id;
    }
    make(3, 1);
    s.selection = Selection::caret(cell(1, 0));
    // The caret alone is enough here: its column is the last one, and a table without columns
    // can't stay.
    run("table.deleteColumn");
    EXPECT_FALSE(s.doc.table(doc::StoryRef::Body(), doc::Path{1})) << "a one-column table goes whole";
}

TEST_F(TableEdit, DeletingAColumnNarrowsTheCellsThatSpanIt) {
    make(3, 4);
    // Row 0: [0] [1] [2-3]; row 1: [0] [1-3]; row 2 plain.
    edit().rows[0].cells[2].props.mut().span = 2;
    // The spans are balanced by removing cells, so that each row still covers 4 grid columns:
    // 1+1+2 and 1+3.
    edit().rows[0].cells.pop_back();
    edit().rows[1].cells[1].props.mut().span = 3;
    edit().rows[1].cells.resize(2);
    s.selection = Selection::caret(cell(0, 2, 1));
    run("table.deleteColumn");
    // The caret cell lies over grid columns 2 and 3, and both go: 4 - 2 = 2. The cell of span 3 in
    // row 1 loses two columns but not its text.
    EXPECT_EQ(tbl().grid.size(), 2u) << "both grid columns of the spanning cell";
    EXPECT_EQ(texts(), (Texts{{"r0c0", "r0c1"}, {"r1c0", "r1c1"}, {"r2c0", "r2c1"}}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 1})) << "the wide cell keeps its text and one column";
    EXPECT_EQ(focus(), cell(0, 1));

    make(2, 3);
    s.selection = Selection::caret(cell(1, 0));
    run("table.deleteColumn");
    EXPECT_EQ(texts(), (Texts{{"r0c1", "r0c2"}, {"r1c1", "r1c2"}}));
    // The first column went, so the caret keeps index 0 and is now in the former second column.
    EXPECT_EQ(focus(), cell(1, 0));
}

TEST_F(TableEdit, DeletingANestedTableLeavesTheOuterCell) {
    // The inner table is put before the paragraph "r1c1", which becomes block 1 of the cell. When
    // the inner table is deleted, the paragraph moves back to block 0, where the caret is then
    // expected.
    ASSERT_TRUE(
        s.doc.insert_block(doc::StoryRef::Body(), doc::Path{1, 1, 1, 0}, doc::Block(doc::table::Table(2, 2, 80))));
    s.selection = Selection::caret(at({1, 1, 1, 0, 1, 1, 0}));
    run("table.deleteTable");
    EXPECT_EQ(tbl().rows.size(), 3u);
    EXPECT_EQ(texts()[1][1], "r1c1");
    EXPECT_EQ(s.selection, Selection::caret(at({1, 1, 1, 0})));
}

TEST_F(TableEdit, TrackedDeletionsMarkTheTextAndKeepTheStructure) {
    // While changes are tracked, deleting a row marks its text as deleted and leaves the cells in
    // place. A second try on the marked row is refused with a message and doesn't remove it.
    s.doc.settings.trackChanges = true;
    s.selection = Selection::caret(cell(1, 2, 1));
    run("table.deleteRow");
    ASSERT_EQ(tbl().rows.size(), 3u);
    for (uint32_t c = 0; c < 3; ++c) {
        const auto& runs = s.doc.para(doc::StoryRef::Body(), doc::Path{1, 1, c, 0})->runs;
        // One run means the mark covers the cell's text from start to end; a partly marked text
        // would be split into two runs.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(runs[0].props->del) << "cell " << c;
    }
    EXPECT_FALSE(s.doc.para(doc::StoryRef::Body(), doc::Path{1, 0, 2, 0})->runs[0].props->del);
    EXPECT_EQ(s.selection, Selection::caret(cell(1, 0)));
    const std::string again = "The table's text is already marked deleted; accept or reject the change first.";
    EXPECT_EQ(fails("table.deleteRow"), again);
    // The refusal is returned as the command's error and is also put into the session's message.
    EXPECT_EQ(s.message, again);
    EXPECT_EQ(fails("table.deleteCells"), again);

    // Empty cells have nothing to mark: the row goes at once.
    run("table.insertRowBelow");
    // The caret is now in the new row, so the next table.deleteRow concerns this empty row and not
    // the marked one above it.
    ASSERT_EQ(tbl().rows.size(), 4u);
    run("table.deleteRow");
    EXPECT_EQ(tbl().rows.size(), 3u);
}

// A row or table deleted with changes tracked is marked deleted as a whole: accepting takes it
// away (not just its text), rejecting keeps it with its text.
TEST_F(TableEdit, AcceptingATrackedRowOrTableDeletionRemovesIt) {
    // One way to delete paired with one way to settle it. For the row cases row 1 is the deleted
    // one, so accepting leaves all[0] and all[2].
    struct Case {
        const char* del;
        const char* resolve;
        Texts left;  // empty: no table left
    };
    const Texts all{{"r0c0", "r0c1", "r0c2"}, {"r1c0", "r1c1", "r1c2"}, {"r2c0", "r2c1", "r2c2"}};
    for (const Case& c :
         {Case{"table.deleteRow", "review.acceptAll", {all[0], all[2]}},
          Case{"table.deleteRow", "review.rejectAll", all}, Case{"table.deleteRow", "review.accept", {all[0], all[2]}},
          Case{"table.deleteRow", "review.reject", all}, Case{"table.deleteTable", "review.acceptAll", {}},
          Case{"table.deleteTable", "review.rejectAll", all}}) {
        make(3, 3);
        s.doc.settings.trackChanges = true;
        s.selection = Selection::caret(cell(1, 2, 1));
        run(c.del);
        ASSERT_EQ(tbl().rows.size(), 3u) << c.del << ": the structure stays until the change is settled";
        // The mark is expected on row 1 alone after table.deleteRow, and on each of the three rows
        // after table.deleteTable.
        for (uint32_t r = 0; r < 3; ++r)
            EXPECT_EQ(tbl().rows[r].props->del.has_value(), r == 1 || std::string(c.del) == "table.deleteTable")
                << c.del << " row " << r;
        // Accept and Reject at a caret on the row's text settle the row with all of its text.
        s.selection = Selection::caret(cell(1, 1, 2));
        run(c.resolve);
        // Asked directly and not through tbl(), which would record a failure when the table is
        // rightly gone.
        const doc::table::Table* t = s.doc.table(doc::StoryRef::Body(), doc::Path{1});
        if (c.left.empty()) {
            EXPECT_FALSE(t) << c.del << " " << c.resolve;
            // The paragraphs "before" and "after" are what is left.
            EXPECT_EQ(s.doc.body.size(), 2u);
            continue;
        }
        ASSERT_TRUE(t) << c.del << " " << c.resolve;
        EXPECT_EQ(texts(), c.left) << c.del << " " << c.resolve;
        for (const auto& row : t->rows) EXPECT_FALSE(row.props->del) << c.del << " " << c.resolve;
        // Settling the row must also settle its text: a kept row whose runs were still marked
        // deleted would be half rejected.
        for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body()))
            for (const auto& run : s.doc.para(doc::StoryRef::Body(), path)->runs)
                EXPECT_FALSE(run.props->del) << c.del << " " << c.resolve << " at " << path.text();
    }
}

TEST_F(TableEdit, ALockedControlRefusesTheDeletionOfItsCell) {
    // The steps below wrap the text of cell (1, 1) in a content control. The end object goes in
    // first, at offset 4 behind "r1c1", so its offset needs no account of a start object already
    // in front of the text.
    auto& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path{1, 1, 1, 0});
    (void)p.insert_object(4, doc::para::obj::ControlEnd{}, {});
    doc::para::obj::ControlStart start;
    doc::control::ContentControl locked(doc::control::ControlKind::richText);
    // This lock forbids removing the control itself, so a command that would take away its cell
    // has to refuse.
    locked.lock = doc::control::ControlLock::sdtLocked;
    start.control = std::move(locked);
    (void)p.insert_object(0, std::move(start), {});
    // Copied after the control is in place. Comparing the whole document shows that a refused
    // command changes nothing at all, not even in cells outside the control.
    const doc::Document before = s.doc;
    for (const char* id : {"table.deleteRow", "table.deleteColumn", "table.deleteTable", "table.deleteCells"}) {
        s.selection = Selection::caret(cell(1, 1));
        EXPECT_EQ(fails(id), "This content control can't be deleted.") << id;
        EXPECT_EQ(s.doc, before) << id;
    }
    // Column 2 doesn't contain the control and may go. Below, the caret is in row 0 while the
    // control is in row 1, so the check has to look at each cell of the column and not just at the
    // caret's.
    s.selection = Selection::caret(cell(0, 2));
    run("table.deleteColumn");
    EXPECT_EQ(tbl().grid.size(), 2u) << "another column may go";
    s.selection = Selection::caret(cell(0, 1));
    EXPECT_EQ(fails("table.deleteColumn"), "This content control can't be deleted.") << "the whole column is guarded";
}

// ---- merging and splitting ----

TEST_F(TableEdit, MergeTakesTheRectangleOfTheSelectedCells) {
    make(2, 2);
    select_cells(0, 0, 1, 1);
    run("table.merge");
    // Merging removes no row. Row 1 keeps a cell of span 2 that continues the one above and has no
    // text, because the texts were gathered in the first cell, row by row.
    ASSERT_EQ(tbl().rows.size(), 2u);
    ASSERT_EQ(tbl().rows[0].cells.size(), 1u);
    EXPECT_EQ(tbl().rows[0].cells[0].props->columns(), 2u);
    EXPECT_EQ(tbl().rows[0].cells[0].props->vmerge, VMerge::restart);
    EXPECT_EQ(tbl().rows[1].cells[0].props->vmerge, VMerge::continue_);
    EXPECT_EQ(tbl().rows[1].cells[0].props->columns(), 2u);
    EXPECT_EQ(texts(), (Texts{{"r0c0\nr0c1\nr1c0\nr1c1"}, {""}}));
    EXPECT_EQ(s.selection, Selection::caret(cell(0, 0)));
    EXPECT_EQ(s.undo_stack.back()->name, "Merge Cells");

    // From the first row's last cell to the second row's first: cell indices 0 to 2 in both.
    make(2, 3);
    // The ends are at cells 2 and 0, with the later row holding the smaller index. The rectangle
    // runs from the smallest to the largest index, 0 to 2, so each row becomes one cell of span 3.
    s.selection = Selection{cell(0, 2), cell(1, 0, 2)};
    run("table.merge");
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{3}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{3}));

    make(2, 2);
    s.selection = Selection::caret(cell(1, 1));
    // A caret in one cell isn't enough to merge, and the command says so instead of doing nothing.
    EXPECT_EQ(fails("table.merge"), "select two or more cells to merge");
}

TEST_F(TableEdit, MergingARangeOfCellsKeepsTheGridRectangular) {
    make(4, 4);
    // Rows 1 and 2 and columns 1 and 2 are selected, ends included, so the merge has plain cells
    // on each side. The rows it touches become 1, 2, 1 and still add up to 4.
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{1}, 1, 2, 1, 2));
    run("table.merge");
    for (std::size_t r = 0; r < 4; ++r) {
        uint32_t sum = 0;
        for (uint32_t w : spans(r)) sum += w;
        EXPECT_EQ(sum, 4u) << "row " << r;
    }
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_EQ(tbl().rows[2].cells[1].props->vmerge, VMerge::continue_);
    EXPECT_EQ(texts()[1][1], "r1c1\nr1c2\nr2c1\nr2c2");
    EXPECT_EQ(focus(), cell(1, 1));
}

TEST_F(TableEdit, SplitAsksForTheColumnCountItReads) {
    // How the count is read: fractions are cut off (3.9 gives 3), 0 is raised to 1 and 100 lowered
    // to 63. A negative number, a string or no arguments give the default of 2.
    struct Case {
        json args;
        std::size_t columns;
    } cases[] = {
        {json::object(), 2},    {{{"columns", 0}}, 1},   {{{"columns", 3.9}}, 3}, {{{"columns", 100}}, 63},
        {{{"columns", -2}}, 2}, {{{"columns", "4"}}, 2}, {json(nullptr), 2},      {{{"columns", 3}}, 3},
    };
    for (const auto& c : cases) {
        make(2, 2);
        s.selection = Selection{cell(0, 0), cell(1, 1, 1)};  // only the caret cell splits
        // The expected table comes from the model's own split_cell, applied to a copy. The loop
        // therefore tests the count and the choice of cell, not the splitting itself.
        doc::table::Table want = tbl();
        want.split_cell(1, 1, c.columns);
        run("table.split", c.args);
        EXPECT_EQ(tbl(), want) << c.args.dump();
        EXPECT_EQ(s.selection, Selection::caret(cell(1, 1))) << c.args.dump();
    }
    make(2, 2);
    s.selection = Selection::caret(cell(0, 1));
    run("table.split", {{"columns", 3}});
    // Two cells, one of them split in three, make four. The sums below show that the other row
    // widened along with the grid.
    EXPECT_EQ(spans(0).size(), 4u);
    uint32_t sum0 = 0, sum1 = 0;
    for (uint32_t w : spans(0)) sum0 += w;
    for (uint32_t w : spans(1)) sum1 += w;
    EXPECT_EQ(sum0, sum1) << "the rows cover the same grid";
}

TEST_F(TableEdit, CommandsOutsideATableAreNotAvailable) {
    s.selection = Selection::caret(doc::Pos::body(0, 1));
    for (const char* id : {"table.insertRowAbove", "table.insertColumnRight", "table.deleteCells", "table.deleteRow",
                           "table.deleteColumn", "table.deleteTable", "table.merge", "table.split", "table.splitTable",
                           "table.cellAlign", "table.textDirection", "table.distributeColumns", "table.distributeRows",
                           "table.columnWidth", "table.rowHeight", "table.properties"})
        EXPECT_EQ(fails(id, {{"width", 10}, {"height", 10}}),
                  std::string("not available: ") + id + ": the cursor isn't in a table")
            << id;
}

// ---- alignment and direction ----

TEST_F(TableEdit, CellAlignSetsParagraphsAndCells) {
    // Without a value, or with one that isn't a string, the command uses left and top. A string it
    // doesn't know is an error, as the check after the loop shows.
    struct Case {
        json args;
        Align align;
        VAlign valign;
    } cases[] = {
        {json::object(), Align::left, VAlign::top},
        {{{"value", "topRight"}}, Align::right, VAlign::top},
        {{{"value", "center"}}, Align::center, VAlign::center},
        {{{"value", "centerLeft"}}, Align::left, VAlign::center},
        {{{"value", "bottomCenter"}}, Align::center, VAlign::bottom},
        {{{"value", "bottomRight"}}, Align::right, VAlign::bottom},
        {{{"value", 7}}, Align::left, VAlign::top},
    };
    for (const auto& c : cases) {
        make(2, 2);
        // Starts with another alignment, so that the left case shows the command setting it and
        // not merely finding it there.
        edit().rows[0].cells[0].blocks[0].make_mut().para()->props.mut().align = Align::justify;
        // This cell is outside the selection and must keep its bottom alignment in each case.
        edit().rows[1].cells[1].props.mut().valign = VAlign::bottom;
        select_cells(0, 0, 0, 1);
        run("table.cellAlign", c.args);
        for (uint32_t col = 0; col < 2; ++col) {
            EXPECT_EQ(tbl().rows[0].cells[col].props->valign, c.valign) << c.args.dump();
            EXPECT_EQ(tbl().rows[0].cells[col].blocks[0]->para()->props->align, c.align) << c.args.dump();
        }
        EXPECT_EQ(tbl().rows[1].cells[1].props->valign, VAlign::bottom) << "unselected cells stay";
    }
    // Names must match exactly, upper and lower case included.
    for (const char* bad : {"middleCenter", "Center"})
        EXPECT_EQ(fails("table.cellAlign", {{"value", bad}}),
                  std::string("bad parameters: unknown alignment `") + bad + "`");
}

TEST_F(TableEdit, CellAlignLeavesNestedTablesAlone) {
    // The inner table is the second block of cell (1, 1), after its paragraph. Only the cell's own
    // paragraph is to be centred.
    ASSERT_TRUE(
        s.doc.insert_block(doc::StoryRef::Body(), doc::Path{1, 1, 1, 1}, doc::Block(doc::table::Table(1, 1, 80))));
    s.selection = Selection::caret(cell(1, 1));
    // The stamp is taken from a cell outside the selection, to show below that the command renews
    // paragraphs it didn't align.
    const uint64_t stamp = s.doc.para(doc::StoryRef::Body(), doc::Path{1, 0, 0, 0})->rev;
    run("table.cellAlign", {{"value", "bottomCenter"}});
    const auto& c = tbl().rows[1].cells[1];
    EXPECT_EQ(c.props->valign, VAlign::bottom);
    EXPECT_EQ(c.blocks[0]->para()->props->align, Align::center);
    EXPECT_NE(c.blocks[1]->table()->rows[0].cells[0].blocks[0]->para()->props->align, Align::center);
    EXPECT_NE(s.doc.para(doc::StoryRef::Body(), doc::Path{1, 0, 0, 0})->rev, stamp)
        << "every paragraph of the table is stamped anew";
}

TEST_F(TableEdit, TextDirectionCyclesFromTheCaretCell) {
    select_cells(0, 0, 0, 1);
    // The selected cells start out different. The caret cell is horizontal, so the first step is
    // down; counting from this cell, which is up, would give horizontal instead.
    edit().rows[0].cells[0].props.mut().textDirection = TextDirection::up;  // not the caret cell
    const TextDirection cycle[] = {TextDirection::down, TextDirection::up, TextDirection::horizontal};
    for (TextDirection want : cycle) {
        run("table.textDirection");
        EXPECT_EQ(tbl().rows[0].cells[0].props->textDirection, want);
        EXPECT_EQ(tbl().rows[0].cells[1].props->textDirection, want);
    }
    // A direction can be named by the file format's keywords or by the plain words, and each sets
    // it outright without cycling.
    struct Case {
        const char* value;
        TextDirection want;
    } cases[] = {{"tbRl", TextDirection::down},       {"btLr", TextDirection::up},
                 {"lrTb", TextDirection::horizontal}, {"up", TextDirection::up},
                 {"down", TextDirection::down},       {"horizontal", TextDirection::horizontal}};
    for (const auto& c : cases) {
        run("table.textDirection", {{"value", c.value}});
        EXPECT_EQ(tbl().rows[0].cells[1].props->textDirection, c.want) << c.value;
    }
    EXPECT_EQ(fails("table.textDirection", {{"value", "vertical"}}),
              "bad parameters: unknown text direction `vertical`");
}

// ---- sizes ----

TEST_F(TableEdit, DistributeEvensColumnsAndRows) {
    // The total of 600 pt is shared among 3 columns, 200 each. The caret is in one cell, yet the
    // whole table is evened.
    edit().grid = {100, 200, 300};
    edit().rows[0].cells[1].props.mut().span = 2;
    edit().rows[0].cells.pop_back();
    run("table.distributeColumns");
    EXPECT_EQ(tbl().grid, (std::vector<float>{200, 200, 200}));
    EXPECT_EQ(tbl().rows[0].cells[1].props->width, 400.0f) << "cell widths follow their columns";
    EXPECT_EQ(tbl().rows[2].cells[2].props->width, 200.0f);

    run("table.distributeRows");
    // With no height set on the rows, each gets 18 pt.
    for (const auto& row : tbl().rows) EXPECT_EQ(row.props->height, 18.0f);
    edit().rows[0].props.mut().height = 20;
    edit().rows[1].props.mut().height = 40;
    edit().rows[1].props.mut().heightRule = HeightRule::exact;
    edit().rows[2].props.mut().height.reset();
    run("table.distributeRows");
    // The tallest height decides: 20, 40 and none give 40 for each row. Heights are evened without
    // touching the rules, so row 0 keeps its automatic one.
    for (const auto& row : tbl().rows) EXPECT_EQ(row.props->height, 40.0f);
    EXPECT_EQ(tbl().rows[1].props->heightRule, HeightRule::exact) << "the rules stay";
    EXPECT_EQ(tbl().rows[0].props->heightRule, HeightRule::auto_);
}

TEST_F(TableEdit, ExactSizesAreClampedToTheirLimits) {
    // Widths are kept between 6 and 1584 pt: 2 and -4 become 6, and 5000 becomes 1584.
    struct Case {
        float asked, width;
    } widths[] = {{2, 6}, {5000, 1584}, {120, 120}, {-4, 6}};
    for (const auto& c : widths) {
        make(2, 3);
        // The table gets a width in points and one in percent beforehand, so the checks below can
        // show that setting a column's width clears both.
        edit().props.mut().width = 400;
        edit().props.mut().widthPct = 50;
        select_cells(0, 0, 1, 1);
        run("table.columnWidth", {{"width", c.asked}});
        // Both selected columns take the width, and the third keeps its 100 pt.
        EXPECT_EQ(tbl().grid, (std::vector<float>{c.width, c.width, 100})) << c.asked;
        EXPECT_FALSE(tbl().props->width);
        EXPECT_FALSE(tbl().props->widthPct);
        EXPECT_EQ(tbl().rows[1].cells[0].props->width, c.width);
    }
    // Heights are kept between 1 and 1584 pt. Without a rule, or with one that isn't a string, the
    // rule is atLeast.
    struct Height {
        json args;
        float height;
        HeightRule rule;
    } heights[] = {
        {{{"height", 0.5}, {"rule", "exact"}}, 1, HeightRule::exact},
        {{{"height", 30}}, 30, HeightRule::atLeast},
        {{{"height", 9000}, {"rule", 3}}, 1584, HeightRule::atLeast},
        {{{"height", 1}, {"rule", "atLeast"}}, 1, HeightRule::atLeast},
    };
    for (const auto& c : heights) {
        make(3, 2);
        select_cells(0, 1, 1, 1);
        run("table.rowHeight", c.args);
        for (uint32_t r = 0; r < 2; ++r) {
            EXPECT_EQ(tbl().rows[r].props->height, c.height) << c.args.dump();
            EXPECT_EQ(tbl().rows[r].props->heightRule, c.rule) << c.args.dump();
        }
        EXPECT_FALSE(tbl().rows[2].props->height) << "unselected rows stay";
    }
    // A string that isn't a known rule is refused, and so is a size that is missing or given as a
    // string.
    EXPECT_EQ(fails("table.rowHeight", {{"height", 30}, {"rule", "auto"}}),
              "bad parameters: unknown height rule `auto`");
    EXPECT_EQ(fails("table.rowHeight", json::object()), "bad parameters: `height` (number) is required");
    EXPECT_EQ(fails("table.columnWidth", {{"width", "72"}}), "bad parameters: `width` (number) is required");
}

TEST_F(TableEdit, ColumnWidthChangesOnlyTheFirstColumnOfASpanningCell) {
    make(2, 3);
    // Row 0 becomes a plain cell and one over grid columns 1 and 2, and the spare cell is dropped.
    edit().rows[0].cells[1].props.mut().span = 2;
    edit().rows[0].cells.pop_back();
    s.selection = Selection::caret(cell(0, 1));
    run("table.columnWidth", {{"width", 50}});
    EXPECT_EQ(tbl().grid, (std::vector<float>{100, 50, 100}));
    // The cell's width is the sum of its columns: 50 for the changed one and 100 for the other.
    EXPECT_EQ(tbl().rows[0].cells[1].props->width, 150.0f);
}

// ---- properties ----

TEST_F(TableEdit, PropertiesWithoutSettingsAnswerTheCurrentOnes) {
    make(2, 3);
    auto& t = edit();
    // The grid gets a fourth column, as row 1 is made to cover four: a span of 2, a span of 0 that
    // counts as 1, and the caret cell at grid column 3, which is 160 pt wide.
    t.grid = {100, 120, 140, 160};
    t.rows[1].cells[0].props.mut().span = 2;
    t.rows[1].cells[1].props.mut().span = 0;
    t.rows[1].props.mut().height = 30;
    t.rows[1].cells[2].props.mut().valign = VAlign::bottom;
    t.props.mut().indent = 9;
    s.selection = Selection::caret(cell(1, 2));
    // Arguments without a known setting, an unknown key included, are taken as a question, and the
    // answer describes the table, the caret's row and the caret's cell.
    for (const json& args : {json::object(), json(nullptr), json{{"other", 1}}, json::array()}) {
        const json r = run("table.properties", args);
        EXPECT_EQ(r["columnWidth"], 160.0) << "grid column 3 = 2 + 1";
        EXPECT_EQ(r["indent"], 9.0);
        EXPECT_EQ(r["row"]["height"], 30.0);
        EXPECT_EQ(r["cell"]["valign"], "bottom");
        // Asking for the settings still leaves an entry named Properties on top of the undo stack.
        EXPECT_EQ(s.undo_stack.back()->name, "Properties");
    }
    // The grid is now shorter than the caret's column number, so there is no width to give and the
    // answer is null.
    edit().grid = {100};
    EXPECT_TRUE(run("table.properties")["columnWidth"].is_null());
}

TEST_F(TableEdit, PropertiesSetClampsAndIgnoresWrongTypes) {
    // Limits are the same as for the size commands: lengths from 6 to 1584 pt, row heights from 1.
    // Percentages are kept between 1 and 100, and null clears a setting.
    struct Case {
        json args;
        void (*check)(const doc::table::Table&);
    } cases[] = {
        {{{"width", 2000}}, [](const auto& t) { EXPECT_EQ(t.props->width, 1584.0f); }},
        {{{"width", 2}}, [](const auto& t) { EXPECT_EQ(t.props->width, 6.0f); }},
        {{{"width", nullptr}},
         [](const auto& t) {
             EXPECT_FALSE(t.props->width);
             EXPECT_FALSE(t.props->widthPct);
         }},
        {{{"widthPct", 0}}, [](const auto& t) { EXPECT_EQ(t.props->widthPct, 1.0f); }},
        {{{"widthPct", 250}}, [](const auto& t) { EXPECT_EQ(t.props->widthPct, 100.0f); }},
        {{{"width", 300}, {"widthPct", 40}},
         [](const auto& t) {
             // Points and percent can be set together; neither clears the other.
             EXPECT_EQ(t.props->width, 300.0f);
             EXPECT_EQ(t.props->widthPct, 40.0f);
         }},
        {{{"indent", -3000}}, [](const auto& t) { EXPECT_EQ(t.props->indent, -1584.0f); }},
        {{{"width", 1e40}}, [](const auto& t) { EXPECT_EQ(t.props->width, 200.0f) << "not finite: ignored"; }},
        {{{"align", 1}}, [](const auto& t) { EXPECT_FALSE(t.props->align); }},
        {{{"align", "center"}, {"rtl", true}},
         [](const auto& t) {
             // The rtl setting is stored as bidiVisual in the table's properties.
             EXPECT_EQ(t.props->align, Align::center);
             EXPECT_TRUE(t.props->bidiVisual);
         }},
        {{{"rowHeight", 0.2}},
         [](const auto& t) {
             // 0.2 is raised to 1, and a height without a rule gets atLeast.
             EXPECT_EQ(t.rows[1].props->height, 1.0f);
             EXPECT_EQ(t.rows[1].props->heightRule, HeightRule::atLeast);
         }},
        {{{"rowHeight", 20}, {"rowHeightRule", "exact"}},
         [](const auto& t) {
             EXPECT_EQ(t.rows[1].props->height, 20.0f);
             EXPECT_EQ(t.rows[1].props->heightRule, HeightRule::exact);
         }},
        {{{"rowHeightRule", "exact"}},
         [](const auto& t) {
             // A rule given without a height has no effect: the row stays at its automatic rule.
             EXPECT_FALSE(t.rows[1].props->height);
             EXPECT_EQ(t.rows[1].props->heightRule, HeightRule::auto_);
         }},
        {{{"allowBreak", false}, {"headerRow", true}},
         [](const auto& t) {
             // The stored flag is the opposite of the argument: allowBreak false sets cantSplit.
             // Both row settings reach just the caret's row.
             EXPECT_TRUE(t.rows[1].props->cantSplit);
             EXPECT_TRUE(t.rows[1].props->header);
             EXPECT_FALSE(t.rows[0].props->header);
         }},
        {{{"cellWidth", 3}, {"valign", "center"}},
         [](const auto& t) {
             EXPECT_EQ(t.rows[1].cells[1].props->width, 6.0f);
             EXPECT_EQ(t.rows[1].cells[1].props->valign, VAlign::center);
         }},
        {{{"cellWidth", nullptr}}, [](const auto& t) { EXPECT_FALSE(t.rows[1].cells[1].props->width); }},
        {{{"columnWidth", 100}, {"widthPct", 30}},
         [](const auto& t) {
             // Setting the column's width clears the table's own width of 200 first, and the
             // percentage is applied after that, so 30 remains.
             EXPECT_EQ(t.grid, (std::vector<float>{100, 100, 100}));
             EXPECT_FALSE(t.props->width);
             EXPECT_EQ(t.props->widthPct, 30.0f) << "applied after the column's clearing";
         }},
    };
    for (const auto& c : cases) {
        make(2, 3);
        // The table and the caret cell start with widths of their own, so a case that clears a
        // width or ignores a bad value can be told from one that never had any.
        edit().props.mut().width = 200;
        edit().rows[1].cells[1].props.mut().width = 99;
        s.selection = Selection::caret(cell(1, 1));
        const json r = run("table.properties", c.args);
        // A call that sets something answers with the selection instead of the current settings.
        EXPECT_TRUE(r.contains("anchor")) << c.args.dump();
        c.check(tbl());
    }
    make(2, 3);
    edit().props.mut().width = 200;
    edit().rows[1].props.mut().height = 25;
    s.selection = Selection::caret(cell(1, 1));
    // Null removes the height and also puts the rule back to automatic, so no rule is left without
    // its height.
    run("table.properties", {{"rowHeight", nullptr}});
    EXPECT_FALSE(tbl().rows[1].props->height);
    EXPECT_EQ(tbl().rows[1].props->heightRule, HeightRule::auto_);

    // A spanning caret cell: only its first column changes; its width follows both columns.
    edit().rows[1].cells[0].props.mut().span = 2;
    edit().rows[1].cells.pop_back();
    s.selection = Selection::caret(cell(1, 0));
    run("table.properties", {{"columnWidth", 150}});
    // The caret cell covers columns 0 and 1. Column 0 becomes 150 pt, column 1 stays at 100, and
    // the cell's width is their sum, 250.
    EXPECT_EQ(tbl().grid, (std::vector<float>{150, 100, 100}));
    EXPECT_EQ(tbl().rows[1].cells[0].props->width, 250.0f);
    EXPECT_FALSE(tbl().props->width);
}

TEST_F(TableEdit, PropertiesRefuseUnknownKeywordsBeforeChangingAnything) {
    // Some cases pair the wrong keyword with a valid setting such as a width of 50. The document
    // must still equal this copy, so the keywords have to be checked before the first change.
    const doc::Document before = s.doc;
    // When two keywords are wrong, the error names the first in a fixed order: table alignment,
    // then height rule, then vertical alignment.
    struct Case {
        json args;
        const char* error;
    } cases[] = {
        {{{"align", "Center"}, {"width", 50}}, "bad parameters: unknown table alignment `Center`"},
        {{{"rowHeightRule", "auto"}, {"valign", "middle"}}, "bad parameters: unknown height rule `auto`"},
        {{{"valign", "middle"}, {"indent", 5}}, "bad parameters: unknown vertical alignment `middle`"},
        {{{"align", "justify"}, {"valign", "middle"}}, "bad parameters: unknown table alignment `justify`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fails("table.properties", c.args), c.error) << c.args.dump();
        EXPECT_EQ(s.doc, before);
    }
}

TEST_F(TableEdit, PropertiesOfANestedTableAreTheInnerOnes) {
    doc::table::Table inner(1, 2, 100);
    inner.grid = {33, 67};
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path{1, 0, 0, 1}, doc::Block(std::move(inner))));
    // The caret is in the second cell of the inner table, at cell (0, 0) of the outer one. The
    // innermost table around the caret is the one meant, hence 67 and not the outer table's 100.
    s.selection = Selection::caret(at({1, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(run("table.properties")["columnWidth"], 67.0);
    run("table.properties", {{"align", "right"}});
    EXPECT_EQ(tbl(doc::Path{1, 0, 0, 1}).props->align, Align::right);
    EXPECT_FALSE(tbl().props->align);
}

// ---- quick tables and splitting ----

TEST_F(TableEdit, QuickTablesInsertTheirSamples) {
    // A kind that isn't known exactly, such as Calendar with a capital, gives the same default
    // sample as no kind at all.
    struct Case {
        json args;
        std::size_t rows, cols;
        const char* style;
        std::vector<std::string> row1;
    } cases[] = {
        {json::object(), 7, 2, "GridTable4AccentBlue", {"Books", "1"}},
        {{{"kind", "Calendar"}}, 7, 2, "GridTable4AccentBlue", {"Books", "1"}},
        {{{"kind", "matrix"}}, 4, 4, "GridTable4AccentBlue", {"Row 1", "1", "2", "3"}},
        {{{"kind", "calendar"}}, 7, 7, "GridTable1Light", {"", "", "1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        load("one two");
        // Offset 3 is right after "one". The paragraph is split there, and the table goes between
        // the halves as block 1, where tbl() looks for it.
        s.selection = Selection::caret(doc::Pos::body(0, 3));
        run("table.quick", c.args);
        EXPECT_EQ(para(0).text, "one");
        EXPECT_EQ(para(2).text, " two");
        const auto& t = tbl();
        ASSERT_EQ(t.rows.size(), c.rows) << c.args.dump();
        EXPECT_EQ(t.grid.size(), c.cols);
        EXPECT_EQ(t.props->style, c.style);
        EXPECT_TRUE(t.rows[0].props->header);
        EXPECT_FALSE(t.rows[1].props->header);
        EXPECT_EQ(texts()[1], c.row1);
        EXPECT_EQ(s.selection, Selection::caret(cell(0, 0)));
        // Seven columns occur in the calendar case alone, so this picks it out.
        if (c.cols == 7) {
            EXPECT_EQ(texts()[6], std::vector<std::string>(7, "")) << "the calendar's last row";
        }
    }
    // On a 612 pt page with 72 pt margins the two columns share 468 pt.
    load("x");
    s.doc.lastSection.pageW = 612;
    s.doc.lastSection.marginLeft = s.doc.lastSection.marginRight = 72;
    s.doc.lastSection.gutter = 0;
    run("table.quick");
    // 612 - 2 × 72 = 468, shared by two columns gives 234 each.
    EXPECT_EQ(tbl().grid, (std::vector<float>{234, 234}));
    EXPECT_EQ(para(2).text, "x") << "a caret at the start leaves an empty paragraph above";
    EXPECT_EQ(para(0).text, "");
}

// With changes tracked the quick table is an insertion the review shows and can undo: rejecting
// every change leaves the text as it was.
TEST_F(TableEdit, AQuickTableUnderTrackedChangesIsAnInsertion) {
    load("one two");
    s.doc.settings.trackChanges = true;
    s.selection = Selection::caret(doc::Pos::body(0, 3));
    run("table.quick");
    // Stops here if no table was inserted, since the rows read next would not exist.
    ASSERT_TRUE(s.doc.body[1]->table());
    EXPECT_TRUE(tbl().rows[0].props->ins);
    run("review.rejectAll");
    // One block means that rejecting removed the table and also joined the two halves of the split
    // paragraph again.
    ASSERT_EQ(s.doc.body.size(), 1u);
    EXPECT_EQ(para(0).text, "one two");
}

TEST_F(TableEdit, QuickTablesReplaceTheSelectionAndNestInCells) {
    load("keep this out");
    // Offsets 5 to 9 cover "this". The word is removed and the table takes its place, while the
    // spaces on both sides stay.
    s.selection = Selection{doc::Pos::body(0, 5), doc::Pos::body(0, 9)};
    run("table.quick", {{"kind", "matrix"}});
    EXPECT_EQ(para(0).text, "keep ");
    EXPECT_EQ(para(2).text, " out");

    make(2, 2);
    s.selection = Selection::caret(cell(1, 1, 2));
    run("table.quick");
    // The caret was inside "r1c1", so its paragraph is split within the cell and the new table is
    // the cell's second block.
    const auto* nested = s.doc.table(doc::StoryRef::Body(), doc::Path{1, 1, 1, 1});
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->rows.size(), 7u);
    EXPECT_EQ(s.selection, Selection::caret(at({1, 1, 1, 1, 0, 0, 0})));
}

TEST_F(TableEdit, SplitTableCutsAboveTheCaretRow) {
    make(5, 2);
    edit().props.mut().style = "LightGrid";
    // Uneven column widths and a style show that the second table takes over the first one's grid
    // and properties and isn't built with defaults.
    edit().grid = {70, 130};
    s.selection = Selection::caret(cell(2, 1, 2));
    run("table.splitTable");
    EXPECT_EQ(texts(), (Texts{{"r0c0", "r0c1"}, {"r1c0", "r1c1"}}));
    // An empty paragraph separates the two tables and receives the caret. The blocks are then:
    // "before", rows 0 and 1, the empty paragraph, rows 2 to 4, "after".
    EXPECT_EQ(para(2).text, "");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(2, 0)));
    const doc::Path second{3};
    EXPECT_EQ(texts(second), (Texts{{"r2c0", "r2c1"}, {"r3c0", "r3c1"}, {"r4c0", "r4c1"}}));
    EXPECT_EQ(tbl(second).grid, tbl().grid);
    EXPECT_EQ(tbl(second).props, tbl().props);
    EXPECT_EQ(para(4).text, "after");
    EXPECT_EQ(s.undo_stack.back()->name, "Split Table");

    s.selection = Selection::caret(cell(0, 1));
    // A cut above row 0 would leave a first table without rows.
    EXPECT_EQ(fails("table.splitTable"), "can't split at the first row");
}

TEST_F(TableEdit, SplitTableMovesTheEndOfAWrappingControlAfterTheSecondTable) {
    doc::control::ContentControl wrap(doc::control::ControlKind::richText);
    // One control opens before the table and one closes after it, so it wraps the table. After the
    // split the opening has to stay with the first table and the closing move to the second, or
    // the control would end too early.
    edit().controls.open.push_back(wrap);
    edit().controls.close = 1;
    s.selection = Selection::caret(cell(1, 0));
    run("table.splitTable");
    EXPECT_EQ(tbl().controls.open.size(), 1u) << "the control still starts before the first table";
    EXPECT_EQ(tbl().controls.close, 0u);
    EXPECT_TRUE(tbl(doc::Path{3}).controls.open.empty());
    EXPECT_EQ(tbl(doc::Path{3}).controls.close, 1u);
}

// ---- shared steps ----

TEST_F(TableEdit, FixCaretClampsIntoTheTableOrFindsItsOldPlace) {
    // Row and cell 9 are beyond the 3 × 3 table and must end up at the last cell, 2 and 2, the
    // same as asking for it directly.
    EXPECT_EQ(table::fix_caret(s, doc::Path{1}, 9, 9)["focus"], table::fix_caret(s, doc::Path{1}, 2, 2)["focus"]);
    EXPECT_EQ(s.selection, Selection::caret(cell(2, 2)));
    // The cell number is limited by the row itself, not by the grid: row 1 has one cell left, so
    // cell 5 becomes 0.
    edit().rows[1].cells.resize(1);
    table::fix_caret(s, doc::Path{1}, 1, 5);
    EXPECT_EQ(s.selection, Selection::caret(cell(1, 0)));
    ASSERT_TRUE(s.doc.remove_block(doc::StoryRef::Body(), doc::Path{1}));
    // With the table gone, block 1 is the paragraph "after", and the caret goes to its start.
    table::fix_caret(s, doc::Path{1}, 0, 0);
    EXPECT_EQ(s.selection, Selection::caret(s.doc.clamp(doc::Pos::body(1, 0))));
}

// Renewing a table's stamps reaches every paragraph inside it, nested tables included, and
// nothing around it; it counts no edit of its own (the command that changed the table does).
TEST_F(TableEdit, TouchCellsRenewsTheStampsOfTheTablesParagraphsOnly) {
    ASSERT_TRUE(
        s.doc.insert_block(doc::StoryRef::Body(), doc::Path{1, 1, 1, 0}, doc::Block(doc::table::Table(2, 2, 80))));
    auto stamp = [&](std::vector<uint32_t> path) { return s.doc.para(doc::StoryRef::Body(), doc::Path(path))->rev; };
    // A plain cell, a cell of the nested table and the last cell of the outer table; the
    // paragraphs before and after the table are the ones that must keep their stamps.
    const std::vector<std::vector<uint32_t>> inside = {{1, 0, 0, 0}, {1, 1, 1, 0, 1, 1, 0}, {1, 2, 2, 0}};
    const std::vector<std::vector<uint32_t>> outside = {{0}, {2}};
    std::vector<uint64_t> before_in, before_out;
    for (const auto& p : inside) before_in.push_back(stamp(p));
    for (const auto& p : outside) before_out.push_back(stamp(p));
    // Cleared first, so that a true value afterwards could come from touch_cells alone.
    s.dirty = false;
    const uint64_t generation = s.edit_generation;
    ASSERT_TRUE(table::touch_cells(s, doc::Path{1}));
    // The new stamp has to be greater than the old one, not just different.
    for (std::size_t i = 0; i < inside.size(); ++i) EXPECT_GT(stamp(inside[i]), before_in[i]) << i;
    for (std::size_t i = 0; i < outside.size(); ++i) EXPECT_EQ(stamp(outside[i]), before_out[i]) << i;
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.edit_generation, generation);
}

TEST_F(TableEdit, CellTextAndLanguageReadTheCellsOwnParagraphs) {
    auto& c = edit().rows[0].cells[0];
    c.blocks = {doc::para_block(doc::para::Paragraph::with_text("a", {})),
                doc::para_block(doc::para::Paragraph::with_text("b", {}))};
    // The cell's paragraphs are joined with a line feed, which is also how merged texts read in
    // the tests above.
    EXPECT_EQ(table::cell_text(tbl().rows[0].cells[0]), "a\nb");
    doc::props::CharProps french;
    french.lang = "fr-FR";
    auto& d = edit().rows[0].cells[1];
    // The paragraph of spaces and the nested table are passed over, and the language comes from
    // the first paragraph with visible text.
    d.blocks = {doc::para_block(doc::para::Paragraph::with_text("  ", {})),
                doc::SharedBlock::make(doc::table::Table(1, 1, 50)),
                doc::para_block(doc::para::Paragraph::with_text("oui", french))};
    EXPECT_EQ(table::cell_lang(s, tbl().rows[0].cells[1]), "fr-FR");
    auto& e = edit().rows[0].cells[2];
    // The cell has a nested table and an empty paragraph, so it has no text of its own and no
    // language to report.
    e.blocks = {doc::SharedBlock::make(doc::table::Table(1, 1, 50)), doc::para_block(doc::para::Paragraph())};
    EXPECT_EQ(table::cell_text(tbl().rows[0].cells[2]), "");
    EXPECT_FALSE(table::cell_lang(s, tbl().rows[0].cells[2]));
}

}  // namespace
