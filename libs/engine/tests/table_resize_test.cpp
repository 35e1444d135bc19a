// Table borders under the mouse: the geometry of a laid-out table, the border a drag takes hold
// of, the plan of a drag and `table.resizeDrag` applying it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/resize_internal.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace tr = cmd::table_resize;
using Kind = tr::ResizeTarget::Kind;

// A plan that changes nothing: no heights, no row widths, no grid widths and no shift.
bool empty(const tr::Plan& p) { return p.heights.empty() && p.row_widths.empty() && !p.grid_widths && !p.left_shift; }

// Each case starts from three 100 pt columns. `share_out` edits the vector in place and returns
// two things: whether it did anything, and the shift it applied after clamping, which can be
// smaller than the one asked for.
TEST(TableResizePlan, ShareOutMovesABorderByTheChosenRule) {
    struct Case {
        tr::Share share;
        std::size_t column;
        float d;
        std::vector<float> after;
        float applied;
    };
    // In the first case columns 0 and 1 hold 200 pt together, so column 0 can grow to 194 and 94
    // of the 150 pt are applied. In the proportional case the two right columns go from 200 to 50
    // pt together, 25 each.
    const Case cases[] = {
        {tr::Share::Neighbour, 0, 150, {194, 6, 100}, 94},      // the neighbour stops at 6 pt
        {tr::Share::Proportional, 0, 150, {250, 25, 25}, 150},  // the right columns share it
        {tr::Share::Alone, 0, 150, {250, 100, 100}, 150},       // the table widens
        {tr::Share::Neighbour, 2, 40, {100, 100, 140}, 40},     // the right edge: like Alone
        {tr::Share::Neighbour, 1, -200, {100, 6, 194}, -94},    // never narrower than 6 pt
        {tr::Share::Alone, 0, 5000, {1584, 100, 100}, 1484},    // nor wider than 1584 pt
    };
    for (const Case& c : cases) {
        std::vector<float> w{100, 100, 100};
        const auto [done, applied] = tr::share_out(w, c.column, c.d, c.share);
        EXPECT_TRUE(done);
        EXPECT_EQ(w.size(), c.after.size());
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.after[i], 0.01) << i;
        EXPECT_NEAR(applied, c.applied, 0.01);
    }
    // Index 1 is one past the last column here, so the call reports that it did nothing.
    std::vector<float> w{100};
    EXPECT_FALSE(tr::share_out(w, 1, 10, tr::Share::Alone).first);
}

