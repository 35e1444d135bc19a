/*
 * Turns points on a laid-out page into table actions: selecting parts of a table, inserting at a
 * border, moving by the handle and fitting a column. select_at, insert_at and move_drag read a
 * point, let target_at find the innermost table with a spot there, and act on the kind of spot;
 * fit_column looks for a resize border instead. Positions come from the layout while edits go to
 * the document, so move_drag touches the table and asks for the layout again before it reads new
 * positions. selection_rects, handle_table and insert_mark change nothing and only compute
 * geometry.
 */
#include "engine/cmd/table/mouse.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/pointer_internal.hpp"
#include "engine/cmd/table/structure.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/records.hpp"
#include "layout/table/table.hpp"

namespace quirewell::engine::cmd::table_mouse {

using table_resize::CellBox;
using table_resize::DrawnRow;
using table_resize::ResizeTarget;
using Kind = Spot::Kind;

namespace {

constexpr float kHandle = 8;       // the move handle's side
constexpr float kHandleGap = 10;   // from the handle's top-left to the table's corner
constexpr float kCatch = 3.5f;     // how near an insert button's border a point must be
constexpr float kColumnStrip = 6;  // the column selection strip above the table
constexpr float kTopBand = 14;     // the band above the table holding buttons and strips
// How far the same band reaches below the table's top edge.
constexpr float kTopBandInside = 1.5f;
constexpr float kRowBand = 24;      // the band left of the table
constexpr float kCellStrip = 5.5f;  // the least width of a cell's selection strip
// Limits both the distance of one move and the stored offsets of a floating table, in either
// direction.
constexpr float kMaxOffset = 1584;
// A move smaller than this on both axes counts as none.
constexpr float kSame = 0.01f;
// The most grid columns that one cell can count for in cell_cols.
constexpr uint32_t kMaxSpan = 63;

using base::finite_or_zero;
// NaN has to be caught first, because std::clamp would hand it back unchanged. An infinite reach
// becomes 24.
float clamp_reach(float reach) { return std::isnan(reach) ? 3.0f : std::clamp(reach, 0.5f, 24.0f); }

// These four give 0 for a table without borders or rows, so callers can use them without checking
// for empty lists.
float left_of(const ResizeTarget& g) { return g.borders.empty() ? 0.0f : g.borders.front(); }
float right_of(const ResizeTarget& g) { return g.borders.empty() ? 0.0f : g.borders.back(); }
float top_of(const ResizeTarget& g) { return g.rows.empty() ? 0.0f : g.rows.front().top; }
float bottom_of(const ResizeTarget& g) { return g.rows.empty() ? 0.0f : g.rows.back().bottom; }

// The handle's top-left corner.
std::pair<float, float> handle_origin(const ResizeTarget& g) {
    // With the left border at 72 and the top at 100 the handle starts at (62, 90). Its side of 8
    // ends it at (70, 98), 2 short of the table on both axes.
    const float hx = g.borders.empty() ? -kHandleGap : g.borders.front() - kHandleGap;
    const float hy = top_of(g) - kHandleGap;
    return {finite_or_zero(hx), finite_or_zero(hy)};
}

// A page whose first drawn row is a later one, where the table continues, gets no move handle.
bool starts_on_page(const ResizeTarget& g) { return !g.rows.empty() && g.rows.front().row == 0; }

// The column under x: the borders after the first at or left of it, at most the last column.
uint32_t column_at(const ResizeTarget& g, float x) {
    // With borders 72, 172 and 272, x = 200 gives column 1. A point at 50 gives 0, and one at 300
    // counts 2 but is held to the last column, 1.
    uint32_t c = 0;
    for (std::size_t i = 1; i < g.borders.size(); ++i)
        if (g.borders[i] <= x) ++c;
    const uint32_t last = g.borders.size() >= 2 ? static_cast<uint32_t>(g.borders.size() - 2) : 0;
    return std::min(c, last);
}

// The cell boxes that belong to table `g`. The pointers lead into `boxes`, which must outlive the
// result and stay unchanged; target_at keeps it for its whole call.
std::vector<const CellBox*> pieces_of(const std::vector<CellBox>& boxes, const ResizeTarget& g) {
    std::vector<const CellBox*> out;
    for (const CellBox& b : boxes)
        if (b.story == g.story && b.path == g.path) out.push_back(&b);
    return out;
}

struct Point {
    std::size_t page = 0;
    float x = 0, y = 0, reach = 3;
};

// `page`, `x` and `y` are required and `reach` falls back to 3. The reach is taken as given here;
// target_at clamps it.
std::expected<Point, CmdError> point(const Json& args) {
    const auto page = p::u64(args, "page");
    if (!page) return std::unexpected(CmdError::bad_params("`page` (number) is required"));
    Point pt;
    // Keeps a large 64-bit number from wrapping round to a valid page where size_t is narrower.
    pt.page = static_cast<std::size_t>(std::min<uint64_t>(*page, SIZE_MAX));
    pt.x = QW_TRY(p::req_f32(args, "x"));
    pt.y = QW_TRY(p::req_f32(args, "y"));
    pt.reach = p::f32(args, "reach").value_or(3.0f);
    return pt;
}

// Looks only at tables of the story that holds the focus, so a point over a table of another story
// fails like one over no spot at all.
std::expected<Target, CmdError> target(Session& s, const Point& pt) {
    const auto laid = s.layout();
    if (!laid || pt.page >= laid->pages.size())
        return std::unexpected(CmdError::bad_params("no page " + std::to_string(pt.page)));
    auto t = target_at(*laid, s.doc, s.selection.focus.story, pt.page, pt.x, pt.y, pt.reach);
    if (!t) return std::unexpected(CmdError::plain("there's no table selection area or button there"));
    return std::move(*t);
}

CmdError no_table() { return CmdError::plain("there's no table there"); }

// A cell's first grid column and span; (0, 1) for a missing row, the row's spans and 1 past it.
std::pair<uint64_t, uint64_t> cell_cols(const doc::table::Table& t, std::size_t row, std::size_t cell) {
    // For a row with spans 2, 1 and 1, cell 1 gives (2, 1) and a cell past the end gives (4, 1).
    if (row >= t.rows.size()) return {0, 1};
    uint64_t first = 0;
    const auto& cells = t.rows[row].cells;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const uint64_t span = std::min<uint64_t>(cells[c].props->columns(), kMaxSpan);
        if (c == cell) return {first, span};
        first += span;
    }
    return {first, 1};
}

// The first page with pieces of the table, and the top-left corner of its pieces there.
std::optional<std::tuple<std::size_t, float, float>> corner(const std::vector<layout::Page>& pages, doc::StoryRef story,
                                                            const doc::Path& path) {
    // Returns at the first page that has a piece, so later pages of a long table don't affect the
    // corner. The smallest x and y are taken separately and may come from different cells.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::optional<float> x, y;
        for (const CellBox& b : table_resize::cell_boxes(pages[i]))
            if (b.story == story && b.path == path) {
                x = std::min(x.value_or(b.rect.x), b.rect.x);
                y = std::min(y.value_or(b.rect.y), b.rect.y);
            }
        if (x) return std::make_tuple(i, *x, *y);
    }
    return std::nullopt;
}

