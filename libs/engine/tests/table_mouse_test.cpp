// The table's mouse areas besides its borders (move handle, insert buttons, selection strips)
// and the commands a click or drag on them runs: selecting, inserting, moving, fitting a column.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/table/mouse.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace mouse = cmd::table_mouse;
namespace tr = cmd::table_resize;
using SpotKind = mouse::Spot::Kind;

// "Before", a 3 × 3 table of 100 pt columns, "after"; laid out on the page.
class TableMouse : public ::testing::Test {
protected:
    // The layout service goes in at construction because the queries and commands tested here work
    // from s.layout(). The immediately called lambda lets a Services with one field set serve as a
    // member initializer.
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};
    // The text gives two body paragraphs, and inserting at path 1 puts the table between them:
    // block 0 is "Before", block 1 the table and block 2 "after". The paths in the tests below
    // rely on this numbering.
    void SetUp() override {
        s.set_document(doc::Document::from_text("Before\nafter"));
        ASSERT_TRUE(
            s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(3, 3, 300))));
        // Each test starts from a plain caret in "Before", so a cell range found later comes from
        // the command under test.
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    // Looks the table up again on each call, so it follows edits and undo, but only while the
    // table stays body block 1. The result is dereferenced unchecked.
    const doc::table::Table& table() { return *s.doc.table(doc::StoryRef::Body(), doc::Path::top(1)); }
    // Measures the table from the current layout and returns a copy. The copy does not follow
    // later edits, so call this again after a command that moves or resizes the table. With no
    // table on page 0 it records a failure and returns an empty target, whose borders and rows
    // must not be indexed.
    tr::ResizeTarget geometry() {
        auto all = tr::tables_on(*s.layout(), s.doc, 0);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? tr::ResizeTarget{} : all[0];
    }
    // Reduces a target on page 0 of the body to its spot, so that a case can compare kind and
    // index in one step; nullopt means no area was hit.
    std::optional<mouse::Spot> spot(float x, float y, float reach = 3) {
        auto t = mouse::target_at(*s.layout(), s.doc, doc::StoryRef::Body(), 0, x, y, reach);
        return t ? std::optional<mouse::Spot>(t->spot) : std::nullopt;
    }
    json at(float x, float y) { return json{{"page", 0}, {"x", x}, {"y", y}}; }
    json drag(float x, float y, float to_x, float to_y) {
        return json{{"page", 0}, {"x", x}, {"y", y}, {"toX", to_x}, {"toY", to_y}};
    }
    // This really runs the command, so when it succeeds the document or selection has changed.
    // Streamed into an ASSERT message it runs only after that assertion has failed, because gtest
    // evaluates the message on failure alone.
    std::string fails(std::string_view id, const json& args) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
    std::optional<CellRange> range() { return s.cell_range(); }
};