// One target serves the whole test, so `kind` and `index` are set before each plan that depends on
// them. A row entry holds its border indices, row number, top and bottom; the border indices come
// in pairs, the left and right border of each cell.
TEST(TableResizePlan, PlansForEdgesRowsAndTheCorner) {
    tr::ResizeTarget t;
    t.borders = {72, 172, 272, 372};
    t.rows = {{{0, 1, 1, 2, 2, 3}, 0, 100, 120}, {{0, 1, 1, 2, 2, 3}, 1, 120, 150}};
    t.ends_here = true;

    t.kind = Kind::Column;
    t.index = 0;
    // Dragging border 0 to the right narrows the first column instead of moving the table. Of the
    // 120 pt asked, 94 fit before the column is down to 6 pt, and border 1 stays at 72 + 94 + 6 =
    // 172.
    tr::Plan p = t.plan(120, 0, tr::Share::Neighbour);
    ASSERT_TRUE(p.left_shift);
    EXPECT_NEAR(*p.left_shift, 94, 0.01) << "the first column keeps 6 pt";
    EXPECT_NEAR((*p.grid_widths)[0], 6, 0.01);
    EXPECT_NEAR(t.planned_x(p, std::nullopt, 1), 172, 0.01) << "the first inner border stays put";

    t.index = 2;
    // The border goes from 272 to 242. Column 1 shrinks to 70 pt and column 2 grows to 130 pt, so
    // the right edge is still at 372.
    p = t.plan(-30, 0, tr::Share::Neighbour);
    EXPECT_NEAR(t.planned_x(p, std::nullopt, 2), 242, 0.01);
    EXPECT_NEAR(t.planned_x(p, std::nullopt, 3), 372, 0.01) << "the table keeps its width";
    EXPECT_TRUE(t.plan(std::nanf(""), 0, tr::Share::Neighbour).grid_widths) << "a non-finite offset counts as 0";

    t.kind = Kind::Row;
    t.index = 1;
    // Row 1 is 30 pt tall, from 120 to 150, so a drag of -100 would make its height negative
    // without the lower limit. The plan names the row by its number next to the new height.
    p = t.plan(0, -100, tr::Share::Neighbour);
    ASSERT_EQ(p.heights.size(), 1u);
    EXPECT_EQ(p.heights[0], (std::pair<uint32_t, float>{1, 4})) << "a row never goes below 4 pt";
    t.index = 7;
    EXPECT_TRUE(empty(t.plan(0, 10, tr::Share::Neighbour))) << "a row not drawn here";

    t.kind = Kind::Corner;
    // The corner scales width and height independently: 300 pt wide plus 300 is a factor of 2, and
    // 50 pt tall plus 50 is also a factor of 2. The rows of 20 and 30 pt become 40 and 60. `index`
    // is still 7 from the row case, and the corner plan doesn't depend on it.
    p = t.plan(300, 50, tr::Share::Neighbour);
    ASSERT_TRUE(p.grid_widths);
    EXPECT_EQ(*p.grid_widths, (std::vector<float>{200, 200, 200}));
    ASSERT_EQ(p.heights.size(), 2u);
    EXPECT_NEAR(p.heights[0].second, 40, 0.01);
    EXPECT_NEAR(p.heights[1].second, 60, 0.01);
    // 0.2 of 300 pt is about 0.07 %, and 0.02 of 50 pt is 0.04 %, so both directions stay below
    // the threshold.
    EXPECT_TRUE(empty(t.plan(0.2f, 0.02f, tr::Share::Neighbour))) << "less than 0.1 % changes nothing";
    // The handle is a 6 pt square that begins 1 pt right of the table's right edge (372) and 1 pt
    // below its bottom (150).
    const auto h = t.handle();
    EXPECT_EQ(h, (std::array<float, 4>{373, 151, 6, 6}));
}

// A switch for the share kind: on, only the column left of the border changes; off, its right
// neighbour gives or takes the difference.
TEST(TableResizePlan, ASwitchChoosesAloneOrNeighbour) {
    tr::ResizeTarget t;
    t.kind = Kind::Column;
    t.index = 1;
    t.borders = {72, 172, 272, 372};
    t.rows = {{{0, 1, 1, 2, 2, 3}, 0, 100, 120}};
    t.ends_here = true;
    // Border 1 is dragged by 150 pt in both cases, so the widths match the Alone and Neighbour
    // results for column 0 with the same shift.
    const std::pair<bool, std::vector<float>> cases[] = {
        {true, {250, 100, 100}},  // the table widens
        {false, {194, 6, 100}},   // the neighbour stops at 6 pt
    };
    for (const auto& [alone, widths] : cases) {
        const tr::Plan p = t.plan(150, 0, alone);
        ASSERT_TRUE(p.grid_widths) << alone;
        ASSERT_EQ(p.grid_widths->size(), widths.size()) << alone;
        for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR((*p.grid_widths)[i], widths[i], 0.01) << alone;
        // Moving an inner border leaves the table's left edge where it is, so the plan carries no
        // shift.
        EXPECT_FALSE(p.left_shift) << alone;
    }
}