// How far right the table may reach: the page's text area, and in a nested table the
// enclosing cell less its right margin.
float room_right(const std::vector<layout::Page>& pages, std::size_t page, const doc::Document& d,
                 const ResizeTarget& g) {
    if (page >= pages.size()) return 0;
    float room = pages[page].body.x + pages[page].body.w;
    if (g.path.size() < 4) return room;
    // A nested table's path is its outer table's path, then row, cell and block: {5, 2, 1, 0} lies
    // in row 2, cell 1 of table {5}. Dropping three indices therefore gives the outer table.
    const doc::Path outer(std::vector<uint32_t>(g.path.ix.begin(), g.path.ix.end() - 3));
    const uint32_t row = g.path.ix[g.path.size() - 3], cell = g.path.ix[g.path.size() - 2];
    const doc::table::Table* t = d.table(g.story, outer);
    if (!t) return room;
    for (const CellBox& b : table_resize::cell_boxes(pages[page]))
        if (b.story == g.story && b.path == outer && b.row == row && b.cell == cell) {
            layout::LayoutCache cache;
            const layout::Ctx ctx(d, cache, {});
            const auto m = layout::table::cell_margins(ctx, *t, row, cell);
            // The enclosing cell can only narrow the room, never widen it past the page's text
            // area. In a bidiVisual table m[1] is taken as the margin on the right in place of
            // m[3].
            room = std::min(room, b.rect.x + b.rect.w - (t->props->bidiVisual ? m[1] : m[3]));
            break;
        }
    return room;
}