TEST_F(TableMouse, SpotsAroundAndInsideTheTable) {
    // Three columns have four borders, the outer edges included, while rows carry a top and a
    // bottom each. The size checks come first because everything after them indexes up to
    // borders[3] and rows[2].
    const tr::ResizeTarget g = geometry();
    ASSERT_EQ(g.borders.size(), 4u);
    ASSERT_EQ(g.rows.size(), 3u);
    const float left = g.borders[0], top = g.rows[0].top;
    const float mid_col1 = (g.borders[1] + g.borders[2]) / 2;
    const float mid_row1 = (g.rows[1].top + g.rows[1].bottom) / 2;
    struct Case {
        float x, y;
        std::optional<mouse::Spot> want;
        const char* what;
    };
    // Points are given relative to the measured table, so the cases hold wherever the page puts
    // it. An insert spot's index is that of the border: column 1 lies between columns 0 and 1, and
    // row 2 between rows 1 and 2. A select spot's index is the column or row itself.
    const Case cases[] = {
        {left - 9, top - 9, mouse::Spot{SpotKind::MoveHandle}, "9 pt left and above the corner"},
        {g.borders[1], top - 5, mouse::Spot{SpotKind::InsertColumn, 1}, "5 pt above a column border"},
        {mid_col1, top - 5, mouse::Spot{SpotKind::SelectColumn, 1}, "5 pt above the middle of a column"},
        {mid_col1, top - 10, std::nullopt, "10 pt above the middle of a column"},
        {left - 10, g.rows[1].bottom, mouse::Spot{SpotKind::InsertRow, 2}, "left of the border between rows 1 and 2"},
        {left - 10, g.rows[2].top + 0.5f, mouse::Spot{SpotKind::InsertRow, 2}, "the same border from row 2's top"},
        {left - 10, mid_row1, mouse::Spot{SpotKind::SelectRow, 1}, "left of row 1"},
        {g.borders[1] + 1, mid_row1, std::nullopt, "1 pt into a cell: the column border's"},
        {g.borders[1] + 4, mid_row1, mouse::Spot{SpotKind::SelectCell, 1, 1}, "4 pt into a cell"},
        {mid_col1, mid_row1, std::nullopt, "the middle of a cell"},
        {left - 30, mid_row1, std::nullopt, "too far left"},
        {std::nanf(""), mid_row1, std::nullopt, "no point"},
    };
    for (const Case& c : cases) EXPECT_EQ(spot(c.x, c.y), c.want) << c.what;
    EXPECT_FALSE(mouse::target_at(*s.layout(), s.doc, doc::StoryRef::Part(7), 0, left - 9, top - 9, 3))
        << "tables of another story are not found";

    const auto handle = mouse::handle_table(*s.layout(), s.doc, doc::StoryRef::Body(), 0, mid_col1, mid_row1, 4);
    ASSERT_TRUE(handle) << "over the table, its move handle shows";
    // The point is 5 pt right of the last border, beyond the tolerance of 4.
    EXPECT_FALSE(mouse::handle_table(*s.layout(), s.doc, doc::StoryRef::Body(), 0, g.borders[3] + 5, mid_row1, 4));
    // The handle's area reaches 10 pt and half the tolerance past the table's first edge.
    EXPECT_TRUE(mouse::handle_table(*s.layout(), s.doc, doc::StoryRef::Body(), 0, left - 10.5f, mid_row1, 2));
    // With a tolerance of 2 the area ends 10 + 1 = 11 pt from the edge, so 10.5 is inside and 11.5
    // outside. The same pair is tried above the table.
    EXPECT_FALSE(mouse::handle_table(*s.layout(), s.doc, doc::StoryRef::Body(), 0, left - 11.5f, mid_row1, 2));
    EXPECT_TRUE(mouse::handle_table(*s.layout(), s.doc, doc::StoryRef::Body(), 0, mid_col1, top - 10.5f, 2));
    EXPECT_FALSE(mouse::handle_table(*s.layout(), s.doc, doc::StoryRef::Body(), 0, mid_col1, top - 11.5f, 2));
    // The handle is the 8 pt square ending 2 pt above and left of the corner (a quarter point of
    // slack at the least reach).
    const std::pair<float, float> on_handle[] = {{left - 10, top - 10}, {left - 2, top - 2}, {left - 6, top - 6}};
    // At a reach of 0.5 these are two opposite corners of the square and its centre: it runs from
    // 10 pt to 2 pt before the table's corner on both axes.
    for (const auto& [x, y] : on_handle)
        EXPECT_EQ(mouse::spot_in(g, {}, x, y, 0.5f), mouse::Spot{SpotKind::MoveHandle}) << x - left << " " << y - top;
    // Each point is half a point outside one side of the square, twice the quarter point of slack.
    const std::pair<float, float> off_handle[] = {{left - 10.5f, top - 6}, {left - 6, top - 1.5f}};
    for (const auto& [x, y] : off_handle)
        EXPECT_NE(mouse::spot_in(g, {}, x, y, 0.5f), mouse::Spot{SpotKind::MoveHandle}) << x - left << " " << y - top;
    // A corner that is not a number: the handle a click finds lies at 0.
    tr::ResizeTarget broken = g;
    // One coordinate is infinite and the other NaN, to cover both kinds of unusable number. The
    // square then starts at 0 rather than ending 2 pt before it: (4, 4) is the centre of 0 to 8,
    // but would be 6 pt away from a square ending at -2.
    broken.borders.front() = std::numeric_limits<float>::infinity();
    broken.rows.front().top = std::nanf("");
    EXPECT_EQ(mouse::spot_in(broken, {}, 4, 4, 3), mouse::Spot{SpotKind::MoveHandle});

    // The last border has an insert button too, for a column added at the table's right end.
    auto t = mouse::target_at(*s.layout(), s.doc, doc::StoryRef::Body(), 0, g.borders[3], top - 5, 3);
    ASSERT_TRUE(t);
    const auto mark = mouse::insert_mark(*t);
    ASSERT_TRUE(mark);
    // The mark is three points on the border's x: 8 pt above the table, at its top edge, and at
    // the bottom of the last row.
    EXPECT_EQ(*mark, (mouse::InsertMark{g.borders[3], top - 8, g.borders[3], top, g.borders[3], g.rows[2].bottom}));
}