// `row_widths` turns a row's border list into cell widths by taking differences of neighbouring
// borders, and reports the cell whose right edge is the dragged border. It gives no result if the
// row has no such cell.
TEST(TableResizePlan, ARowOfALimitedMoveTakesTheWidthsBetweenItsBorders) {
    // The list is deliberately irregular: borders 1 and 2 coincide, which gives a cell of width 0,
    // and border 4 lies left of border 3, which would give 250 - 302 = -52 without the floor at 0.
    const std::vector<float> borders{72, 172, 172, 302, 250};
    struct Case {
        const char* what;
        uint32_t index;
        std::vector<uint32_t> row_borders;
        std::optional<std::vector<float>> widths;
        std::size_t cell;
    };
    // `cell` is the position of the dragged border in the row's list minus one: border 2 in {0, 1,
    // 2, 3} is at position 2, so cell 1 ends there. A border at position 0 has no cell on its
    // left, hence no result. An index beyond the table's borders also rejects the row, even if the
    // dragged border itself is found.
    const Case cases[] = {
        {"three cells", 2, {0, 1, 2, 3}, std::vector<float>{100, 0, 130}, 1},
        {"the dragged border is the row's right edge", 3, {0, 1, 3}, std::vector<float>{100, 130}, 1},
        {"a border list going backwards gives 0", 4, {0, 3, 4}, std::vector<float>{230, 0}, 1},
        {"the first occurrence counts", 1, {0, 1, 1, 3}, std::vector<float>{100, 0, 130}, 0},
        {"the row begins at the dragged border", 1, {1, 2, 3}, std::nullopt, 0},
        {"the row lacks the dragged border", 2, {0, 1, 3}, std::nullopt, 0},
        {"a border the table lacks", 1, {0, 1, 5}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto r = tr::detail::row_widths(borders, c.index, 7, c.row_borders);
        ASSERT_EQ(r.has_value(), c.widths.has_value()) << c.what;
        if (!r) continue;
        EXPECT_EQ(r->row, 7u) << c.what;
        EXPECT_EQ(r->widths, *c.widths) << c.what;
        EXPECT_EQ(r->cell, c.cell) << c.what;
    }
    // The middle border spoils both differences, so both widths fall back to 0 rather than passing
    // NaN on.
    EXPECT_EQ(tr::detail::row_widths({72, std::nanf(""), 100}, 1, 0, {0, 1, 2})->widths, (std::vector<float>{0, 0}))
        << "a width that is not a number counts as 0";
}

// With `limit` set, the plan fills `row_widths` for the listed rows and leaves the grid widths
// unset. The rows share one shift, so their common border stays aligned.
TEST(TableResizePlan, ALimitedMoveChangesOnlyTheListedRowsByTheMostConstrainedOne) {
    tr::ResizeTarget t;
    t.kind = Kind::Column;
    t.index = 1;
    t.borders = {72, 172, 222, 302};
    t.rows = {{{0, 1, 1, 2, 2, 3}, 0, 100, 120}, {{0, 1, 1, 3}, 1, 120, 150}, {{0, 2, 2, 3}, 2, 150, 170}};
    // Row 1's second cell is 130 pt wide, row 0's 50 pt: 44 pt is all row 0 can give.
    t.limit = {{0, {0, 1, 2, 3}}, {1, {0, 1, 3}}, {2, {0, 2, 3}}};
    // Row 0's cell right of the border goes from 50 to 6 pt, which cuts the shift from 60 to 44.
    // Row 1 gets the same 44 although it could give more: 100 + 44 = 144 and 130 - 44 = 86.
    const tr::Plan p = t.plan(60, 0, tr::Share::Neighbour);
    EXPECT_FALSE(p.grid_widths);
    ASSERT_EQ(p.row_widths.size(), 2u) << "row 2 has no border 1";
    EXPECT_EQ(p.row_widths[0].first, 0u);
    EXPECT_EQ(p.row_widths[0].second, (std::vector<float>{144, 6, 80}));
    EXPECT_EQ(p.row_widths[1].first, 1u);
    EXPECT_EQ(p.row_widths[1].second, (std::vector<float>{144, 86}));
    // The second argument names the row, since after a limited move the same border can have a
    // different x in each row: 172 + 44 = 216 in row 1, unchanged in row 2.
    EXPECT_NEAR(t.planned_x(p, 1u, 1), 216, 0.01);
    EXPECT_NEAR(t.planned_x(p, 2u, 1), 172, 0.01) << "a row the move leaves";
}

// "Before", a 3 × 3 table of 100 pt columns, "after"; laid out on the page.
class TableResize : public ::testing::Test {
protected:
    // The session needs a layout service because the geometry under test is read from laid-out
    // pages, not from the document model.
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};
    // Some tests call this again in their body to get a fresh document, so it must set up
    // everything they change, the selection included. The caret goes into the first paragraph,
    // outside the table, so a drag isn't limited to selected rows unless a test selects cells.
    void SetUp() override {
        s.set_document(doc::Document::from_text("Before\nafter"));
        ASSERT_TRUE(
            s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(3, 3, 300))));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    const doc::table::Table& table() { return *s.doc.table(doc::StoryRef::Body(), doc::Path::top(1)); }
    // Asks the session for the layout on each call, so targets taken before and after a command
    // can be compared. A target is a snapshot: its coordinates don't follow later edits.
    tr::ResizeTarget geometry() {
        auto laid = s.layout();
        auto all = tr::tables_on(*laid, s.doc, 0);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? tr::ResizeTarget{} : all[0];
    }
    // Returns a text that no expected error message equals if the command succeeds, so an
    // unexpected success shows up in the comparison.
    std::string fails(std::string_view id, const json& args) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
};

