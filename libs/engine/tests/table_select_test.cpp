// Cell selections: the four select commands, cell ranges made directly, Shift moves and Select
// All growing through tables (merged cells and nested tables included), and what deleting and
// formatting commands do with a selected range of cells.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/records.hpp"
#include "engine/cmd/table/cells.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

namespace table = cmd::table;

doc::Pos at(std::vector<uint32_t> path, uint64_t off) { return doc::Pos{doc::StoryRef::Body(), doc::Path(path), off}; }
// A position in cell (r, c) of the outer table at block 1.
doc::Pos cell(uint32_t r, uint32_t c, uint64_t off = 0) { return at({1, r, c, 0}, off); }
// A position in cell (r, c) of the table nested in outer cell (1, 1).
doc::Pos inner(uint32_t r, uint32_t c, uint64_t off = 0) { return at({1, 1, 1, 1, r, c, 0}, off); }

struct Shape {
    uint32_t r0, r1, c0, c1;
    bool rows;
};

class TableSelect : public engine::testing::CommandTest {
protected:
    // "before", a 3×3 table whose cells read "rXcY", "after".
    void SetUp() override {
        load("before\nafter");
        ASSERT_TRUE(
            s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(3, 3, 300))));
        fill({1});
        s.selection = Selection::caret(cell(1, 1, 2));
    }
    void fill(const std::vector<uint32_t>& table_path) {
        const doc::table::Table* t = s.doc.table(doc::StoryRef::Body(), doc::Path(table_path));
        ASSERT_TRUE(t);
        for (uint32_t r = 0; r < t->rows.size(); ++r)
            for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
                std::vector<uint32_t> p = table_path;
                p.insert(p.end(), {r, c, 0});
                ASSERT_TRUE(s.doc.insert_text(at(p, 0), "r" + std::to_string(r) + "c" + std::to_string(c), {}));
            }
    }
    // A 2×2 table after the paragraph of outer cell (1, 1).
    void nest() {
        ASSERT_TRUE(
            s.doc.insert_block(doc::StoryRef::Body(), doc::Path{1, 1, 1, 1}, doc::Block(doc::table::Table(2, 2, 80))));
        fill({1, 1, 1, 1});
    }
    void expect_range(const doc::Path& table_path, Shape want) {
        auto r = s.cell_range();
        ASSERT_TRUE(r) << "no cell range";
        EXPECT_EQ(r->table, table_path);
        EXPECT_EQ((std::vector<uint32_t>{r->first_row, r->last_row, r->first_col, r->last_col}),
                  (std::vector<uint32_t>{want.r0, want.r1, want.c0, want.c1}));
        EXPECT_EQ(r->rows, want.rows);
    }
    // The texts of the paragraphs the block record lists.
    std::vector<std::string> segment_texts() {
        std::vector<std::string> out;
        if (!s.column_block) return out;
        for (const auto& [a, b] : s.column_block->segments) out.push_back(s.doc.para(a.story, a.path)->text);
        return out;
    }
};

