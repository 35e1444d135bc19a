// The table pen and eraser run on the laid-out page: a rectangle drawn outside tables becomes a
// table, straight lines split the cells they cross, and the eraser merges cells or hides the
// border between them. Coordinates come from the session's own layout of the table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/table/pen.hpp"
#include "engine/layout_service.hpp"
#include "layout/page/records.hpp"
#include "table_data_fixture.hpp"

namespace quirewell::engine::testing {
namespace {

using doc::props::BorderStyle;
using doc::props::HeightRule;
using doc::props::VMerge;
using nlohmann::json;

class TablePen : public TableDataTest {
protected:
    // "before", a table of two rows of three 100 pt columns, "after".
    void SetUp() override {
        Services laid_out;
        laid_out.layout = page_layout_service();
        s.set_services(std::move(laid_out));
        load_table(doc::table::Table(2, 3, 300));
    }
    doc::table::Table& edit_table() { return **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1)); }
    // The first laid-out box of the cell on page 0.
    cmd::table_draw::CellBox box(uint32_t row, uint32_t cell) {
        const auto laid = s.layout();
        for (const auto& b : cmd::table_resize::cell_boxes(laid->pages.at(0)))
            if (b.path == doc::Path::top(1) && b.row == row && b.cell == cell) return b;
        ADD_FAILURE() << "no box for cell " << row << "," << cell;
        return {};
    }
    const layout::Page& page0() { return s.layout()->pages.at(0); }
    std::string pen(float x0, float y0, float x1, float y1) {
        return fails("table.draw", {{"page", 0}, {"x0", x0}, {"y0", y0}, {"x1", x1}, {"y1", y1}});
    }
    std::string erase(float x, float y) { return fails("table.eraser", {{"page", 0}, {"x", x}, {"y", y}}); }
    std::vector<uint32_t> spans(uint32_t row) {
        std::vector<uint32_t> out;
        for (const auto& c : table().rows[row].cells) out.push_back(c.props->columns());
        return out;
    }
    // A vertical stroke through the middle of the cell's box, over rows r0 to r1.
    std::string down_through(uint32_t row, uint32_t cell, uint32_t r0, uint32_t r1, float dx = 0) {
        const auto b = box(row, cell), top = box(r0, 0), bottom = box(r1, 0);
        const float x = b.rect.x + b.rect.w / 2 + dx;
        return pen(x, top.rect.y + 1, x, bottom.rect.y + bottom.rect.h - 1);
    }
};

TEST_F(TablePen, ArgumentsAndStrokesThatDoNothing) {
    EXPECT_EQ(fails("table.draw", {{"x0", 1}}), "bad parameters: `page` (number) is required");
    EXPECT_EQ(fails("table.draw", {{"page", -1}, {"x0", 1}}), "bad parameters: `page` (number) is required");
    EXPECT_EQ(fails("table.draw", {{"page", 0}, {"x0", 1}, {"y0", 1}, {"x1", 1}}),
              "bad parameters: `y1` (number) is required");
    EXPECT_EQ(pen(0, 0, 1, 1).substr(0, 5), "draw ");
    EXPECT_EQ(fails("table.draw", {{"page", 9}, {"x0", 1}, {"y0", 1}, {"x1", 100}, {"y1", 100}}),
              "bad parameters: no page 9");
    const auto body = page0().body;
    const auto before = s.doc.body;
    EXPECT_EQ(pen(body.x + 10, body.y + 2, body.x + 21.9f, body.y + 40),
              "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line "
              "across table cells");
    EXPECT_EQ(s.doc.body, before);
    EXPECT_EQ(fails("table.eraser", {{"page", 0}, {"x", "1"}, {"y", 1}}), "bad parameters: `x` (number) is required");
    // A page given with a fraction is the page it truncates to.
    const auto b = box(0, 0);
    EXPECT_EQ(fails("table.eraser", {{"page", 0.7}, {"x", b.rect.x + b.rect.w}, {"y", b.rect.y + b.rect.h / 2}}),
              "(succeeded)");
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{2, 1}));
}