// Where a point's spot-column and spot-row lie for a selection drag.
struct DragEnd {
    uint32_t column = 0, row = 0;
};
DragEnd drag_end(const ResizeTarget& g, float x, float y) {
    // The row starts as the last one drawn, which stands for a point below the table. With row
    // bottoms at 120, 140 and 160, y = 130 gives the second row, y = 200 the third, and a point
    // above the table the first. Rows on other pages can't be reached.
    DragEnd e{column_at(g, x), g.rows.empty() ? 0 : g.rows.back().row};
    for (const DrawnRow& r : g.rows)
        if (r.bottom > y) {
            e.row = r.row;
            break;
        }
    return e;
}

// Whether the selection from `start` to `end` (document order) takes row `row` of the table at
// `table` whole; answers are kept in `memo` for the other pieces of the row.
bool row_taken(const doc::Document& d, const doc::Pos& start, const doc::Pos& end, const doc::Path& table,
               std::size_t row, std::map<std::pair<doc::Path, std::size_t>, bool>& memo) {
    // The key holds neither the selection's ends nor the story, so one memo serves a single
    // selection only; selection_rects starts a new one on each call.
    if (auto it = memo.find({table, row}); it != memo.end()) return it->second;
    auto within = [](const doc::Path& p, const doc::Path& prefix) {
        return p.size() > prefix.size() && std::equal(prefix.ix.begin(), prefix.ix.end(), p.ix.begin());
    };
    bool taken = false;
    // A selection with both ends inside the table doesn't take its rows whole here, even when it
    // covers all their text.
    if (!(within(start.path, table) && within(end.path, table))) {
        doc::Path in_row = table;
        in_row.ix.push_back(static_cast<uint32_t>(std::min<std::size_t>(row, UINT32_MAX)));
        const auto ends = table::row_ends(d, start.story, table, row);
        // An end inside the row must sit exactly at the row's first or last position. An end
        // outside it must lie before the row for the start, or after it for the end.
        const bool start_ok = within(start.path, in_row) ? ends && start == ends->first : start.path < in_row;
        const bool end_ok = within(end.path, in_row) ? ends && end == ends->second : in_row < end.path;
        taken = start_ok && end_ok;
    }
    memo[{table, row}] = taken;
    return taken;
}

}  // namespace