TEST_F(TableSelect, SelectCommandsPickCellRowColumnAndTable) {
    struct Case {
        const char* id;
        Shape shape;
        doc::Pos anchor, focus;
        std::vector<std::string> segments;
    } cases[] = {
        {"table.selectCell", {1, 1, 1, 1, true}, cell(1, 1, 0), cell(1, 1, 4), {"r1c1"}},
        {"table.selectRow", {1, 1, 0, 2, true}, cell(1, 0, 0), cell(1, 2, 4), {"r1c0", "r1c1", "r1c2"}},
        {"table.selectColumn", {0, 2, 1, 1, false}, cell(0, 1, 0), cell(2, 1, 4), {"r0c1", "r1c1", "r2c1"}},
        {"table.selectTable",
         {0, 2, 0, 2, true},
         cell(0, 0, 0),
         cell(2, 2, 4),
         {"r0c0", "r0c1", "r0c2", "r1c0", "r1c1", "r1c2", "r2c0", "r2c1", "r2c2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        s.selection = Selection::caret(cell(1, 1, 2));
        s.goal_x = 40;
        s.column_mode = true;
        const std::size_t steps = s.undo_stack.size();
        run(c.id);
        EXPECT_EQ(s.selection, (Selection{c.anchor, c.focus}));
        expect_range(doc::Path{1}, c.shape);
        EXPECT_EQ(segment_texts(), c.segments);
        // Selecting changes nothing else: no undo step, no changed mark; the block ends column
        // mode and forgets the remembered column.
        EXPECT_EQ(s.undo_stack.size(), steps);
        EXPECT_FALSE(s.dirty);
        EXPECT_FALSE(s.column_mode);
        EXPECT_FALSE(s.goal_x);
        // Segments are reported only for a range that does not read in document order.
        EXPECT_EQ(s.column_segments().has_value(), !c.shape.rows);
    }
    s.selection = Selection::caret(doc::Pos::body(0, 1));
    for (const char* id : {"table.selectCell", "table.selectRow", "table.selectColumn", "table.selectTable"})
        EXPECT_EQ(fails(id), std::string("not available: ") + id + ": the cursor isn't in a table");
    // Called without the registry's test, each select record's handler refuses on its own.
    for (const CommandSpec& record : table::specs()) {
        if (record.changes) continue;
        EXPECT_EQ(record.handler(s, json::object()).error().message(), "not available: the cursor isn't in a table")
            << record.id;
    }
}

TEST_F(TableSelect, SelectRangeOrdersAndClampsAndRefusesWhatIsNoTable) {
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{1}, 7, 1, 9, 1));
    expect_range(doc::Path{1}, {1, 2, 1, 2, false});
    EXPECT_EQ(segment_texts(), (std::vector<std::string>{"r1c1", "r1c2", "r2c1", "r2c2"}));
    EXPECT_EQ(s.selection, (Selection{cell(1, 1, 0), cell(2, 2, 4)}));
    const Selection kept = s.selection;
    auto r = table::select_range(s, doc::StoryRef::Body(), doc::Path{0}, 0, 0, 0, 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "there's no table there");
    EXPECT_EQ(s.selection, kept);
}

TEST_F(TableSelect, MergedCellsCountTheirGridColumns) {
    // Row 0: one cell over grid columns 0–1, then column 2.
    auto t = s.doc.table_mut(doc::StoryRef::Body(), doc::Path{1});
    ASSERT_TRUE(t);
    (*t)->merge_right(0, 0, 1);
    ASSERT_EQ((*t)->rows[0].cells.size(), 2u);
    s.selection = Selection::caret(cell(0, 0, 0));
    run("table.selectColumn");
    expect_range(doc::Path{1}, {0, 2, 0, 1, false});
    // The merged cell keeps the paragraphs of both cells it was made from.
    EXPECT_EQ(segment_texts(), (std::vector<std::string>{"r0c0", "r0c1", "r1c0", "r1c1", "r2c0", "r2c1"}));
    s.selection = Selection::caret(cell(0, 1, 0));
    run("table.selectCell");
    expect_range(doc::Path{1}, {0, 0, 2, 2, true});
    // A column selected from a lower row widens over the merged cell above it.
    s.selection = Selection::caret(cell(2, 1, 0));
    run("table.selectColumn");
    expect_range(doc::Path{1}, {0, 2, 1, 1, false});
    EXPECT_EQ(table::selected_cells(s), (std::vector<table::CellPair>{{0, 0}, {1, 1}, {2, 1}}));
}

TEST_F(TableSelect, ShiftRightLeavingACellSelectsItThenGrowsToARectangle) {
    s.selection = Selection::caret(cell(0, 0, 4));
    run("caret.right", {{"extend", true}});
    EXPECT_EQ(s.selection, (Selection{cell(0, 0, 0), cell(0, 0, 4)}));
    expect_range(doc::Path{1}, {0, 0, 0, 0, true});
    run("caret.right", {{"extend", true}});
    EXPECT_EQ(s.selection, (Selection{cell(0, 0, 0), cell(0, 1, 4)}));
    expect_range(doc::Path{1}, {0, 0, 0, 1, true});
    // The next move continues from the real focus (offset 0 of the second cell), not from the
    // widened end.
    EXPECT_EQ(s.sel_ends(), (Selection{cell(0, 0, 0), cell(0, 1, 0)}));
    run("caret.right", {{"extend", true}});
    EXPECT_EQ(s.sel_ends(), (Selection{cell(0, 0, 0), cell(0, 1, 1)}));
    expect_range(doc::Path{1}, {0, 0, 0, 1, true});
    // Moving backwards out of a cell is no first-cell step: the selection becomes the cells.
    s.selection = Selection::caret(cell(1, 1, 0));
    run("caret.left", {{"extend", true}});
    expect_range(doc::Path{1}, {1, 1, 0, 1, true});
    EXPECT_EQ(s.sel_ends(), (Selection{cell(1, 1, 0), cell(1, 0, 4)}));
    // Within one cell a Shift move stays a plain text selection.
    s.selection = Selection::caret(cell(2, 2, 1));
    run("caret.right", {{"extend", true}});
    EXPECT_EQ(s.selection, (Selection{cell(2, 2, 1), cell(2, 2, 2)}));
    EXPECT_FALSE(s.column_block);
    EXPECT_FALSE(s.widened);
}