TEST_F(TablePen, RectanglesOutsideTablesBecomeTables) {
    load("A paragraph of text long enough to start a drawing somewhere in its middle.\nafter");
    const auto body = page0().body;
    // From the middle of the first line: the paragraph is split and the table goes in between.
    run("table.draw",
        {{"page", 0}, {"x0", body.x + 40}, {"y0", body.y + 5}, {"x1", body.x + 140}, {"y1", body.y + 2005}});
    ASSERT_NE(s.doc.body[1]->table(), nullptr);
    const auto& t = table(1);
    EXPECT_EQ(t.grid.size(), 1u);
    EXPECT_EQ(t.props->width, 100.0f);
    EXPECT_EQ(t.props->style, "TableGrid");
    EXPECT_NEAR(t.props->indent.value_or(0), 40.0f, 0.01f);
    EXPECT_EQ(t.rows[0].props->heightRule, HeightRule::atLeast);
    EXPECT_EQ(t.rows[0].props->height, 1584.0f);
    const std::string first = para(0).text, second = para(2).text;
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first + second, "A paragraph of text long enough to start a drawing somewhere in its middle.");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, 0}));

    // From the start of a paragraph: before it, whole; 0.5 pt from the edge gives no indent.
    load("Start here\nafter");
    run("table.draw",
        {{"page", 0}, {"x0", body.x + 0.5f}, {"y0", body.y + 5}, {"x1", body.x + 300.5f}, {"y1", body.y + 40}});
    EXPECT_NE(s.doc.body[0]->table(), nullptr);
    EXPECT_EQ(para(1).text, "Start here");
    EXPECT_FALSE(table(0).props->indent);
    // The width stays within the text area and is at least 18 pt.
    load("Narrow\nafter");
    s.doc.lastSection.marginRight = 612 - 72 - 200;  // a text area of 200 pt
    run("table.draw", {{"page", 0}, {"x0", body.x}, {"y0", body.y + 5}, {"x1", body.x + 300}, {"y1", body.y + 40}});
    EXPECT_EQ(table(0).props->width, 200.0f);
    load("Narrow\nafter");
    run("table.draw", {{"page", 0}, {"x0", body.x}, {"y0", body.y + 5}, {"x1", body.x + 13}, {"y1", body.y + 40}});
    EXPECT_EQ(table(0).props->width, 18.0f);
}

TEST_F(TablePen, VerticalLinesSplitColumns) {
    // Down the middle of the second column in both rows: a new grid column.
    run("table.draw", {{"page", 0},
                       {"x0", box(0, 1).rect.x + 50},
                       {"y0", box(0, 1).rect.y + 1},
                       {"x1", box(0, 1).rect.x + 50},
                       {"y1", box(1, 1).rect.y + box(1, 1).rect.h - 1}});
    EXPECT_EQ(table().grid, (std::vector<float>{100, 50, 50, 100}));
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(table().rows[0].cells[2].props->width, 50.0f);
    // The caret goes to the right-hand part of the first crossed cell.
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 0, 2, 0}));
}

TEST_F(TablePen, LinesInOneRowAndOnExistingBorders) {
    EXPECT_EQ(down_through(0, 1, 0, 0), "(succeeded)");
    EXPECT_EQ(table().grid, (std::vector<float>{100, 50, 50, 100}));
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 2, 1}));
    // Again in row 1, on the border that is now there: the wide cell splits at it.
    EXPECT_EQ(down_through(1, 1, 1, 1), "(succeeded)");
    EXPECT_EQ(table().grid.size(), 4u);
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 1, 1, 1}));
    // 2 pt from a cell's edge the line crosses nothing.
    const auto b = box(0, 1);
    EXPECT_EQ(pen(b.rect.x + 2, b.rect.y + 1, b.rect.x + 2, b.rect.y + b.rect.h - 1),
              "the line doesn't cross a table cell");
}