TEST_F(TableResize, TheDrawnLeftEdgeIsTheLeftmostCellOfThatTableOnThePage) {
    const tr::ResizeTarget g = geometry();
    const auto laid = s.layout();
    const auto [found, x] = tr::drawn_left(laid->pages, 0, g);
    EXPECT_TRUE(found);
    EXPECT_FLOAT_EQ(x, g.borders.front());
    EXPECT_FALSE(tr::drawn_left(laid->pages, 7, g).first) << "no such page";
    // Only the path differs from the target that was found, which shows that pieces are matched by
    // the table's path. Path 0 is the paragraph "Before".
    tr::ResizeTarget other = g;
    other.path = doc::Path::top(0);
    EXPECT_FALSE(tr::drawn_left(laid->pages, 0, other).first) << "no piece of that table";
}

TEST_F(TableResize, TheGeometryFollowsTheDrawnCells) {
    const tr::ResizeTarget g = geometry();
    ASSERT_EQ(g.borders.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(g.borders[i] - g.borders[i - 1], 100, 1) << i;
    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_TRUE(g.ends_here);
    for (std::size_t r = 1; r < 3; ++r) EXPECT_LE(g.rows[r - 1].bottom, g.rows[r].top + 0.01f) << "rows never overlap";
    EXPECT_TRUE(tr::tables_on(*s.layout(), s.doc, 7).empty());
}

TEST_F(TableResize, APointNearABorderTakesHoldOfIt) {
    const tr::ResizeTarget g = geometry();
    auto laid = s.layout();
    // The middle of a row keeps the pointer away from row borders, so the cases at this height
    // test column borders alone.
    const float mid_y = (g.rows[1].top + g.rows[1].bottom) / 2;
    struct Case {
        float x, y, reach;
        std::optional<Kind> kind;
        uint32_t index;
        const char* what;
    };
    // The left edge has a tighter zone on its inner side: 2 pt inside misses despite a reach of 3,
    // while 0.5 pt takes hold. The corner point lies 3 pt out in both directions, within the
    // handle, which spans 1 to 7 pt from the table's corner.
    const Case cases[] = {
        {g.borders[1] - 1.5f, mid_y, 3, Kind::Column, 1, "1.5 pt left of an inner border"},
        {g.borders[1] - 4, mid_y, 3, std::nullopt, 0, "4 pt away"},
        {g.borders[1] - 4, mid_y, 10, Kind::Column, 1, "4 pt away with a longer reach"},
        {g.borders[0] + 0.5f, mid_y, 3, Kind::Column, 0, "on the left edge"},
        {g.borders[0] + 2, mid_y, 3, std::nullopt, 0, "2 pt inside the first column"},
        {g.borders[0] + 50, g.rows[0].bottom + 1, 3, Kind::Row, 0, "just below the first row"},
        {g.borders[3] + 3, g.rows[2].bottom + 3, 3, Kind::Corner, 0, "on the corner handle"},
        {std::nanf(""), mid_y, 3, std::nullopt, 0, "no point"},
    };
    for (const Case& c : cases) {
        const auto t = tr::resize_target(*laid, s.doc, 0, c.x, c.y, c.reach);
        ASSERT_EQ(t.has_value(), c.kind.has_value()) << c.what;
        if (!t) continue;
        EXPECT_EQ(t->kind, *c.kind) << c.what;
        EXPECT_EQ(t->index, c.index) << c.what;
        EXPECT_EQ(t->path, doc::Path::top(1));
    }
    EXPECT_TRUE(tr::table_under(*laid, s.doc, 0, g.borders[0] + 50, mid_y, 3));
    // 4 pt is beyond the reach of 3, so the point counts because of the handle and not because of
    // the table's edge.
    EXPECT_TRUE(tr::table_under(*laid, s.doc, 0, g.borders[3] + 4, g.rows[2].bottom + 4, 3)) << "its corner handle";
    EXPECT_FALSE(tr::table_under(*laid, s.doc, 0, g.borders[3] + 30, mid_y, 3));
}

// `limit_to_selection` fills `limit` with the selected rows and their borders, or leaves it empty,
// in which case the move applies to the whole table.
TEST_F(TableResize, ASelectionOfCellsLimitsAColumnBorderMoveToTheirRows) {
    // The path reads: block 1 of the body (the table), then row, cell and the first block in that
    // cell. `off` is the offset in that block.
    auto in = [](uint32_t row, uint32_t cell, uint64_t off = 0) {
        return doc::Pos{doc::StoryRef::Body(), doc::Path{1, row, cell, 0}, off};
    };
    using VMerge = doc::props::VMerge;
    struct Case {
        const char* what;
        Selection selection;
        uint32_t border;
        uint32_t drawn_row;                               // the press is in this row
        std::vector<std::pair<uint32_t, VMerge>> merges;  // (row, vertical merge of its cell 1)
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> limit;
    };
    const std::vector<uint32_t> all{0, 1, 2, 3};
    // The first selection runs backwards, from row 1 to row 0, and the rows still come out in
    // ascending order. A vertical merge that crosses the top or bottom of the selected rows
    // cancels the limit, since the merged cell would be moved in some of its rows and not in
    // others; a merge that lies wholly within them keeps it.
    const Case cases[] = {
        {"two cells of two rows", {in(1, 1), in(0, 0)}, 1, 0, {}, {{0, all}, {1, all}}},
        {"the right border of the wider cell", {in(0, 0), in(1, 1)}, 2, 1, {}, {{0, all}, {1, all}}},
        {"a caret", Selection::caret(in(0, 0)), 1, 0, {}, {}},
        {"a border outside the selected columns", {in(0, 0), in(1, 0)}, 2, 0, {}, {}},
        {"the press in a row not selected", {in(0, 0), in(1, 1)}, 1, 2, {}, {}},
        {"one cell", {in(0, 0), in(0, 0, 1)}, 1, 0, {}, {}},
        {"an end outside the table", {doc::Pos::body(0, 0), in(1, 1)}, 1, 1, {}, {}},
        {"the left edge", {in(0, 0), in(1, 1)}, 0, 0, {}, {}},
        {"a merge going on below the last row",
         {in(0, 0), in(1, 1)},
         1,
         0,
         {{1, VMerge::restart}, {2, VMerge::continue_}},
         {}},
        {"a merge coming from above the first row",
         {in(1, 0), in(2, 1)},
         2,
         1,
         {{0, VMerge::restart}, {1, VMerge::continue_}},
         {}},
        {"a merge within the rows",
         {in(0, 0), in(1, 1)},
         1,
         0,
         {{0, VMerge::restart}, {1, VMerge::continue_}},
         {{0, all}, {1, all}}},
    };
    for (const Case& c : cases) {
        // Merge marks from the previous case would otherwise stay in the table. The selection has
        // to be set after this call, which resets it to a caret.
        SetUp();
        for (const auto& [row, merge] : c.merges)
            (*s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1)))->rows[row].cells[1].props.mut().vmerge = merge;
        s.selection = c.selection;
        tr::ResizeTarget g = geometry();
        g.kind = Kind::Column;
        g.index = c.border;
        g.limit = {{9, {0}}};  // left from before: always replaced
        // The y picks the row the press is in. The limit applies only if that row is among the
        // selected ones.
        g.limit_to_selection(s, (g.rows[c.drawn_row].top + g.rows[c.drawn_row].bottom) / 2);
        EXPECT_EQ(g.limit, c.limit) << c.what;
    }

    // The command moves the border in the selected rows only.
    SetUp();
    s.selection = {in(0, 0), in(1, 1)};
    const tr::ResizeTarget g = geometry();
    const float y = (g.rows[0].top + g.rows[0].bottom) / 2;
    ASSERT_TRUE(s.run("table.resizeDrag",
                      json{{"page", 0}, {"x", g.borders[1]}, {"y", y}, {"toX", g.borders[1] + 30}, {"toY", y}}));
    const tr::ResizeTarget after = geometry();
    ASSERT_EQ(after.rows.size(), 3u);
    // Collects right edges, so entry 0 is border 1 of the table and entry 2 its right edge. They
    // are read from the drawn cells because rows can now differ, which the table's single border
    // list can't show for one row.
    auto drawn_borders = [&](uint32_t row) {
        std::vector<float> xs;
        for (const tr::CellBox& b : tr::cell_boxes(s.layout()->pages[0]))
            if (b.row == row) xs.push_back(b.rect.x + b.rect.w);
        return xs;
    };
    const auto moved = drawn_borders(0), kept = drawn_borders(2);
    ASSERT_EQ(moved.size(), 3u);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(moved[0], g.borders[1] + 30, 0.5) << "a selected row";
    EXPECT_NEAR(drawn_borders(1)[0], g.borders[1] + 30, 0.5) << "the other selected row";
    EXPECT_NEAR(kept[0], g.borders[1], 0.5) << "a row not selected";
    EXPECT_NEAR(moved[2], kept[2], 0.5) << "the table keeps its width";
}