TEST_F(TableSelect, ExtendingSelectionsMakesRectanglesAndWholeRows) {
    struct Case {
        const char* what;
        doc::Pos anchor, focus;
        Selection want;
        std::optional<Shape> shape;
    } cases[] = {
        {"down and left across rows",
         cell(0, 1, 2),
         cell(2, 0, 1),
         {cell(0, 0, 0), cell(2, 1, 4)},
         Shape{0, 2, 0, 1, false}},
        {"up a column", cell(2, 2, 1), cell(0, 2, 3), {cell(0, 2, 0), cell(2, 2, 4)}, Shape{0, 2, 2, 2, false}},
        {"from a cell out below the table",
         cell(1, 1, 2),
         doc::Pos::body(2, 3),
         {cell(1, 0, 0), doc::Pos::body(2, 3)},
         std::nullopt},
        {"from above into the table",
         doc::Pos::body(0, 2),
         cell(1, 1, 2),
         {doc::Pos::body(0, 2), cell(1, 2, 4)},
         std::nullopt},
        {"from below back into the table",
         doc::Pos::body(2, 3),
         cell(1, 1, 2),
         {doc::Pos::body(2, 3), cell(1, 0, 0)},
         std::nullopt},
        {"from a cell back above the table",
         cell(1, 1, 2),
         doc::Pos::body(0, 1),
         {cell(1, 2, 4), doc::Pos::body(0, 1)},
         std::nullopt},
        {"inside one cell", cell(1, 1, 1), cell(1, 1, 3), {cell(1, 1, 1), cell(1, 1, 3)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.selection = Selection::caret(c.anchor);
        s.goal_x = 12;
        table::extend_selection(s, c.focus);
        EXPECT_EQ(s.selection, c.want);
        if (c.shape)
            expect_range(doc::Path{1}, *c.shape);
        else
            EXPECT_FALSE(s.cell_range());
        // The asked-for ends are kept for the next extension, and the remembered column stays.
        EXPECT_EQ(s.sel_ends(), (Selection{c.anchor, c.focus}));
        EXPECT_EQ(s.goal_x, 12.0f);
    }
}

TEST_F(TableSelect, SelectAllGrowsCellRowTableThenStory) {
    struct Step {
        Selection sel;
        std::optional<Shape> shape;
    } steps[] = {
        {{cell(1, 1, 0), cell(1, 1, 4)}, Shape{1, 1, 1, 1, true}},
        {{cell(1, 0, 0), cell(1, 2, 4)}, Shape{1, 1, 0, 2, true}},
        {{cell(0, 0, 0), cell(2, 2, 4)}, Shape{0, 2, 0, 2, true}},
        {{doc::Pos::body(0, 0), doc::Pos::body(2, 5)}, std::nullopt},
        {{doc::Pos::body(0, 0), doc::Pos::body(2, 5)}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        run("select.all");
        EXPECT_EQ(s.selection, steps[i].sel);
        if (steps[i].shape)
            expect_range(doc::Path{1}, *steps[i].shape);
        else
            EXPECT_FALSE(s.column_block);
    }
    // A 2×2 range that is not a row grows to the whole table.
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{1}, 0, 1, 0, 1));
    run("select.all");
    expect_range(doc::Path{1}, {0, 2, 0, 2, true});
    // A selection running from a cell out of the table selects the story.
    s.selection = Selection{cell(1, 1, 1), doc::Pos::body(2, 1)};
    run("select.all");
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 0), doc::Pos::body(2, 5)}));
}