// A line crosses a cell only more than 3 pt inside its edges and along at least half of it.
TEST_F(TablePen, WhereAHorizontalLineCrossesACell) {
    struct Case {
        const char* what;
        float dy, share;
        bool crosses;
    };
    const Case cases[] = {
        {"3 pt below the top", 3.0f, 1.0f, false},
        {"3.5 pt below the top", 3.5f, 1.0f, true},
        {"along 49% of the cell", 6.0f, 0.49f, false},
        {"along half the cell", 6.0f, 0.5f, true},
    };
    for (const Case& c : cases) {
        load_table(doc::table::Table(1, 3, 300));
        edit_table().rows[0].props.mut().height = 40;
        edit_table().rows[0].props.mut().heightRule = HeightRule::atLeast;
        const auto b = box(0, 1);
        const float y = b.rect.y + c.dy;
        const std::string r = pen(b.rect.x, y, b.rect.x + b.rect.w * c.share + 0.001f, y);
        EXPECT_EQ(r, c.crosses ? "(succeeded)" : "the line doesn't cross a table cell") << c.what;
        EXPECT_EQ(table().rows.size(), c.crosses ? 2u : 1u) << c.what;
    }
}

TEST_F(TablePen, MergedCellsAndTheColumnLimit) {
    edit_table().rows[0].cells[1].props.mut().vmerge = VMerge::restart;
    edit_table().rows[1].cells[1].props.mut().vmerge = VMerge::continue_;
    // The merged cell is laid out over both rows: a line through most of it but only the top of
    // the second row's part of the merge.
    const auto m = box(0, 1), second = box(1, 0);
    EXPECT_EQ(pen(m.rect.x + 50, m.rect.y + 1, m.rect.x + 50, second.rect.y + second.rect.h * 0.45f),
              "the line crosses only part of a merged cell; draw it across the whole cell");
    EXPECT_EQ(table().grid.size(), 3u);
    EXPECT_EQ(down_through(0, 1, 0, 1), "(succeeded)");
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 1, 1, 1}));

    load_table(doc::table::Table(1, 63, 441));
    EXPECT_EQ(down_through(0, 10, 0, 0), "a table can't have more than 63 columns");
}

TEST_F(TablePen, HorizontalLinesSplitRows) {
    edit_table().rows[0].props.mut().height = 40;
    edit_table().rows[0].props.mut().heightRule = HeightRule::atLeast;
    const auto b0 = box(0, 0), b2 = box(0, 2);
    const float y = b0.rect.y + b0.rect.h * 0.3f;
    run("table.draw", {{"page", 0}, {"x0", b0.rect.x + 2}, {"y0", y}, {"x1", b2.rect.x + b2.rect.w - 2}, {"y1", y}});
    ASSERT_EQ(table().rows.size(), 3u);
    EXPECT_NEAR(*table().rows[0].props->height, b0.rect.h * 0.3f, 0.01f);
    EXPECT_NEAR(*table().rows[1].props->height, b0.rect.h * 0.7f, 0.01f);
    EXPECT_EQ(table().rows[1].props->heightRule, HeightRule::atLeast);
    for (const auto& c : table().rows[1].cells) EXPECT_EQ(c.props->vmerge, VMerge::none);
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 1, 0, 0}));

    // An exact row with a bottom cell margin: both heights less the margin, both exact.
    load_table(doc::table::Table(2, 3, 300));
    edit_table().rows[0].props.mut().height = 40;
    edit_table().rows[0].props.mut().heightRule = HeightRule::exact;
    edit_table().rows[0].cells[1].props.mut().margins = std::array<float, 4>{0, 5.4f, 2, 5.4f};
    const auto e = box(0, 0);
    const float ey = e.rect.y + e.rect.h * 0.3f;
    run("table.draw", {{"page", 0}, {"x0", e.rect.x + 2}, {"y0", ey}, {"x1", box(0, 2).rect.x + 98}, {"y1", ey}});
    EXPECT_NEAR(*table().rows[0].props->height, e.rect.h * 0.3f - 2, 0.01f);
    EXPECT_NEAR(*table().rows[1].props->height, e.rect.h * 0.7f - 2, 0.01f);
    EXPECT_EQ(table().rows[1].props->heightRule, HeightRule::exact);
}