TEST_F(TableMouse, SelectAtSelectsTablesColumnsRowsAndCells) {
    const tr::ResizeTarget g = geometry();
    const float left = g.borders[0], top = g.rows[0].top;
    // The middle of a column stays clear of the insert buttons, which sit at the borders. Valid
    // for c from 0 to 2, since it reads border c + 1.
    auto col = [&](int c) { return (g.borders[c] + g.borders[c + 1]) / 2; };
    auto row = [&](int r) { return (g.rows[r].top + g.rows[r].bottom) / 2; };
    struct Case {
        json args;
        CellRange want;
        const char* what;
    };
    const doc::Path t1 = doc::Path::top(1);
    // The area under the start of a drag decides whether columns, rows or cells are selected; the
    // end only extends the range. That is why the last case may end in the middle of a cell, where
    // a click alone finds nothing. Bounds come out in ascending order: dragging from row 2 up to
    // row 0 gives rows 0 to 2.
    const Case cases[] = {
        {at(left - 9, top - 9), {doc::StoryRef::Body(), t1, 0, 2, 0, 2, true}, "the move handle: the table"},
        {at(col(1), top - 3), {doc::StoryRef::Body(), t1, 0, 2, 1, 1, true}, "a column"},
        {drag(col(0), top - 3, col(2), top - 3), {doc::StoryRef::Body(), t1, 0, 2, 0, 2, true}, "columns 0 to 2"},
        {drag(left - 10, row(2), left - 10, row(0)),
         {doc::StoryRef::Body(), t1, 0, 2, 0, 2, true},
         "rows dragged upwards"},
        {at(left - 10, row(1)), {doc::StoryRef::Body(), t1, 1, 1, 0, 2, true}, "a row"},
        {at(g.borders[1] + 4, row(1)), {doc::StoryRef::Body(), t1, 1, 1, 1, 1, false}, "a cell"},
        {drag(g.borders[1] + 4, row(0), col(2), row(1)),
         {doc::StoryRef::Body(), t1, 0, 1, 1, 2, false},
         "cells to a point two columns on"},
    };
    // The cases share one session without a reset, which works because selecting leaves the table
    // where g measured it. Bounds are compared one by one so that a failure shows which differs.
    for (const Case& c : cases) {
        ASSERT_TRUE(s.run("table.selectAt", c.args)) << c.what << ": " << fails("table.selectAt", c.args);
        const auto r = range();
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->first_row, c.want.first_row) << c.what;
        EXPECT_EQ(r->last_row, c.want.last_row) << c.what;
        EXPECT_EQ(r->first_col, c.want.first_col) << c.what;
        EXPECT_EQ(r->last_col, c.want.last_col) << c.what;
    }
    // A point on the wrong kind of area gets its own message, distinct from the one for a point on
    // no area at all.
    EXPECT_EQ(fails("table.selectAt", at(g.borders[1], top - 5)),
              "there's an insert button there, not a selection area");
    EXPECT_EQ(fails("table.selectAt", at(col(1), row(1))), "there's no table selection area or button there");
    EXPECT_EQ(fails("table.selectAt", json{{"page", 3}, {"x", 1}, {"y", 1}}), "bad parameters: no page 3");
    EXPECT_EQ(fails("table.selectAt", json{{"x", 1}, {"y", 1}}), "bad parameters: `page` (number) is required");
}