// Starts from the text rectangles of the hit code and, for table rows that the selection takes
// whole, puts full cell rectangles in their place. The ends may come in either order; ends in two
// different stories, or a selection without whole rows, give the text rectangles as they are.
std::vector<std::pair<std::size_t, geom::Rect>> selection_rects(const layout::DocLayout& laid, const doc::Document& d,
                                                                const doc::Pos& a, const doc::Pos& b,
                                                                std::size_t hint_page) {
    auto rects = layout::hit::selection_rects(laid, d, a, b, hint_page);
    const auto [start, end] = a < b ? std::pair{a, b} : std::pair{b, a};
    if (!(start.story == end.story)) return rects;
    std::map<std::pair<doc::Path, std::size_t>, bool> memo;
    std::vector<std::pair<std::size_t, geom::Rect>> cells;
    for (std::size_t i = 0; i < laid.pages.size(); ++i)
        for (const layout::Placed& item : laid.pages[i].items.get()) {
            const auto* c = item.get<layout::placed::Cell>();
            if (!c || c->covered || !(c->story == start.story)) continue;
            if (!row_taken(d, start, end, c->table, c->row, memo)) continue;
            // A row of an enclosing table taken whole paints its own cells instead.
            bool outer = false;
            const std::size_t n = c->table.size();
            // Each level up drops three indices, and the first one dropped is the row in the
            // enclosing table. For a table path of 7 indices, k = 1 tests the table of the first 4
            // with the row at index 4, and k = 2 the table of the first one with the row at index
            // 1.
            for (std::size_t k = 1; 3 * k < n && !outer; ++k) {
                const doc::Path enclosing(std::vector<uint32_t>(c->table.ix.begin(), c->table.ix.end() - 3 * k));
                outer = row_taken(d, start, end, enclosing, c->table.ix[n - 3 * k], memo);
            }
            if (!outer) cells.emplace_back(i, c->rect);
        }
    if (cells.empty()) return rects;
    std::vector<std::pair<std::size_t, geom::Rect>> out;
    for (const auto& [page, r] : rects) {
        // A text rectangle whose centre lies in one of the cells on its page is dropped, so that
        // the same place isn't marked twice.
        const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
        const bool covered = std::any_of(cells.begin(), cells.end(), [&](const auto& c) {
            return c.first == page && cx >= c.second.x && cx <= c.second.x + c.second.w && cy >= c.second.y &&
                   cy <= c.second.y + c.second.h;
        });
        if (!covered) out.emplace_back(page, r);
    }
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

// The order of the tests decides where areas overlap: the move handle, then the band above the
// table, the band to its left, and last the strips inside the cells. `reach` is expected to be
// clamped already.
std::optional<Spot> spot_in(const ResizeTarget& g, const std::vector<const CellBox*>& cells, float x, float y,
                            float reach) {
    if (starts_on_page(g)) {
        const auto [hx, hy] = handle_origin(g);
        const float r = reach / 2;
        if (hx - r <= x && x <= hx + kHandle + r && hy - r <= y && y <= hy + kHandle + r) return Spot{Kind::MoveHandle};
    }
    const float left = left_of(g), right = right_of(g), top = top_of(g);
    const float low = (g.rows.empty() ? 0.0f : g.rows.back().bottom) + kCatch;
    if (top - kTopBand <= y && y <= top + kTopBandInside && left - kCatch <= x && x <= right + kCatch) {
        // Above the edge an insert button wins over the column strip. With the top at 100, buttons
        // answer from y = 86 up to 100 and the strip from 94 to 101.5. A point in the band that
        // hits neither goes on to the later tests.
        if (y < top) {
            if (const auto best = nearest(g.borders, g.rows, x, kCatch))
                return Spot{Kind::InsertColumn, static_cast<uint32_t>(best->index)};
        }
        if (y >= top - kColumnStrip && left <= x && x <= right) return Spot{Kind::SelectColumn, column_at(g, x)};
    }
    if (left - kRowBand <= x && x < left && top - kCatch <= y && y <= low) {
        // Borders come before rows, or the row under the point would hide the insert button at its
        // edge.
        if (const auto border = nearest_row_border(g.rows, y, kCatch)) return Spot{Kind::InsertRow, *border};
        for (const DrawnRow& r : g.rows)
            if (r.top <= y && y <= r.bottom) return Spot{Kind::SelectRow, r.row};
    }
    // Kept wider than the reach, because target_at has already left the points that resize_target
    // claims to resizing. A reach of 3 gives 5.5 and one of 10 gives 12.5.
    const float strip = std::max(reach + 2.5f, kCellStrip);
    for (const CellBox* c : cells)
        if (c->rect.x <= x && x <= c->rect.x + strip && c->rect.y <= y && y <= c->rect.y + c->rect.h)
            return Spot{Kind::SelectCell, c->row, c->cell};
    return std::nullopt;
}

std::optional<Target> target_at(const layout::DocLayout& laid, const doc::Document& d, doc::StoryRef story,
                                std::size_t page, float x, float y, float reach) {
    if (!std::isfinite(x) || !std::isfinite(y) || page >= laid.pages.size()) return std::nullopt;
    reach = clamp_reach(reach);
    // Resizing takes precedence: a point that can drag a border is no spot, whatever else lies
    // under it.
    if (table_resize::resize_target(laid, d, page, x, y, reach)) return std::nullopt;
    const std::vector<CellBox> boxes = table_resize::cell_boxes(laid.pages[page]);
    std::optional<Target> best;
    for (ResizeTarget& g : table_resize::tables_on(laid, d, page)) {
        if (!(g.story == story)) continue;
        const auto spot = spot_in(g, pieces_of(boxes, g), x, y, reach);
        // A longer path means a deeper table, so a nested table wins over the one around it;
        // between equal depths the later one wins.
        if (spot && (!best || g.path.size() >= best->table.path.size())) best = Target{std::move(g), *spot};
    }
    return best;
}

// Finds the table whose move handle belongs to the point. The area is one rectangle from the
// handle's corner to the table's bottom right, so it also covers the gap between handle and table.
// As in target_at, the deepest table wins.
std::optional<ResizeTarget> handle_table(const layout::DocLayout& laid, const doc::Document& d, doc::StoryRef story,
                                         std::size_t page, float x, float y, float reach) {
    // The area reaches half the tolerance past the 10 pt from the corner to the handle.
    const float r = clamp_reach(reach) / 2;
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    std::optional<ResizeTarget> best;
    for (ResizeTarget& g : table_resize::tables_on(laid, d, page)) {
        if (!(g.story == story) || !starts_on_page(g)) continue;
        const auto [hx, hy] = handle_origin(g);
        if (!(hx - r <= x && x <= right_of(g) && hy - r <= y && y <= bottom_of(g))) continue;
        if (!best || g.path.size() >= best->path.size()) best = std::move(g);
    }
    return best;
}

// Gives the line along which an insertion would happen: a point 8 outside the table, then the two
// edges that the line joins. Selection spots and borders that aren't on the page give none.
std::optional<InsertMark> insert_mark(const Target& t) {
    const ResizeTarget& g = t.table;
    if (t.spot.kind == Kind::InsertColumn) {
        if (t.spot.a >= g.borders.size()) return std::nullopt;
        const float x = g.borders[t.spot.a], top = top_of(g), bottom = bottom_of(g);
        return InsertMark{x, top - 8, x, top, x, bottom};
    }
    if (t.spot.kind != Kind::InsertRow || g.rows.empty()) return std::nullopt;
    // Border 3 is the bottom of row 2. When row 2 isn't drawn on this page, the top of row 3 is
    // used instead; border 0 has no row before it and takes the top of row 0.
    std::optional<float> y;
    for (const DrawnRow& r : g.rows)
        if (r.row + 1 == t.spot.a) y = r.bottom;
    if (!y)
        for (const DrawnRow& r : g.rows)
            if (r.row == t.spot.a) y = r.top;
    if (!y) return std::nullopt;
    const float left = left_of(g), right = right_of(g);
    return InsertMark{left - 8, *y, left, *y, right, *y};
}

// Gives the table's new top-left corner, held between 0 and the page's width across and the bottom
// of the body down.
std::pair<float, float> moved_to(const std::vector<layout::Page>& pages, std::size_t page, const ResizeTarget& g,
                                 float dx, float dy) {
    dx = std::clamp(finite_or_zero(dx), -kMaxOffset, kMaxOffset);
    dy = std::clamp(finite_or_zero(dy), -kMaxOffset, kMaxOffset);
    const float w = right_of(g) - left_of(g), h = bottom_of(g) - top_of(g);
    const float page_w = page < pages.size() ? pages[page].w : 0.0f;
    const float body_bottom = page < pages.size() ? pages[page].body.y + pages[page].body.h : 0.0f;
    // On a page 612 wide, a table 468 wide can go no further right than 144, so from 72 a drag of
    // 200 ends there. A table wider than the page is put at 0, since the inner std::max keeps the
    // limit from going negative.
    const float x = std::min(std::max(page_w - w, 0.0f), std::max(0.0f, left_of(g) + dx));
    const float y = std::min(std::max(body_bottom - h, 0.0f), std::max(0.0f, top_of(g) + dy));
    return {x, y};
}

CmdResult select_at(Session& s, const Json& args) {
    const Point pt = QW_TRY(point(args));
    const Target t = QW_TRY(target(s, pt));
    const doc::table::Table* table = s.doc.table(t.table.story, t.table.path);
    if (!table) return std::unexpected(no_table());
    const uint64_t last_row = table->rows.empty() ? 0 : table->rows.size() - 1;
    const std::size_t columns = layout::table::grid_columns(*table);
    const uint64_t last_col = columns ? columns - 1 : 0;
    const auto to_x = p::f32(args, "toX"), to_y = p::f32(args, "toY");
    std::optional<DragEnd> end;
    // A drag needs both `toX` and `toY`; with only one of them the command selects just what lies
    // under the point.
    if (to_x && to_y) end = drag_end(t.table, *to_x, *to_y);
    // Begins as the whole table, which the move handle keeps. The other kinds narrow the rows, the
    // columns or both.
    uint64_t r0 = 0, r1 = last_row, c0 = 0, c1 = last_col;
    switch (t.spot.kind) {
    case Kind::MoveHandle:
        break;
    case Kind::SelectColumn:
        c0 = t.spot.a;
        c1 = end ? end->column : t.spot.a;
        break;
    case Kind::SelectRow:
        r0 = t.spot.a;
        r1 = end ? end->row : t.spot.a;
        break;
    case Kind::SelectCell: {
        r0 = t.spot.a;
        r1 = end ? end->row : t.spot.a;
        const auto [first, span] = cell_cols(*table, t.spot.a, t.spot.b);
        c0 = first;
        c1 = first + span - 1;
        // The starting cell keeps its whole span whichever way the drag goes: a cell over columns
        // 2 and 3 dragged to column 0 selects 0 to 3.
        if (end) c0 = std::min<uint64_t>(c0, end->column), c1 = std::max<uint64_t>(c1, end->column);
        break;
    }
    case Kind::InsertRow:
    case Kind::InsertColumn:
        return std::unexpected(CmdError::plain("there's an insert button there, not a selection area"));
    }
    return table::select_range(s, t.table.story, t.table.path, r0, r1, c0, c1);
}

CmdResult insert_at(Session& s, const Json& args) {
    const Point pt = QW_TRY(point(args));
    const Target t = QW_TRY(target(s, pt));
    const ResizeTarget& g = t.table;
    std::size_t row = 0, cell = 0;
    // Which insertion runs: a row (below the caret row, or above it at the top), or a column
    // (right of the caret cell, or left of it).
    std::optional<bool> after;
    const bool rows = t.spot.kind == Kind::InsertRow;
    if (rows) {
        // Border 3 means below row 2. Border 0 has no row before it, so it means above row 0.
        row = t.spot.a == 0 ? 0 : t.spot.a - 1;
        after = t.spot.a != 0;
    } else if (t.spot.kind == Kind::InsertColumn) {
        const doc::table::Table* table = s.doc.table(g.story, g.path);
        if (!table) return std::unexpected(no_table());
        // Looks for a row with a cell edge at the border, since a cell spanning several columns
        // may cross it in other rows. A cell that starts there takes the column on its left;
        // failing that, a row's last cell that ends there takes it on its right. The loops test
        // whether `after` has a value, so false ends the search too.
        for (std::size_t r = 0; r < table->rows.size() && !after; ++r) {
            const auto& cells = table->rows[r].cells;
            for (std::size_t c = 0; c < cells.size() && !after; ++c)
                if (cell_cols(*table, r, c).first == t.spot.a) row = r, cell = c, after = false;
            if (!after && !cells.empty()) {
                const auto [first, span] = cell_cols(*table, r, cells.size() - 1);
                if (first + span == t.spot.a) row = r, cell = cells.size() - 1, after = true;
            }
        }
        if (!after) return std::unexpected(CmdError::plain("there's no column border there"));
    } else {
        return std::unexpected(CmdError::plain("there's a selection area there, not an insert button"));
    }
    const doc::table::Table* before = s.doc.table(g.story, g.path);
    if (!before) return std::unexpected(no_table());
    // The sizes are noted before the edit, to tell afterwards whether anything was inserted.
    const std::size_t rows_before = before->rows.size(), columns_before = layout::table::grid_columns(*before);
    // The row and column commands work from the caret, so it is first put in block 0 of the chosen
    // cell.
    doc::Path in_cell = g.path;
    in_cell.ix.insert(in_cell.ix.end(), {static_cast<uint32_t>(row), static_cast<uint32_t>(cell), 0u});
    s.selection = Selection::caret(doc::Pos{g.story, in_cell, 0});
    s.column_block.reset();
    QW_TRY(rows ? table::row(s, *after) : table::col(s, *after));
    // The table is looked up again after the edit, and `before` isn't used from here on. Unchanged
    // sizes mean that nothing was inserted, which is reported as an error.
    const doc::table::Table* grown = s.doc.table(g.story, g.path);
    if (grown && grown->rows.size() == rows_before && layout::table::grid_columns(*grown) == columns_before)
        return std::unexpected(CmdError::plain("the table can't take another row or column"));
    const uint64_t last_row = grown && !grown->rows.empty() ? grown->rows.size() - 1 : 0;
    const std::size_t columns = grown ? layout::table::grid_columns(*grown) : 0;
    // The new row or column has the number of the border itself: a row inserted below row 2, at
    // border 3, is row 3.
    if (rows) return table::select_range(s, g.story, g.path, t.spot.a, t.spot.a, 0, columns ? columns - 1 : 0);
    return table::select_range(s, g.story, g.path, 0, last_row, t.spot.a, t.spot.a);
}

CmdResult move_drag(Session& s, const Json& args) {
    const Point pt = QW_TRY(point(args));
    const float to_x = QW_TRY(p::req_f32(args, "toX"));
    const float to_y = QW_TRY(p::req_f32(args, "toY"));
    const Target t = QW_TRY(target(s, pt));
    if (t.spot.kind != Kind::MoveHandle) return std::unexpected(CmdError::plain("there's no table move handle there"));
    const ResizeTarget& g = t.table;
    // A path of one index is a table directly in the story; tables nested in cells have at least
    // four.
    if (!g.story.is_body() || g.path.size() != 1)
        return std::unexpected(CmdError::plain("only a table in the main text can be moved"));
    auto laid = s.layout();
    const auto [nx, ny] = moved_to(laid->pages, pt.page, g, to_x - pt.x, to_y - pt.y);
    // Returns before the table is opened, so a click on the handle without a real move doesn't
    // turn it into a floating table.
    if (std::fabs(nx - left_of(g)) < kSame && std::fabs(ny - top_of(g)) < kSame) return sel_result(s);
    {
        auto table = s.doc.table_mut(g.story, g.path);
        if (!table) return std::unexpected(CmdError::from(table.error()));
        auto& props = (*table)->props.mut();
        // A table that floats already keeps its anchors and distances; only one that doesn't gets
        // these starting values.
        if (!props.float_) {
            doc::props::TableFloat f;
            f.dist = {9, 0, 9, 0};
            f.hRel = doc::para::Anchor::column;
            f.vRel = doc::para::Anchor::paragraph;
            f.overlap = true;
            props.float_ = f;
        }
        // The alignments are cleared so that the offsets alone set the position.
        props.float_->hAlign.reset();
        props.float_->vAlign.reset();
    }
    QW_TRY(table_resize::touch(s, g.story, g.path));
    // Correct the offsets by where the table actually landed, whatever its anchor.
    laid = s.layout();
    const auto placed = laid ? corner(laid->pages, g.story, g.path) : std::nullopt;
    // Positions count from each page's own corner, so they are compared only when the table still
    // begins on the same page.
    if (placed && std::get<0>(*placed) == pt.page) {
        auto table = s.doc.table_mut(g.story, g.path);
        if (!table) return std::unexpected(CmdError::from(table.error()));
        if (auto& f = (*table)->props.mut().float_) {
            // Adds the distance between the wanted and the actual place: with an offset of 0, a
            // wanted x of 144 and a landing at 72, the offset becomes 72. The second touch makes
            // the layout take it up.
            f->x = std::clamp(finite_or_zero(f->x + nx - std::get<1>(*placed)), -kMaxOffset, kMaxOffset);
            f->y = std::clamp(finite_or_zero(f->y + ny - std::get<2>(*placed)), -kMaxOffset, kMaxOffset);
            QW_TRY(table_resize::touch(s, g.story, g.path));
        }
    }
    return sel_result(s);
}

CmdResult fit_column(Session& s, const Json& args) {
    const Point pt = QW_TRY(point(args));
    const auto laid = s.layout();
    // Asks resize_target directly, because target_at gives no spot for a point that can drag a
    // border.
    auto g = laid && pt.page < laid->pages.size()
                 ? table_resize::resize_target(*laid, s.doc, pt.page, pt.x, pt.y, pt.reach)
                 : std::nullopt;
    if (!g || g->kind != ResizeTarget::Kind::Column)
        return std::unexpected(CmdError::plain("there's no column border there"));
    const doc::table::Table* table = s.doc.table(g->story, g->path);
    if (!table) return std::unexpected(no_table());
    // Border n closes column n - 1, so border 0 has no column to fit.
    if (g->index == 0) return std::unexpected(CmdError::plain("there's no column left of that border"));
    const auto measures = layout::table::measure_table_columns(s.doc, *table);
    const std::size_t column = g->index - 1;
    if (column >= measures.size()) return std::unexpected(CmdError::plain("there's no such column"));
    const auto widths = g->widths();
    const float cur = column < widths.size() ? widths[column] : 0.0f;
    const float room = room_right(laid->pages, pt.page, s.doc, *g);
    // The column may use its present width and the free space to the right of the table.
    const float available = std::max(room - right_of(*g), 0.0f) + cur;
    // Takes the larger measure, limited to the available width but not pushed below the smaller
    // one. With measures 30 and 200, a width of 80 and 40 free, 120 is available and becomes the
    // new width.
    const float wanted = std::min(measures[column].second, std::max(measures[column].first, available));
    // The plan takes the change in width, not the width itself: 120 - 80 = 40 in that case. When
    // it has no grid widths, the document stays untouched.
    const table_resize::Plan plan = g->plan(wanted - cur, 0, table_resize::Share::Alone);
    if (!plan.grid_widths) return sel_result(s);
    auto edit = s.doc.table_mut(g->story, g->path);
    if (!edit) return std::unexpected(CmdError::from(edit.error()));
    table_resize::set_widths(**edit, *plan.grid_widths);
    QW_TRY(table_resize::touch(s, g->story, g->path));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::table_mouse