// A horizontal line must stay in one row: through a cell merged down from the row above it
// crosses two rows' cells and is refused, and the table stays as it was.
TEST_F(TablePen, AHorizontalLineAcrossTwoRowsIsRefused) {
    edit_table().rows[0].cells[1].props.mut().vmerge = VMerge::restart;
    edit_table().rows[1].cells[1].props.mut().vmerge = VMerge::continue_;
    const auto merged = box(0, 1), lower = box(1, 0), right = box(1, 2);
    ASSERT_GT(merged.rect.y + merged.rect.h, lower.rect.y + lower.rect.h / 2)
        << "the merged cell's box reaches into the second row";
    const float y = lower.rect.y + lower.rect.h / 2;
    EXPECT_EQ(pen(lower.rect.x + 2, y, right.rect.x + right.rect.w - 2, y), "draw the line within one row");
    EXPECT_EQ(table().rows.size(), 2u);
}

TEST_F(TablePen, HorizontalLineThroughOneCell) {
    const auto b = box(0, 1);
    const float y = b.rect.y + b.rect.h / 2;
    run("table.draw", {{"page", 0}, {"x0", b.rect.x + 10}, {"y0", y}, {"x1", b.rect.x + 90}, {"y1", y}});
    ASSERT_EQ(table().rows.size(), 3u);
    const auto& upper = table().rows[0].cells;
    const auto& lower = table().rows[1].cells;
    EXPECT_EQ(upper[0].props->vmerge, VMerge::restart);
    EXPECT_EQ(lower[0].props->vmerge, VMerge::continue_);
    EXPECT_EQ(upper[1].props->vmerge, VMerge::none);
    EXPECT_EQ(lower[1].props->vmerge, VMerge::none);
    EXPECT_EQ(upper[2].props->vmerge, VMerge::restart);
    EXPECT_EQ(lower[2].props->vmerge, VMerge::continue_);
    // The merged cells can't be split across rows again.
    const auto m = box(0, 0);
    EXPECT_EQ(pen(m.rect.x + 10, m.rect.y + m.rect.h / 2, m.rect.x + 90, m.rect.y + m.rect.h / 2),
              "splitting a vertically merged cell across rows isn't supported; erase its merge first");
}

TEST_F(TablePen, EraserMergesSideBySideCells) {
    const auto b = box(0, 0);
    EXPECT_EQ(erase(b.rect.x + b.rect.w + 4.5f, b.rect.y + b.rect.h / 2), "there's no border between two cells there");
    // Only row 0 holds the two cells over the same rows: they merge there, row 1 keeps its cells.
    EXPECT_EQ(erase(b.rect.x + b.rect.w + 3.9f, b.rect.y + b.rect.h / 2), "(succeeded)");
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 0, 0, 0}));

    // Two cells merged down over both rows, side by side: one cell over both rows.
    load_table(doc::table::Table(2, 3, 300));
    for (uint32_t c : {1u, 2u}) {
        edit_table().rows[0].cells[c].props.mut().vmerge = VMerge::restart;
        edit_table().rows[1].cells[c].props.mut().vmerge = VMerge::continue_;
    }
    const auto m = box(0, 1);
    EXPECT_EQ(erase(m.rect.x + m.rect.w, m.rect.y + m.rect.h / 2), "(succeeded)");
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(spans(1), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(table().rows[1].cells[1].props->vmerge, VMerge::continue_);
}

TEST_F(TablePen, EraserHidesBordersOfCellsThatDontLineUp) {
    // Only the left cell is merged down: the border is hidden in both rows.
    edit_table().rows[0].cells[0].props.mut().vmerge = VMerge::restart;
    edit_table().rows[1].cells[0].props.mut().vmerge = VMerge::continue_;
    const auto b = box(0, 0);
    EXPECT_EQ(erase(b.rect.x + b.rect.w, b.rect.y + b.rect.h / 2), "(succeeded)");
    EXPECT_EQ(spans(0), (std::vector<uint32_t>{1, 1, 1}));
    for (uint32_t r : {0u, 1u}) {
        ASSERT_TRUE(table().rows[r].cells[0].props->borders) << r;
        EXPECT_EQ(table().rows[r].cells[0].props->borders->right->style, BorderStyle::none);
        EXPECT_EQ(table().rows[r].cells[1].props->borders->left->style, BorderStyle::none);
    }
    // Cells above each other with other spans: the shared border goes over both.
    load_table(doc::table::Table(2, 3, 300));
    edit_table().rows[1].cells.erase(edit_table().rows[1].cells.begin() + 2);
    edit_table().rows[1].cells[1].props.mut().span = 2;
    const auto u = box(0, 1);
    EXPECT_EQ(erase(u.rect.x + u.rect.w / 2, u.rect.y + u.rect.h), "(succeeded)");
    EXPECT_EQ(table().rows[0].cells[1].props->borders->bottom->style, BorderStyle::none);
    EXPECT_EQ(table().rows[0].cells[2].props->borders->bottom->style, BorderStyle::none);
    EXPECT_EQ(table().rows[1].cells[1].props->borders->top->style, BorderStyle::none);
    EXPECT_FALSE(table().rows[0].cells[0].props->borders);
}