TEST_F(TableSelect, NestedTablesGrowOutwardsAndSelectTheirParagraphs) {
    nest();
    s.selection = Selection::caret(inner(0, 1, 1));
    const doc::Path inner_table{1, 1, 1, 1};
    run("select.all");
    expect_range(inner_table, {0, 0, 1, 1, true});
    run("select.all");
    expect_range(inner_table, {0, 0, 0, 1, true});
    run("select.all");
    expect_range(inner_table, {0, 1, 0, 1, true});
    // The whole inner table: next comes the outer cell that holds it (its paragraph, the
    // nested table and the empty paragraph after it), the focus at the end of the cell's own
    // last paragraph, not inside the nested table.
    ASSERT_EQ(s.doc.para(doc::StoryRef::Body(), doc::Path{1, 1, 1, 2})->text, "");
    run("select.all");
    expect_range(doc::Path{1}, {1, 1, 1, 1, true});
    EXPECT_EQ(segment_texts(), (std::vector<std::string>{"r1c1", "r0c0", "r0c1", "r1c0", "r1c1", ""}));
    EXPECT_EQ(s.selection, (Selection{cell(1, 1, 0), at({1, 1, 1, 2}, 0)}));
    run("select.all");
    expect_range(doc::Path{1}, {1, 1, 0, 2, true});
    // The table commands act on the innermost table around the focus.
    s.selection = Selection::caret(inner(1, 0, 0));
    run("table.selectRow");
    expect_range(inner_table, {1, 1, 0, 1, true});
    // Extending inside the nested table makes a rectangle there; out of it into another outer
    // cell, a rectangle of the outer table.
    s.selection = Selection::caret(inner(0, 0, 1));
    table::extend_selection(s, inner(1, 1, 1));
    expect_range(inner_table, {0, 1, 0, 1, true});
    s.selection = Selection::caret(inner(0, 0, 1));
    table::extend_selection(s, cell(0, 0, 1));
    expect_range(doc::Path{1}, {0, 1, 0, 1, false});
    // Leaving the nested table's cell by Shift+Right selects that inner cell first.
    s.selection = Selection::caret(inner(0, 0, 4));
    run("caret.right", {{"extend", true}});
    expect_range(inner_table, {0, 0, 0, 0, true});
}

TEST_F(TableSelect, DeletingAndFormattingWorkCellByCellOnABlockOfCells) {
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{0 + 1}, 0, 1, 0, 1));
    run("format.bold");
    auto bold = [&](doc::Pos p) {
        const auto* para = s.doc.para(p.story, p.path);
        return !para->runs.empty() && para->runs.front().props->bold == true;
    };
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(bold(cell(r, c)), r < 2 && c < 2) << r << "," << c;
    // The block stays selected after formatting, and deleting empties only its cells.
    ASSERT_TRUE(s.cell_range());
    run("text.delete");
    std::vector<std::string> texts;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) texts.push_back(s.doc.para(doc::StoryRef::Body(), cell(r, c).path)->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "r0c2", "", "", "r1c2", "r2c0", "r2c1", "r2c2"}));
    // Typing over a block of cells first empties them and then types at the first cell.
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{1}, 1, 2, 2, 2));
    run("text.insert", {{"text", "x"}});
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), cell(1, 2).path)->text, "x");
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), cell(2, 2).path)->text, "");
    // Empty cells of a cell range take character formatting on their paragraph marks.
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{1}, 0, 1, 0, 0));
    run("format.italic");
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), cell(0, 0).path)->mark->italic, true);
    EXPECT_EQ(s.doc.para(doc::StoryRef::Body(), cell(1, 0).path)->mark->italic, true);
}

TEST_F(TableSelect, CopyOfACellBlockGivesOneLinePerCell) {
    ASSERT_TRUE(table::select_range(s, doc::StoryRef::Body(), doc::Path{1}, 1, 2, 0, 1));
    auto r = run("edit.copy");
    EXPECT_EQ(r.value("text", ""), "r1c0\nr1c1\nr2c0\nr2c1");
}

}  // namespace
