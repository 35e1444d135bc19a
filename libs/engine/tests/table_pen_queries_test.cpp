// What the canvas asks of the table and review commands: the plan of a pen stroke, the border
// the eraser would take, where a range of cells is drawn, and where the comments are anchored.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/review/comments.hpp"
#include "engine/cmd/table/pen.hpp"
#include "engine/cmd/table/pointer.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd {
namespace {

// A paragraph, a table of two rows of three cells 300 pt wide, and a paragraph.
struct TablePenLayoutFixture {
    // Declared ahead of the layout data because the constructor fills in the table first and then
    // lays the document out.
    doc::Document doc = doc::Document::from_text("Before\nAfter");
    layout::LayoutCache cache;
    layout::DocLayout laid;
    std::vector<layout::placed::Cell> cells;  // of the table, as laid out
    TablePenLayoutFixture() {
        // EXPECT is used since gtest's ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(
            doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(2, 3, 300))));
        laid = layout::layout(doc, cache, {});
        // Copies the top-level cell items of page 0 only; the small table fits there, giving 2 × 3
        // = 6 cells.
        for (const auto& item : laid.pages.at(0).items)
            if (const auto* c = item.get<layout::placed::Cell>()) cells.push_back(*c);
    }
    // Finds a box by row and cell index. A missing cell records a failure and yields the first box
    // so that the test can go on, which needs cells to be non-empty; the tests check for six cells
    // before calling this.
    const layout::placed::Cell& cell(std::size_t row, std::size_t col) const {
        for (const auto& c : cells)
            if (c.row == row && c.cell == col) return c;
        ADD_FAILURE() << "no cell " << row << "," << col;
        return cells.front();
    }
};

TEST(TablePenQueries, StrokesSplitCellsOverATableAndDrawTablesElsewhere) {
    TablePenLayoutFixture f;
    ASSERT_EQ(f.cells.size(), 6u);
    const auto& a = f.cell(0, 0).rect;
    const float cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    // Starting 60 pt under the last row keeps the rectangles drawn from here off the table along
    // their whole height.
    const float below = f.cell(1, 0).rect.y + f.cell(1, 0).rect.h + 60;  // well under the table
    using Kind = table_draw::PenStroke::Kind;
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        std::optional<Kind> kind;
    };
    // An empty kind means that no plan is expected. The rectangle 80 to 91 is 11 pt wide, one
    // short of the 12 pt minimum. The stroke from a.y - 40 to a.y + 40 has its middle exactly on
    // the table's top edge, and that still counts as over the table.
    const Case cases[] = {
        {"a straight line down a cell", cx, a.y + 1, cx, a.y + 30, Kind::SplitColumns},
        {"down, a little slanted (within 12 pt)", cx, a.y + 1, cx + 8, a.y + 30, Kind::SplitColumns},
        {"a line across the table", a.x + 2, cy, a.x + 200, cy + 5, Kind::SplitRows},
        {"too short to split", cx, cy, cx + 1, cy + 5, std::nullopt},
        {"a diagonal over the table", a.x + 2, a.y + 1, a.x + 80, a.y + 60, std::nullopt},
        {"a rectangle under the table", 80, below, 200, below + 40, Kind::NewTable},
        {"narrower than 12 pt under the table", 80, below, 91, below + 40, std::nullopt},
        {"from outside, its middle over the table", cx, a.y - 40, cx, a.y + 40, Kind::SplitColumns},
        {"a coordinate that is not a number", NAN, cy, cx, cy + 30, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto plan = table_draw::stroke(f.laid.pages, 0, c.x0, c.y0, c.x1, c.y1);
        // Asserted before the plan is used, so that past the next line both the plan and the
        // expected kind are known to hold a value.
        ASSERT_EQ(plan.has_value(), c.kind.has_value()) << c.what;
        if (!plan) continue;
        EXPECT_EQ(plan->kind, *c.kind) << c.what;
        if (plan->kind == Kind::SplitColumns) {
            // A slanted stroke splits at the mean of its ends: from cx to cx + 8 the split is at
            // cx + 4.
            EXPECT_FLOAT_EQ(plan->at, (c.x0 + c.x1) / 2) << c.what;
            // The extent is the stroke's own and is not cut to the table: the stroke begun outside
            // keeps from = a.y - 40. Taking the smaller and larger y makes the check independent
            // of the drawing direction.
            EXPECT_FLOAT_EQ(plan->from, std::min(c.y0, c.y1)) << c.what;
            EXPECT_FLOAT_EQ(plan->to, std::max(c.y0, c.y1)) << c.what;
        } else if (plan->kind == Kind::SplitRows) {
            EXPECT_FLOAT_EQ(plan->at, (c.y0 + c.y1) / 2) << c.what;
            // The one row-splitting case is drawn from left to right, so x0 is already the smaller
            // end.
            EXPECT_FLOAT_EQ(plan->from, c.x0) << c.what;
            EXPECT_FLOAT_EQ(plan->to, c.x1) << c.what;
        } else {
            // The expected rectangle is position and size, not two corners: 200 - 80 = 120 wide
            // and 40 high.
            EXPECT_EQ(plan->table, (table_draw::Rect{80, below, 120, 40})) << c.what;
        }
    }
    EXPECT_FALSE(table_draw::stroke(f.laid.pages, 7, cx, a.y + 1, cx, a.y + 30))
        << "a page that does not exist holds no table";
}