TEST_F(TablePen, EraserMergesCellsDownWithTheirText) {
    auto t = table_of(Grid{{"a", "", "c"}, {"d", "x", "f"}});
    auto& lower = t.rows[1].cells[1].blocks;
    lower.clear();
    for (const char* text : {"", "kept", ""})
        lower.push_back(doc::para_block(doc::para::Paragraph::with_text(text, {})));
    load_table(t);
    const auto b = box(0, 1);
    EXPECT_EQ(erase(b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h + 1), "(succeeded)");
    const auto& upper = table().rows[0].cells[1];
    EXPECT_EQ(upper.props->vmerge, VMerge::restart);
    EXPECT_EQ(table().rows[1].cells[1].props->vmerge, VMerge::continue_);
    // The upper cell's one empty paragraph gives way to the lower cell's text.
    EXPECT_EQ(texts(), (Grid{{"a", "kept", "c"}, {"d", "", "f"}}));
    EXPECT_EQ(upper.blocks.size(), 1u);
    EXPECT_EQ(s.selection.focus.path, (doc::Path{1, 0, 1, 0}));
    // Laid out as one cell now: no border between them.
    EXPECT_EQ(erase(b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h), "there's no border between two cells there");
    // A lower cell that continues a merge the upper one does not start.
    load_table(doc::table::Table(2, 2, 200));
    edit_table().rows[1].cells[1].props.mut().vmerge = VMerge::continue_;
    const auto c = box(0, 1);
    EXPECT_EQ(erase(c.rect.x + c.rect.w / 2, c.rect.y + c.rect.h), "those cells are already merged");

    // Only empty paragraphs below: the upper cell stays as it was.
    load_table(table_of(Grid{{"top"}, {""}}));
    const auto o = box(0, 0);
    EXPECT_EQ(erase(o.rect.x + o.rect.w / 2, o.rect.y + o.rect.h), "(succeeded)");
    EXPECT_EQ(texts(), (Grid{{"top"}, {""}}));
}

// A table split with the pen and merged with the eraser, saved and read back by us and by
// python-docx.
TEST_F(TablePen, EditsSurviveDocx) {
    ASSERT_EQ(down_through(0, 1, 0, 1), "(succeeded)");
    const auto b = box(0, 0);
    ASSERT_EQ(erase(b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h), "(succeeded)");
    const auto back = docx_round_trip(s.doc);
    const auto* t = back.table(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->grid, table().grid);
    EXPECT_EQ(t->rows.size(), 2u);
    EXPECT_EQ(t->rows[1].cells[0].props->vmerge, VMerge::continue_);
    EXPECT_EQ(t->rows[0].cells.size(), 4u);
    EXPECT_EQ(*t, table()) << "the same table read back";

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string out = python_docx_says(s.doc,
                                             "t=d.tables[0]\n"
                                             "ns='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                                             "print([round(c.width.pt) for c in t.columns])\n"
                                             "print([len(tr.tc_lst) for tr in t._tbl.tr_lst])\n"
                                             "print(t.rows[1]._tr.tc_lst[0].tcPr.find(ns+'vMerge') is not None)\n");
    EXPECT_EQ(out, "[100, 50, 50, 100]\n[4, 4]\nTrue\n");
}

}  // namespace
}  // namespace quirewell::engine::testing