TEST_F(TableResize, ResizeDragAppliesThePlanAsOneUndoStep) {
    const tr::ResizeTarget g = geometry();
    const float mid_y = (g.rows[1].top + g.rows[1].bottom) / 2;
    // `extra` is merged into the arguments last, so a case can add a key such as `shift` without
    // repeating the coordinates.
    auto drag = [&](float x, float y, float dx, float dy, json extra = json::object()) {
        json a{{"page", 0}, {"x", x}, {"y", y}, {"toX", x + dx}, {"toY", y + dy}};
        a.update(extra);
        return s.run("table.resizeDrag", a);
    };
    ASSERT_TRUE(drag(g.borders[1], mid_y, 30, 0));
    EXPECT_EQ(table().grid, (std::vector<float>{130, 70, 100}));
    EXPECT_EQ(table().rows[0].cells[0].props->width, 130) << "cell widths follow the grid";
    EXPECT_NEAR(geometry().borders[1] - geometry().borders[0], 130, 0.5) << "laid out again";
    // A single undo brings back the whole grid, which shows that the drag was recorded as one
    // step. It also makes the coordinates in `g` valid again for the next drag.
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    EXPECT_EQ(table().grid, (std::vector<float>{100, 100, 100}));

    // With `shift` the right neighbour keeps its 100 pt and the table grows to 330 pt.
    ASSERT_TRUE(drag(g.borders[1], mid_y, 30, 0, {{"shift", true}}));
    EXPECT_EQ(table().grid, (std::vector<float>{130, 100, 100}));
    ASSERT_TRUE(drag(g.borders[0] + 50, g.rows[0].bottom, 0, 20));
    EXPECT_NEAR(geometry().rows[0].bottom - geometry().rows[0].top, g.rows[0].bottom - g.rows[0].top + 20, 0.1)
        << "the row is drawn 20 pt taller";
    EXPECT_EQ(table().rows[0].props->heightRule, doc::props::HeightRule::atLeast);
    // Measured again because the two drags before changed the widths and the first row's height.
    // `mid_y` can be reused: the table only grew downwards, so that height is still beside its
    // left edge.
    const tr::ResizeTarget before = geometry();
    ASSERT_TRUE(drag(before.borders[0], mid_y, 20, 0));
    EXPECT_NEAR(geometry().borders[0], before.borders[0] + 20, 0.1) << "the left edge moved by its indent";
    EXPECT_NEAR(geometry().borders[1], before.borders[1], 0.1) << "the first column made up the difference";
    EXPECT_EQ(table().props->indent, 20);

    // The point (20, 20) is on an existing page but away from the table, so the arguments pass and
    // the search for a border fails. The calls below fail on the arguments themselves, and the
    // message names the page or the parameter at fault.
    EXPECT_EQ(fails("table.resizeDrag", {{"page", 0}, {"x", 20}, {"y", 20}, {"toX", 40}, {"toY", 20}}),
              "there's no table border or resize handle there");
    EXPECT_EQ(fails("table.resizeDrag", {{"page", 4}, {"x", 20}, {"y", 20}, {"toX", 40}, {"toY", 20}}),
              "bad parameters: no page 4");
    EXPECT_EQ(fails("table.resizeDrag", {{"x", 20}, {"y", 20}, {"toX", 40}, {"toY", 20}}),
              "bad parameters: `page` (number) is required");
    EXPECT_EQ(fails("table.resizeDrag", {{"page", 0}, {"x", 20}, {"y", 20}, {"toX", 40}}),
              "bad parameters: `toY` (number) is required");
}