// The pen is over a table where the page's cell boxes say so: the top-level cell items, a
// covered cell piece among them, and not the cells inside a clipped group.
TEST(TablePenQueries, AStrokeIsOverATableWhereTheCellBoxesAre) {
    using Kind = table_draw::PenStroke::Kind;
    // The page is built by hand, without a document, to place a covered piece and a clipped group
    // at known coordinates.
    layout::placed::Cell covered;
    covered.rect = {100, 100, 80, 40};
    covered.table = doc::Path::top(0);
    covered.covered = true;
    // Copied to take over the table path; only the box and the covered flag differ from the first
    // cell.
    layout::placed::Cell clipped = covered;
    clipped.rect = {100, 300, 80, 40};
    clipped.covered = false;
    layout::placed::Clip group;
    group.rect = {90, 290, 100, 60};
    // This cell is put in the group alone and not among the page's own items, which is the
    // difference under test.
    group.items.push_back(layout::Placed(clipped));
    std::vector<layout::Page> pages(1);
    pages[0].items = std::vector<layout::Placed>{layout::Placed(covered), layout::Placed(group)};
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        std::optional<Kind> kind;
    } cases[] = {
        {"a line down a covered cell piece", 140, 102, 140, 138, Kind::SplitColumns},
        {"a rectangle from a covered cell piece", 110, 105, 170, 135, std::nullopt},
        {"a rectangle over a clipped group's cell", 110, 305, 170, 335, Kind::NewTable},
        {"a line down a clipped group's cell", 140, 302, 140, 338, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto plan = table_draw::stroke(pages, 0, c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(plan.has_value(), c.kind.has_value()) << c.what;
        if (plan) {
            EXPECT_EQ(plan->kind, *c.kind) << c.what;
        }
    }
}

TEST(TablePenQueries, TheEraserFindsOnlyBordersBetweenTwoCellsWithinReach) {
    TablePenLayoutFixture f;
    ASSERT_EQ(f.cells.size(), 6u);
    const auto& a = f.cell(0, 0).rect;
    const auto& b = f.cell(0, 1).rect;
    const auto& d = f.cell(1, 0).rect;
    // The first cell's right side is the border shared with the second cell; half the cell's
    // height keeps the point away from the horizontal borders.
    const float border_x = a.x + a.w, mid_y = a.y + a.h / 2;
    struct Case {
        const char* what;
        float x, y;
        bool found;
        bool vertical;
    };
    // The reach is 4 pt, so 3 is found and 5 is not. The outer left edge has a cell on one side
    // only and is never a target. For cases that find nothing the last value is not read.
    const Case cases[] = {
        {"on the border between the first two cells", border_x, mid_y, true, true},
        {"3 pt beside it", border_x + 3, mid_y, true, true},
        {"5 pt beside it, nearer the cell's middle", border_x - 5, mid_y, false, false},
        {"on the border under the first cell", a.x + a.w / 2, d.y, true, false},
        {"on the table's outer left edge", a.x, mid_y, false, false},
        {"far from the table", a.x + 100, d.y + d.h + 100, false, false},
    };
    for (const Case& c : cases) {
        const auto seg = table_draw::erase_target(f.laid.pages, 0, c.x, c.y);
        ASSERT_EQ(seg.has_value(), c.found) << c.what;
        if (!seg) continue;
        if (c.vertical) {
            EXPECT_NEAR(seg->x0, border_x, 0.5f) << c.what;
            EXPECT_EQ(seg->x0, seg->x1) << c.what;
            // The segment covers only the stretch where the two cells touch: from the lower of
            // their tops to the higher of their bottoms.
            EXPECT_NEAR(seg->y0, std::max(a.y, b.y), 0.01f) << c.what;
            EXPECT_NEAR(seg->y1, std::min(a.y + a.h, b.y + b.h), 0.01f) << c.what;
        } else {
            EXPECT_EQ(seg->y0, seg->y1) << c.what;
            EXPECT_NEAR(seg->y0, d.y, 0.5f) << c.what;
            EXPECT_NEAR(seg->x0, a.x, 0.01f) << c.what;
            EXPECT_NEAR(seg->x1, a.x + a.w, 0.01f) << c.what;
        }
    }
    EXPECT_FALSE(table_draw::erase_target(f.laid.pages, 3, border_x, mid_y)) << "no such page";
    EXPECT_FALSE(table_draw::erase_target(f.laid.pages, 0, NAN, mid_y));
}

// The target under the eraser (which the canvas highlights and a click removes) is the shared
// edge of the two cells it names: none beyond the ends of a border, and next to a cell merged down
// over two rows the merged cell's border, not the one of the row it covers.
TEST(TablePenQueries, TheEraserHighlightsTheBorderAClickRemoves) {
    doc::Document d = doc::Document::from_text("Before\nAfter");
    doc::table::Table t(3, 3, 300);
    // A vertical merge is a restart in the upper cell and a continue in the one below; both cells
    // remain in their rows, so cell indices do not shift.
    t.rows[0].cells[0].props.mut().vmerge = doc::props::VMerge::restart;
    t.rows[1].cells[0].props.mut().vmerge = doc::props::VMerge::continue_;
    ASSERT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(d, cache, {});
    std::optional<geom::Rect> merged, beside;                         // cell (0, 0) merged down, and cell (1, 1)
    // Lets the sweep below look up the box of each cell that a target names. If a cell had several
    // boxes, emplace would keep the first.
    std::map<std::pair<std::size_t, std::size_t>, geom::Rect> boxes;  // (row, cell) → its box
    for (const auto& item : laid.pages.at(0).items)
        if (const auto* c = item.get<layout::placed::Cell>()) {
            if (c->row == 0 && c->cell == 0) merged = c->rect;
            if (c->row == 1 && c->cell == 1) beside = c->rect;
            boxes.emplace(std::pair<std::size_t, std::size_t>(c->row, c->cell), c->rect);
        }
    ASSERT_TRUE(merged && beside);
    const float border_x = merged->x + merged->w;

    // The point is within 4 pt of the border's upper end, but the distance along the border counts
    // too: past its end there is no target.
    EXPECT_FALSE(table_draw::erase_target(laid.pages, 0, border_x, merged->y - 3))
        << "3 pt above the table: a click removes nothing";
    // The point is 0.5 pt under the second row's top and 3 pt from the vertical border. The nearer
    // line does not exist inside the merged cell, so the vertical border must win, starting at the
    // top of row 0.
    const auto at_merge = table_draw::erase_target(laid.pages, 0, border_x - 3, beside->y + 0.5f);
    ASSERT_TRUE(at_merge) << "beside the merged cell, in the second row";
    EXPECT_NEAR(at_merge->y0, merged->y, 0.01) << "the merged cell's border";

    // Everywhere around the table the segment is the shared edge of the two cells the target names.
    int points = 0, found = 0;
    // Steps of half a point, starting 6 pt outside the table so that the 4 pt reach is crossed on
    // the way in. The count sits in the loop's increment, so points without a target are counted
    // as well.
    for (float y = merged->y - 6; y <= beside->y + beside->h + 24; y += 0.5f)
        for (float x = merged->x - 6; x <= merged->x + 306; x += 0.5f, ++points) {
            const auto t = table_draw::erase_target(laid.pages, 0, x, y);
            if (!t) continue;
            ++found;
            ASSERT_TRUE(boxes.contains(t->first) && boxes.contains(t->second)) << x << ", " << y;
            const geom::Rect& p = boxes.at(t->first);
            const geom::Rect& q = boxes.at(t->second);
            if (t->vertical) {
                // A vertical border names the left cell first and then the next cell in the same
                // row.
                ASSERT_EQ(t->second, std::pair(t->first.first, t->first.second + 1)) << x << ", " << y;
                ASSERT_FLOAT_EQ(t->x0, p.x + p.w) << x << ", " << y;
                ASSERT_EQ(t->x0, t->x1);
                ASSERT_FLOAT_EQ(t->y0, std::max(p.y, q.y)) << x << ", " << y;
                ASSERT_FLOAT_EQ(t->y1, std::min(p.y + p.h, q.y + q.h)) << x << ", " << y;
                ASSERT_LE(std::fabs(x - t->x0), 4.0f) << x << ", " << y;
            } else {
                // A horizontal border names the upper cell first; the second is one row further
                // down.
                ASSERT_EQ(t->second.first, t->first.first + 1) << x << ", " << y;
                ASSERT_FLOAT_EQ(t->y0, p.y + p.h) << x << ", " << y;
                ASSERT_EQ(t->y0, t->y1);
                ASSERT_FLOAT_EQ(t->x0, std::max(p.x, q.x)) << x << ", " << y;
                ASSERT_FLOAT_EQ(t->x1, std::min(p.x + p.w, q.x + q.w)) << x << ", " << y;
                ASSERT_LE(std::fabs(y - t->y0), 4.0f) << x << ", " << y;
            }
        }
    // These minimums keep the sweep from passing without having checked anything. One line alone
    // has about 312 / 0.5 + 1 = 625 points.
    EXPECT_GT(points, 10000);
    EXPECT_GT(found, 100);
}

TEST(TablePenQueries, CellRectsAreTheRangesCellsAsLaidOut) {
    TablePenLayoutFixture f;
    CellRange range;
    // Both ends of a range are included: row 1 with columns 1 to 2 gives two cells, in column
    // order, so rectangle k belongs to cell k + 1.
    range.table = doc::Path::top(1);
    range.first_row = 1;
    range.last_row = 1;
    range.first_col = 1;
    range.last_col = 2;
    const auto rects = table_mouse::cell_rects(f.laid, f.doc, range);
    ASSERT_EQ(rects.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& want = f.cell(1, k + 1).rect;
        EXPECT_EQ(rects[k], (table_mouse::PageRect{0, want.x, want.y, want.w, want.h}));
    }
    range.table = doc::Path::top(0);  // a paragraph, not a table
    EXPECT_TRUE(table_mouse::cell_rects(f.laid, f.doc, range).empty());
}

// ---- comments ----

doc::Document comment_marks_document() {
    // "one two three": comment 1 over "two", comment 2 (inside it) over "w", comment 3 a reply
    // to 1 without marks, comment 5 with marks but no record.
    doc::Document d = doc::Document::from_text("one two three\nnext");
    auto found = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    // The function returns a document, so the ASSERT macros, which return nothing, cannot be used
    // here.
    EXPECT_TRUE(found);
    doc::para::Paragraph* p = *found;
    // Insert from the back so that earlier offsets stay put.
    EXPECT_TRUE(p->insert_object(7, doc::para::obj::CommentEnd{1}, {}));
    EXPECT_TRUE(p->insert_object(6, doc::para::obj::CommentEnd{2}, {}));
    EXPECT_TRUE(p->insert_object(5, doc::para::obj::CommentStart{2}, {}));
    EXPECT_TRUE(p->insert_object(4, doc::para::obj::CommentStart{1}, {}));
    // Inserted last although it comes first in the text, so it pushes the marks already in place
    // back by its 3 bytes.
    EXPECT_TRUE(p->insert_object(0, doc::para::obj::CommentStart{5}, {}));
    d.comments[1].author = "Ann";
    d.comments[2].author = "Bo";
    // Indexing creates the record, so comments 3 and 9 exist as records only, while comment 5
    // exists only as a mark.
    d.comments[3].parent = 1;
    d.comments[9].author = "unanchored";
    return d;
}

TEST(CommentAnchors, ListedInTextOrderThenTheRestByIdAndFoundAroundTheCaret) {
    const doc::Document d = comment_marks_document();
    const auto list = review::comment_list(d);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].first, 5u) << "a start mark without a record is listed too";
    EXPECT_EQ(list[0].second, doc::Pos::body(0, 0));
    EXPECT_EQ(list[1].first, 1u);
    EXPECT_EQ(list[1].second, doc::Pos::body(0, 7)) << "after the mark of comment 5 (3 bytes)";
    EXPECT_EQ(list[2].first, 2u);
    // The mark went in at offset 5, and the start marks of comments 5 and 1 before it take 3 bytes
    // each: 5 + 3 + 3 = 11.
    EXPECT_EQ(list[2].second, doc::Pos::body(0, 11));
    EXPECT_EQ(list[3].first, 3u) << "no marks: after the anchored ones, by id";
    // A reply does not take over its parent's place: comment 3 answers the anchored comment 1 and
    // still has no position.
    EXPECT_FALSE(list[3].second);
    EXPECT_EQ(list[4].first, 9u);
    EXPECT_FALSE(list[4].second);
}

}  // namespace
}  // namespace quirewell::engine::cmd