TEST_F(TableMouse, MoveDragFloatsTheTableWhereItIsDroppedAndKeepsItOnThePage) {
    const tr::ResizeTarget g = geometry();
    // Six points left of and above the corner is the centre of the move handle. The table moves by
    // the distance between press and drop, here 50 and 100 pt, so where the handle is gripped does
    // not matter.
    const float hx = g.borders[0] - 6, hy = g.rows[0].top - 6;
    ASSERT_TRUE(s.run("table.moveDrag", drag(hx, hy, hx + 50, hy + 100)))
        << fails("table.moveDrag", drag(hx, hy, hx + 50, hy + 100));
    ASSERT_TRUE(table().props->float_);
    EXPECT_EQ(table().props->float_->dist, (std::array<float, 4>{9, 0, 9, 0}));
    EXPECT_TRUE(table().props->float_->overlap);
    // The handle has moved with the table, so the next drag must start from fresh geometry; g
    // keeps the original position for comparison.
    tr::ResizeTarget moved = geometry();
    EXPECT_NEAR(moved.borders[0], g.borders[0] + 50, 0.5);
    EXPECT_NEAR(moved.rows[0].top, g.rows[0].top + 100, 0.5);

    // Far to the right: the right edge stays on the page.
    const float mx = moved.borders[0] - 6, my = moved.rows[0].top - 6;
    ASSERT_TRUE(s.run("table.moveDrag", drag(mx, my, mx + 2000, my)));
    moved = geometry();
    const float page_w = s.layout()->pages[0].w;
    // The limit is the page's edge and not the right margin: a drag of 2000 pt ends with the last
    // border at the page width.
    EXPECT_NEAR(moved.borders[3], page_w, 0.5);
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    // Two moves were made and two undos return the table to the text flow, which also makes g
    // valid again for the checks that follow.
    EXPECT_FALSE(table().props->float_) << "each move is one undo step";

    EXPECT_EQ(fails("table.moveDrag", drag(g.borders[1] + 4, g.rows[1].top + 4, 0, 0)),
              "there's no table move handle there");
    EXPECT_EQ(fails("table.moveDrag", at(hx, hy)), "bad parameters: `toX` (number) is required");
}