// A row border dragged to a place ends there as drawn: what the row draws beyond its height
// (its cells' borders) comes off the height that is stored, and a row whose content needs more
// than was asked keeps the asked height.
TEST_F(TableResize, ADraggedRowEndsWhereTheDragLetGo) {
    const tr::ResizeTarget g = geometry();
    // Taken from the drawn height, not a stored one, because the drag is judged by where the
    // border ends on the page.
    const float planned = g.rows[0].bottom - g.rows[0].top + 20;
    ASSERT_TRUE(s.run("table.resizeDrag", json{{"page", 0},
                                               {"x", g.borders[0] + 50},
                                               {"y", g.rows[0].bottom},
                                               {"toX", g.borders[0] + 50},
                                               {"toY", g.rows[0].bottom + 20}}));
    const tr::ResizeTarget after = geometry();
    EXPECT_NEAR(after.rows[0].bottom - after.rows[0].top, planned, 0.1) << "drawn as dragged";
    ASSERT_TRUE(table().rows[0].props->height);
    EXPECT_LE(*table().rows[0].props->height, planned);

    // A row dragged shorter than its text needs keeps the asked height: a smaller one would not
    // draw it any shorter.
    SetUp();
    // Fetched after `SetUp`, which puts a new document into the session; a pointer from before
    // would refer to the old table.
    auto* t = *s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
    auto& cell = t->rows[0].cells[0];
    cell.blocks.clear();
    // Four paragraphs make the content decide the drawn height of the row, so halving it asks for
    // less than the text needs.
    for (int i = 0; i < 4; ++i) cell.blocks.push_back(doc::para_block(doc::para::Paragraph::with_text("line", {})));
    const tr::ResizeTarget tall = geometry();
    const float drawn = tall.rows[0].bottom - tall.rows[0].top;
    ASSERT_TRUE(s.run("table.resizeDrag", json{{"page", 0},
                                               {"x", tall.borders[0] + 50},
                                               {"y", tall.rows[0].bottom},
                                               {"toX", tall.borders[0] + 50},
                                               {"toY", tall.rows[0].bottom - drawn / 2}}));
    ASSERT_TRUE(table().rows[0].props->height);
    // Here the stored height equals the asked one, with nothing taken off for cell borders, unlike
    // the first drag, where the stored height may be smaller than the planned one.
    EXPECT_NEAR(*table().rows[0].props->height, drawn - drawn / 2, 0.01);
}

}  // namespace
}  // namespace quirewell::engine