TEST_F(TableMouse, FitColumnFitsTheColumnLeftOfTheBorder) {
    // A long line in column 0 wants more than its 100 pt; the table may grow to the right margin.
    auto cell = s.doc.para_mut(doc::StoryRef::Body(), doc::Path({1, 0, 0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE((*cell)->insert_text(0, "A line of text that is much wider than one hundred points", {}));
    // Measured after the text went in, because the long line changes the height of row 0 and so
    // the position of row 1.
    const tr::ResizeTarget g = geometry();
    // The click is in row 1 while the long text is in row 0, so the fit has to consider the whole
    // column and not just the row clicked.
    const float mid = (g.rows[1].top + g.rows[1].bottom) / 2;
    ASSERT_TRUE(s.run("table.fitColumn", at(g.borders[1], mid))) << fails("table.fitColumn", at(g.borders[1], mid));
    EXPECT_GT(table().grid[0], 100);
    EXPECT_EQ(table().grid[1], 100) << "the columns right of it keep their widths";
    EXPECT_EQ(table().grid[2], 100);
    const layout::Page& page = s.layout()->pages[0];
    EXPECT_LE(geometry().borders[3], page.body.x + page.body.w + 0.5f) << "no wider than the room to the margin";

    // Border 1 moved when column 0 grew, so the points for the failing clicks need new geometry.
    const tr::ResizeTarget now = geometry();
    const float y = (now.rows[1].top + now.rows[1].bottom) / 2;
    EXPECT_EQ(fails("table.fitColumn", at(now.borders[0], y)), "there's no column left of that border");
    EXPECT_EQ(fails("table.fitColumn", at((now.borders[1] + now.borders[2]) / 2, y)), "there's no column border there");
}

TEST_F(TableMouse, InsertAtFindsTheRowOrColumnBorderOfItsButton) {
    const tr::ResizeTarget g = geometry();
    // The insert commands themselves belong to the table commands; what the button finds is
    // checked here, the insertion where those are built.
    const std::string r = fails("table.insertAt", at(g.borders[0] - 10, g.rows[0].bottom));
    EXPECT_TRUE(r == "(succeeded)" || r.find("not available") != std::string::npos) << r;
    EXPECT_EQ(fails("table.insertAt", at(g.borders[0] - 10, (g.rows[1].top + g.rows[1].bottom) / 2)),
              "there's a selection area there, not an insert button");
    if (r == "(succeeded)") {
        // Three rows become four, and the new one, at the border clicked, is row 1 and is
        // selected.
        EXPECT_EQ(table().rows.size(), 4u);
        ASSERT_TRUE(range());
        EXPECT_EQ(range()->first_row, 1u);
    } else {
        EXPECT_EQ(table().rows.size(), 3u) << "a failed insertion leaves the table";
    }
}

TEST_F(TableMouse, SelectionsThroughWholeRowsPaintTheirCells) {
    auto cell = s.doc.para_mut(doc::StoryRef::Body(), doc::Path({1, 1, 0, 0}));
    ASSERT_TRUE(cell && (*cell)->insert_text(0, "Row one", {}));
    const auto laid = s.layout();
    // Returns how many selection rectangles coincide with a table cell, and how many there are in
    // total. A rectangle counts as a cell when its left, top and width match within 0.01 pt; the
    // rest are lines of text.
    auto cells_of = [&](const doc::Pos& a, const doc::Pos& b) {
        const auto rects = mouse::selection_rects(*laid, s.doc, a, b, 0);
        std::size_t cells = 0;
        for (const auto& [page, r] : rects)
            for (const auto& g : tr::tables_on(*laid, s.doc, page))
                for (std::size_t i = 0; i + 1 < g.borders.size(); ++i)
                    for (const auto& row : g.rows)
                        if (std::fabs(r.x - g.borders[i]) < 0.01f && std::fabs(r.y - row.top) < 0.01f &&
                            std::fabs(r.w - (g.borders[i + 1] - g.borders[i])) < 0.01f)
                            ++cells;
        return std::pair{cells, rects.size()};
    };
    const doc::Pos before = doc::Pos::body(0, 2), after = doc::Pos::body(2, 3);
    const doc::Pos row1 = doc::Pos{doc::StoryRef::Body(), doc::Path({1, 1, 0, 0}), 0};
    // Nine cells of the 3 × 3 table plus one line each for "Before" and "after" make 11
    // rectangles.
    EXPECT_EQ(cells_of(before, after), (std::pair<std::size_t, std::size_t>{9, 11}))
        << "every row as cells, the text before and after as lines";
    EXPECT_EQ(cells_of(after, before).first, 9u) << "either order";
    EXPECT_EQ(cells_of(row1, after).first, 6u) << "from the start of row 1: rows 1 and 2";
    // With its first character left out, row 1 is no longer selected whole and drops out of the
    // count, leaving the three cells of row 2.
    EXPECT_EQ(cells_of(doc::Pos{row1.story, row1.path, 1}, after).first, 3u) << "one character later: row 2 only";
    const doc::Pos row2 = doc::Pos{doc::StoryRef::Body(), doc::Path({1, 2, 1, 0}), 0};
    EXPECT_EQ(cells_of(row1, row2).first, 0u) << "both ends in the table: text lines only";
}

}  // namespace
}  // namespace quirewell::engine
