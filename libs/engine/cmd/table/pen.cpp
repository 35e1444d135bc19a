// The table pen and eraser commands. The pen's stroke is classified as the canvas previews it
// (`stroke`); the edits then work on the laid-out cell boxes of the page and the table's grid.
#include "engine/cmd/table/pen.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/table/pointer.hpp"
#include "engine/cmd/table/pointer_internal.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/records.hpp"
#include "layout/table/table.hpp"

namespace quirewell::engine::cmd::table_draw {
namespace {

using doc::props::VMerge;
using doc::table::Cell;
using doc::table::Row;
using doc::table::Table;

// Turns pen strokes and eraser clicks on a laid-out page into table edits. `draw` has the stroke
// classified, then inserts a new table or splits the crossed cells into columns or rows; `eraser`
// finds the nearest inner border, then merges the two cells beside it or only hides the line. The
// layout's cell boxes say which cells are meant, and the edit itself is made on the document's
// table, so indices are checked again there. Cells are compared across rows by grid column,
// because their index in a row shifts with the spans before them. Splits and erasures end in
// `finish`, which places the caret.
constexpr std::size_t kMaxCols = 63;
// Checked before `split_rows` adds a row; the column limit is likewise checked only when a split
// needs a new grid column.
constexpr std::size_t kMaxRows = 32'767;
// In points: a line this close to a cell's edge doesn't cross the cell, and a new column border
// this close to an existing one is not added beside it.
constexpr float kEdge = 3.0f;

// The grid column where cell `cell` of the row starts (cells past the row's end count nothing).
std::size_t pen_start(const Row& row, std::size_t cell) {
    // With spans 2, 1, 3 the cells start at 0, 2 and 3, and an index past the end gives 6, the
    // row's full width in columns.
    std::size_t g = 0;
    for (std::size_t i = 0; i < cell && i < row.cells.size(); ++i) g += table::clamped_span(row.cells[i]);
    return g;
}

// The cell of the row covering grid column g.
std::optional<std::size_t> covering(const Row& row, std::size_t g) {
    // `start` holds the end of the cell just added, so the first end beyond g marks the covering
    // cell. With spans 2, 1, 3 and g = 2 the ends are 2 and 3, which gives cell 1.
    std::size_t start = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        start += table::clamped_span(row.cells[i]);
        if (start > g) return i;
    }
    // The row is shorter than g, so callers have to expect rows without a cell at a given column.
    return std::nullopt;
}

// The covering cell of g in the row when it starts exactly at g.
std::optional<std::size_t> starting_at(const Row& row, std::size_t g) {
    // Empty as well when g falls inside a wider cell; this is how the merge code tells whether
    // cells of different rows line up.
    const auto k = covering(row, g);
    if (!k || pen_start(row, *k) != g) return std::nullopt;
    return k;
}

// Filled in two steps: `page_of` sets the index and leaves `laid` null, then `load_page` sets the
// layout and checks the index against it. The shared pointer keeps the layout alive while a
// command edits the document.
struct PagePoint {
    std::size_t page = 0;
    std::shared_ptr<const layout::DocLayout> laid;
};

// The "page" argument and the page of the current layout it names.
std::expected<PagePoint, CmdError> page_of(const Json& args) {
    const auto page = p::u64(args, "page");
    if (!page) return std::unexpected(CmdError::bad_params("`page` (number) is required"));
    // The cap keeps a huge number from wrapping round to a small, valid page index where size_t is
    // narrower than 64 bits.
    return PagePoint{static_cast<std::size_t>(std::min<uint64_t>(*page, SIZE_MAX)), nullptr};
}

// Called once the other arguments are read, so a missing coordinate is reported before a layout is
// asked for. No layout at all gives the same error as a page past the end.
std::expected<void, CmdError> load_page(Session& s, PagePoint& pt) {
    pt.laid = s.layout();
    if (!pt.laid || pt.page >= pt.laid->pages.size())
        return std::unexpected(CmdError::bad_params("no page " + std::to_string(pt.page)));
    return {};
}

}  // namespace

// Puts the caret in the given cell after an edit and returns the selection. Both indices are
// clamped to what the table now holds, so row 5 of a three-row table becomes row 2. If the table
// is gone, the selection stays as it was.
CmdResult finish(Session& s, doc::StoryRef story, const doc::Path& path, std::size_t row, std::size_t cell) {
    const Table* t = s.doc.table(story, path);
    if (!t) return sel_result(s);
    const std::size_t r = t->rows.empty() ? 0 : std::min(row, t->rows.size() - 1);
    const std::size_t c =
        r < t->rows.size() && !t->rows[r].cells.empty() ? std::min(cell, t->rows[r].cells.size() - 1) : 0;
    doc::Path at = path;
    // A position inside a table is the table's path followed by row, cell and block, here the
    // cell's first block.
    at.ix.insert(at.ix.end(), {static_cast<uint32_t>(r), static_cast<uint32_t>(c), 0});
    s.selection = Selection::caret(s.doc.clamp(doc::Pos{story, at, 0}));
    QW_TRY(table::touch_cells(s, path));
    return sel_result(s);
}

namespace {

CmdError no_cell() { return CmdError::plain("the line doesn't cross a table cell"); }

// One crossed cell: (row, cell, its box).
struct Crossed {
    // `box` points into the vector given to `crossed`, so that vector has to outlive the result
    // and stay unchanged.
    std::size_t row = 0, cell = 0;
    const CellBox* box = nullptr;
};

// The boxes of the table that pass the test, by (row, cell), each cell once.
template <class Test>
std::vector<Crossed> crossed(const std::vector<CellBox>& boxes, doc::StoryRef story, const doc::Path& table,
                             Test test) {
    std::vector<Crossed> out;
    for (const CellBox& b : boxes)
        if (b.story == story && b.path == table && test(b)) out.push_back({b.row, b.cell, &b});
    // `std::unique` drops only neighbouring duplicates, so the sort has to come first. Being
    // stable, it keeps the earliest box of a cell that has several on the page.
    std::stable_sort(out.begin(), out.end(), [](const Crossed& a, const Crossed& b) {
        return std::pair(a.row, a.cell) < std::pair(b.row, b.cell);
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Crossed& a, const Crossed& b) { return a.row == b.row && a.cell == b.cell; }),
              out.end());
    return out;
}

// The table a line runs in: the one under its midpoint, else the most deeply nested one with a
// box the line crosses.
template <class Test>
std::optional<std::pair<doc::StoryRef, doc::Path>> line_table(const std::vector<CellBox>& boxes, float mx, float my,
                                                              Test test) {
    if (auto t = table_at(boxes, mx, my)) return t;
    const CellBox* best = nullptr;
    // A longer path means deeper nesting; between boxes of equal depth the later one wins.
    for (const CellBox& b : boxes)
        if (test(b) && (!best || b.path.size() >= best->path.size())) best = &b;
    if (!best) return std::nullopt;
    return std::pair(best->story, best->path);
}

// How far a stroke from `lo` to `hi` runs along a box edge from `start` of `length`; an edge that
// is not a number gives way to the stroke's end.
float overlap(float lo, float hi, float start, float length) {
    // A stroke from 100 to 150 along an edge that starts at 120 and is 50 long overlaps it by 150
    // - 120 = 30. The result is negative when the two don't meet. `fmin` and `fmax` return the
    // other operand when one is NaN.
    const float end = start + length;
    return std::fmin(hi, end) - std::fmax(lo, start);
}

// Inserts a one-cell table of the drawn size at the paragraph where the stroke began. The start
// point is turned into a text position, and that position alone decides where in the story the
// table goes.
CmdResult draw_table(Session& s, const Json& args, const layout::DocLayout& laid, std::size_t page, const Rect& rect,
                     float x0, float y0) {
    const doc::StoryRef story = story_param(s, args);
    const auto hit = layout::hit::hit(laid, page, story, x0, y0);
    if (!hit) return fail("there's no text to put a table at there");
    const doc::Pos at = s.doc.clamp(*hit);
    // One table level adds row, cell and block to the path, so four or more entries mean the
    // position is already inside a table.
    if (at.path.size() >= 4) return fail("draw new tables outside a table; inside one, draw a line to split cells");
    const auto* para = s.doc.para(at.story, at.path);
    if (!para) return fail("there's no paragraph there");

    const float usable = table::section_text_width(s);
    // The table is at least 18 pt wide and never wider than the section's text, however far the
    // stroke ran.
    const float width = std::clamp(rect.w, 18.0f, usable);
    Table t(1, 1, width);
    t.props.mut().width = width;
    const float body_x = page < laid.pages.size() ? laid.pages[page].body.x : 0.0f;
    // The indent keeps the table where it was drawn, but not so far right that it leaves the text
    // width: with 450 usable, a width of 300 and a start 200 into the body, it is min(200, 150) =
    // 150. Offsets of 1 pt or less count as flush left.
    if (const float d = rect.x - body_x; d > 1) t.props.mut().indent = std::min(d, std::max(usable - width, 0.0f));
    // The drawn height is a minimum, so the row can still grow with its contents.
    t.rows[0].props.mut().heightRule = doc::props::HeightRule::atLeast;
    t.rows[0].props.mut().height = std::clamp(rect.h, 4.0f, 1584.0f);

    doc::Path where = at.path;
    // Inside text the paragraph is split and the table goes in at the second half's path, between
    // the halves. At offset 0 or in an empty paragraph no split is needed, which avoids leaving an
    // extra empty paragraph.
    if (!para->text.empty() && at.off != 0) {
        auto second = s.doc.split_paragraph(at);
        if (!second) return std::unexpected(CmdError::from(second.error()));
        where = second->path;
    }
    if (auto put = s.doc.insert_block(at.story, where, doc::Block(std::move(t))); !put)
        return std::unexpected(CmdError::from(put.error()));
    doc::Path caret = where;
    caret.ix.insert(caret.ix.end(), {0, 0, 0});
    s.selection = Selection::caret(doc::Pos{at.story, caret, 0});
    return sel_result(s);
}

// Splits the cells that a vertical line at `x` crosses. The line is converted to a position in the
// table's grid; it then either reuses a grid border already there, changing only spans, or cuts
// one grid column in two, which touches every row that reaches that column.
CmdResult split_columns(Session& s, const layout::Page& page, float x, float top, float bottom) {
    const auto boxes = table_resize::cell_boxes(page);
    const auto test = [&](const CellBox& b) {
        // The line has to be more than 3 pt inside both side edges and cover at least half the
        // cell's height, so a cell 40 pt tall needs 20 pt of stroke.
        return b.rect.x + kEdge < x && x < b.rect.x + b.rect.w - kEdge &&
               overlap(top, bottom, b.rect.y, b.rect.h) >= b.rect.h * 0.5f;
    };
    const auto found = line_table(boxes, x, (top + bottom) / 2, test);
    if (!found) return std::unexpected(no_cell());
    const auto& [story, path] = *found;
    const auto cells = crossed(boxes, story, path, test);
    if (cells.empty()) return std::unexpected(no_cell());
    const Table* current = s.doc.table(story, path);
    if (!current) return fail("the table isn't there any more");

    const std::size_t n = current->grid.size();
    // Border offsets from the table's left edge, one more than there are columns: widths 100 and
    // 50 give 0, 100, 150. Negative widths count as zero so that the offsets never go backwards.
    std::vector<float> pos{0};
    for (float w : current->grid) pos.push_back(pos.back() + std::max(w, 0.0f));
    const Crossed& first = cells.front();
    // The first crossed cell's start column and span, which tie its box on the page to a stretch
    // of the grid.
    std::size_t g0 = 0, s0 = 1;
    if (first.row < current->rows.size()) {
        const Row& row = current->rows[first.row];
        g0 = pen_start(row, first.cell);
        if (first.cell < row.cells.size()) s0 = table::clamped_span(row.cells[first.cell]);
    }
    const float left = g0 <= n ? pos[g0] : 0.0f;
    const float right = pos[std::min(g0 + s0, n)];
    // Scales the line's place within the drawn box to the cell's grid stretch, as the two widths
    // may differ. For a cell from 100 to 200 in the grid, drawn at 172 and 100 wide, x = 212 gives
    // 100 + 100 * 40 / 100 = 140. The lower limit of 1 avoids dividing by zero.
    const float m = left + (right - left) * (x - first.box->rect.x) / std::max(first.box->rect.w, 1.0f);
    if (!std::isfinite(m) || m <= 0) return std::unexpected(no_cell());

    std::set<std::pair<std::size_t, std::size_t>> chosen;
    for (const Crossed& c : cells) chosen.insert({c.row, c.cell});
    // A vertical merge has to be split in all of its rows or in none; otherwise its pieces would
    // no longer share a start column and width. A merge over rows 1 to 3 that is crossed only in
    // rows 1 and 2 is refused here, before the table is opened for writing.
    for (const Crossed& c : cells) {
        const auto [r0, r1] = vgroup(current->rows, c.row, c.cell);
        const std::size_t g = c.row < current->rows.size() ? pen_start(current->rows[c.row], c.cell) : 0;
        for (std::size_t i = r0; i <= r1; ++i) {
            const auto k = i < current->rows.size() ? covering(current->rows[i], g) : std::nullopt;
            if (!k || !chosen.count({i, *k}))
                return fail("the line crosses only part of a merged cell; draw it across the whole cell");
        }
    }

    // Only inner borders are tried. One can lie within a crossed cell when that cell spans several
    // columns; the split then needs no new column.
    std::optional<std::size_t> border;
    for (std::size_t i = 1; i < n && !border; ++i)
        if (std::fabs(pos[i] - m) < kEdge) border = i;
    std::size_t col = n == 0 ? 0 : n - 1;
    if (!border) {
        for (std::size_t j = 0; j < n; ++j)
            if (pos[j + 1] > m) {
                col = j;
                break;
            }
        // The limit applies only here because reusing a border leaves the grid's size alone.
        if (n >= kMaxCols) return fail("a table can't have more than 63 columns");
    }

    auto opened = s.doc.table_mut(story, path);
    if (!opened) return std::unexpected(CmdError::from(opened.error()));
    Table& t = **opened;
    // The new right-hand cell is empty but takes over the properties, including the vertical merge
    // state, so splitting a whole merge leaves two merges side by side.
    const auto piece = [](const Cell& like, std::size_t span) {
        Cell c = Cell::empty();
        c.props = like.props;
        c.props.mut().span = static_cast<uint32_t>(span);
        return c;
    };
    if (border) {
        const std::size_t b = *border;
        bool split = false;
        // From the last crossed cell back, so that a new cell does not move the ones still to come.
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
            const auto [r, c] = *it;
            if (r >= t.rows.size() || c >= t.rows[r].cells.size()) continue;
            auto& row_cells = t.rows[r].cells;
            const std::size_t start = pen_start(t.rows[r], c), w = table::clamped_span(row_cells[c]);
            // The border has to lie strictly inside the cell; a cell that merely begins or ends
            // there has nothing to split.
            if (!(start < b && b < start + w)) continue;
            // The two spans add up to the old one: a cell starting at 1 with span 3, split at
            // border 2, becomes spans 1 and 2.
            row_cells[c].props.mut().span = static_cast<uint32_t>(b - start);
            row_cells.insert(row_cells.begin() + static_cast<std::ptrdiff_t>(c) + 1,
                             piece(row_cells[c], start + w - b));
            split = true;
        }
        if (!split) return fail("there's already a border there");
    } else {
        const float l = pos[col];
        const float r = col + 1 < pos.size() ? pos[col + 1] : l;
        // Both halves must be at least 3 pt wide. An empty grid also stops here, since `l` and `r`
        // are then equal.
        if (m - l < kEdge || r - m < kEdge) return fail("there's already a border there");
        // The column is shared out without changing the table's width: 150 cut at 40 becomes 40
        // and 110.
        if (col < t.grid.size()) t.grid[col] = m - l;
        t.grid.insert(t.grid.begin() + static_cast<std::ptrdiff_t>(std::min(col + 1, t.grid.size())), r - m);
        for (std::size_t ri = 0; ri < t.rows.size(); ++ri) {
            auto& row = t.rows[ri];
            // `col` is the column's number before the insertion, which is still right because this
            // row's spans have not been changed yet.
            const auto k = covering(row, col);
            if (!k) continue;
            Cell& cell = row.cells[*k];
            const std::size_t start = pen_start(row, *k), w = table::clamped_span(cell);
            if (chosen.count({ri, *k})) {
                // A cell starting at 1 with span 3, cut in column 2, gets 2 + 1 - 1 = 2 columns on
                // the left and 3 + 1 - 2 = 2 on the right, four in all, as the grid gained one.
                cell.props.mut().span = static_cast<uint32_t>(col + 1 - start);
                row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(*k) + 1, piece(cell, w + start - col));
            } else {
                // A row whose cell wasn't crossed widens that cell by the extra column, so the row
                // still fills the grid and looks the same.
                cell.props.mut().span = static_cast<uint32_t>(w + 1);
            }
        }
    }
    // Runs once the spans and the grid agree again.
    table_resize::sync_cell_widths(t);
    return finish(s, story, path, first.row, first.cell + 1);
}

// Splits one row along a horizontal line at `y` by adding a row below it. Crossed cells become
// separate upper and lower cells, while the others are merged vertically over both rows so that
// they still look whole.
CmdResult split_rows(Session& s, const layout::Page& page, float y, float left, float right) {
    const auto boxes = table_resize::cell_boxes(page);
    const auto test = [&](const CellBox& b) {
        return b.rect.y + kEdge < y && y < b.rect.y + b.rect.h - kEdge &&
               overlap(left, right, b.rect.x, b.rect.w) >= b.rect.w * 0.5f;
    };
    const auto found = line_table(boxes, (left + right) / 2, y, test);
    if (!found) return std::unexpected(no_cell());
    const auto& [story, path] = *found;
    const auto cells = crossed(boxes, story, path, test);
    if (cells.empty()) return std::unexpected(no_cell());
    const std::size_t r = cells.front().row;
    for (const Crossed& c : cells)
        if (c.row != r) return fail("draw the line within one row");
    // Taken from all of the row's boxes on the page, not just the crossed ones, since the two new
    // heights divide the whole row.
    float top = INFINITY, bottom = -INFINITY;
    for (const CellBox& b : boxes)
        if (b.story == story && b.path == path && b.row == r) {
            top = std::min(top, b.rect.y);
            bottom = std::max(bottom, b.rect.y + b.rect.h);
        }
    const Table* current = s.doc.table(story, path);
    if (!current) return fail("the table isn't there any more");
    if (current->rows.size() >= kMaxRows) return fail("the table has too many rows");
    // The row's largest value of this margin entry, used below only when the row height is exact.
    float margin = 0;
    if (r < current->rows.size()) {
        layout::LayoutCache cache;
        const layout::Ctx lctx(s.doc, cache, {});
        for (std::size_t k = 0; k < current->rows[r].cells.size(); ++k)
            margin = std::max(margin, layout::table::cell_margins(lctx, *current, r, k)[2]);
        // Merged cells that the line doesn't cross are fine, as their merge is simply carried on
        // through the new row.
        for (const Crossed& c : cells)
            if (c.cell < current->rows[r].cells.size() && current->rows[r].cells[c.cell].props->vmerge != VMerge::none)
                return fail("splitting a vertically merged cell across rows isn't supported; erase its merge first");
    }

    auto opened = s.doc.table_mut(story, path);
    if (!opened) return std::unexpected(CmdError::from(opened.error()));
    Table& t = **opened;
    if (r >= t.rows.size()) return fail("the row isn't there any more");
    Row lower;
    lower.props = t.rows[r].props;
    // Without usable box extents both rows keep the old row's height setting, copied just above.
    if (top < bottom && std::isfinite(top) && std::isfinite(bottom)) {
        // An exact height stays exact and any other rule becomes a minimum. For a row from 100 to
        // 160 cut at 120 the heights are 20 and 40; with an exact height and a margin of 5 they
        // are 15 and 35.
        const bool exact = t.rows[r].props->heightRule == doc::props::HeightRule::exact;
        const auto rule = exact ? doc::props::HeightRule::exact : doc::props::HeightRule::atLeast;
        const float allowance = exact ? margin : 0.0f;
        t.rows[r].props.mut().heightRule = lower.props.mut().heightRule = rule;
        t.rows[r].props.mut().height = std::clamp(y - top - allowance, 1.0f, 1584.0f);
        lower.props.mut().height = std::clamp(bottom - y - allowance, 1.0f, 1584.0f);
    }
    std::set<std::size_t> split;
    for (const Crossed& c : cells) split.insert(c.cell);
    // Each cell gets a lower part with the same span, so both rows have the same cell indices and
    // fill the same columns.
    for (std::size_t k = 0; k < t.rows[r].cells.size(); ++k) {
        Cell& upper = t.rows[r].cells[k];
        Cell part = Cell::empty();
        part.props = upper.props;
        if (split.count(k)) {
            part.props.mut().vmerge = VMerge::none;
        } else {
            // Continuing the merge also keeps a longer one unbroken: rows further down that
            // continued it now follow the new row. The upper cell starts a merge only if it had
            // none, so an existing start or continuation stays as it is.
            part.props.mut().vmerge = VMerge::continue_;
            if (upper.props->vmerge == VMerge::none) upper.props.mut().vmerge = VMerge::restart;
        }
        lower.cells.push_back(std::move(part));
    }
    // Done after the loop, because inserting a row can move the rows that `upper` refers into.
    t.rows.insert(t.rows.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(lower));
    return finish(s, story, path, r + 1, cells.front().cell);
}

// Sets one side of the cell's own border set to an explicit none.
void side_none(Cell& cell, std::optional<doc::props::Border> doc::props::Borders::*side) {
    // The member pointer picks the side. A cell without a border set of its own gets one first,
    // and the set's other sides are left alone.
    cell.props.mut().borders.get_or_insert().*side =
        doc::props::Border{.style = doc::props::BorderStyle::none, .width = 0, .color = std::nullopt, .space = 0};
}

}  // namespace

// The table of the most deeply nested box that holds the point, edges included. On an edge shared
// by boxes of equal depth the later box wins, and a coordinate that is NaN matches no box.
std::optional<std::pair<doc::StoryRef, doc::Path>> table_at(const std::vector<CellBox>& boxes, float x, float y) {
    const CellBox* chosen = nullptr;
    for (const CellBox& b : boxes) {
        if (!(b.rect.x <= x && x <= b.rect.x + b.rect.w && b.rect.y <= y && y <= b.rect.y + b.rect.h)) continue;
        if (!chosen || b.path.size() >= chosen->path.size()) chosen = &b;
    }
    if (!chosen) return std::nullopt;
    return std::pair(chosen->story, chosen->path);
}

// The first and last row, both inclusive, of the vertical merge that the cell belongs to. An
// unmerged or missing cell gives its own row twice. Rows are matched by the grid column where the
// cell starts, not by cell index.
std::pair<std::size_t, std::size_t> vgroup(const std::vector<Row>& rows, std::size_t row, std::size_t cell) {
    if (row >= rows.size()) return {row, row};
    const std::size_t g = pen_start(rows[row], cell);
    const auto k = starting_at(rows[row], g);
    if (!k || rows[row].cells[*k].props->vmerge == VMerge::none) return {row, row};
    const auto continues = [&](std::size_t i) {
        const auto c = starting_at(rows[i], g);
        return c && rows[i].cells[*c].props->vmerge == VMerge::continue_;
    };
    // Goes up as long as the row itself continues a merge, so it stops on the row that starts it.
    // With a start in row 1 and continuations in rows 2 and 3, row 2 gives {1, 3}.
    std::size_t first = row;
    while (first > 0 && continues(first)) --first;
    std::size_t last = row;
    while (last + 1 < rows.size() && continues(last + 1)) ++last;
    return {first, last};
}

// The grid area a cell takes up, merge included: rows are inclusive, while `end_col` is one past
// the last column. A cell starting at column 2 with span 2 gives columns 2 to 4; a missing cell
// counts as one column wide.
CellExtent logical(const std::vector<Row>& rows, std::size_t row, std::size_t cell) {
    CellExtent e;
    std::tie(e.first_row, e.last_row) = vgroup(rows, row, cell);
    e.first_col = row < rows.size() ? pen_start(rows[row], cell) : 0;
    const bool exists = row < rows.size() && cell < rows[row].cells.size();
    e.end_col = e.first_col + (exists ? table::clamped_span(rows[row].cells[cell]) : 1);
    return e;
}

// The rows in which a and its right-hand neighbour b can be merged, or nothing when the merge
// wouldn't leave a clean rectangle. The order matters: a has to end exactly where b starts.
std::optional<std::pair<std::size_t, std::size_t>> aligned_rows(const std::vector<Row>& rows, const CellExtent& a,
                                                                const CellExtent& b) {
    if (a.first_row != b.first_row || a.last_row != b.last_row || a.end_col != b.first_col) return std::nullopt;
    for (std::size_t i = a.first_row; i <= a.last_row; ++i) {
        if (i >= rows.size() || rows[i].cells.empty()) return std::nullopt;
        const auto k = starting_at(rows[i], a.first_col);
        if (!k || *k + 1 >= rows[i].cells.size()) return std::nullopt;
        const Cell& left = rows[i].cells[*k];
        const Cell& right = rows[i].cells[*k + 1];
        // Every row has to repeat the same two widths and have equal merge states on both sides,
        // so that the joined cells still form one consistent vertical merge.
        if (table::clamped_span(left) != a.end_col - a.first_col ||
            table::clamped_span(right) != b.end_col - b.first_col || left.props->vmerge != right.props->vmerge)
            return std::nullopt;
    }
    return std::pair(a.first_row, a.last_row);
}

// Hides a stretch of border without merging, by clearing the facing sides of the cells on both
// sides of it. For a vertical edge `at` is a grid border and `from` to `to` are rows, inclusive;
// for a horizontal one `at` is the row below the edge and the columns stop before `to`.
void hide_edge(std::vector<Row>& rows, bool vertical, std::size_t at, std::size_t from, std::size_t to) {
    using B = doc::props::Borders;
    if (vertical) {
        for (std::size_t i = from; i < rows.size() && i <= to; ++i) {
            Row& row = rows[i];
            if (at == 0) {
                if (!row.cells.empty()) side_none(row.cells.front(), &B::left);
                continue;
            }
            // The left neighbour counts only if it ends exactly at the border; a cell that spans
            // across it has no edge there.
            if (const auto k = covering(row, at - 1);
                k && pen_start(row, *k) + table::clamped_span(row.cells[*k]) == at)
                side_none(row.cells[*k], &B::right);
            if (const auto k = starting_at(row, at)) side_none(row.cells[*k], &B::left);
        }
        return;
    }
    for (std::size_t c = from; c < std::min<std::size_t>(to, kMaxCols); ++c) {
        // Inside a vertical merge there is no line to hide, so columns where the lower cell
        // continues one are skipped.
        if (at < rows.size())
            if (const auto k = covering(rows[at], c); k && rows[at].cells[*k].props->vmerge == VMerge::continue_)
                continue;
        // Either side may be missing: at row 0 only the tops below are set, and past the last row
        // only the bottoms above.
        if (at >= 1 && at - 1 < rows.size())
            if (const auto k = covering(rows[at - 1], c)) side_none(rows[at - 1].cells[*k], &B::bottom);
        if (at < rows.size())
            if (const auto k = covering(rows[at], c)) side_none(rows[at].cells[*k], &B::top);
    }
}

// Finds the inner border nearest to the point, with the cells on both sides and the stretch they
// share. A border needs a neighbouring box across it, so the table's outer edges are never
// returned.
std::optional<EraseTarget> erase_target(const std::vector<layout::Page>& pages, std::size_t page, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y) || page >= pages.size()) return std::nullopt;
    const auto boxes = table_resize::cell_boxes(pages[page]);
    // The best border so far: a nearer one (by more than 0.01 pt) replaces it, and so does one as
    // near within 0.01 pt in a more deeply nested table.
    std::optional<EraseTarget> best;
    float best_distance = 0;
    const auto consider = [&](EraseTarget t, float distance) {
        // Written as a negation so that a NaN distance is rejected too.
        if (!(distance <= kEraserReach)) return;
        // With the best at 2.0 pt, a border at 1.5 replaces it, while one at 1.995 does so only
        // from a deeper table.
        if (!best || distance < best_distance - 0.01f ||
            (distance <= best_distance + 0.01f && t.table.size() > best->table.size())) {
            best = std::move(t);
            best_distance = distance;
        }
    };
    const auto same_table = [](const CellBox& a, const CellBox& b) { return a.story == b.story && a.path == b.path; };
    for (const CellBox& q : boxes) {
        const float right = q.rect.x + q.rect.w;
        if (std::fabs(x - right) <= kEraserReach && q.rect.y <= y && y <= q.rect.y + q.rect.h) {
            // The right-hand neighbour is the next cell of the same row whose box begins within
            // 1.5 pt of this edge. The stretch returned is the height common to both boxes.
            const auto r = std::find_if(boxes.begin(), boxes.end(), [&](const CellBox& b) {
                return same_table(b, q) && b.row == q.row && b.cell == q.cell + 1 &&
                       std::fabs(b.rect.x - right) <= 1.5f;
            });
            if (r != boxes.end())
                consider(EraseTarget{q.path,
                                     q.story,
                                     right,
                                     std::max(q.rect.y, r->rect.y),
                                     right,
                                     std::min(q.rect.y + q.rect.h, r->rect.y + r->rect.h),
                                     {q.row, q.cell},
                                     {r->row, r->cell},
                                     true},
                         std::fabs(x - right));
        }
        const float below = q.rect.y + q.rect.h;
        if (std::fabs(y - below) <= kEraserReach && q.rect.x <= x && x <= q.rect.x + q.rect.w) {
            // The cell below is found by the point's x rather than by its index, since rows may
            // divide their columns differently.
            const auto r = std::find_if(boxes.begin(), boxes.end(), [&](const CellBox& b) {
                return same_table(b, q) && b.row == q.row + 1 && std::fabs(b.rect.y - below) <= 1.5f && b.rect.x <= x &&
                       x <= b.rect.x + b.rect.w;
            });
            if (r != boxes.end())
                consider(EraseTarget{q.path,
                                     q.story,
                                     std::max(q.rect.x, r->rect.x),
                                     below,
                                     std::min(q.rect.x + q.rect.w, r->rect.x + r->rect.w),
                                     below,
                                     {q.row, q.cell},
                                     {r->row, r->cell},
                                     false},
                         std::fabs(y - below));
        }
    }
    return best;
}

// Handler for a pen stroke from (x0, y0) to (x1, y1). All arguments are read before the layout is
// fetched, and the plan from `stroke` decides which edit runs.
CmdResult draw(Session& s, const Json& args) {
    PagePoint pt = QW_TRY(page_of(args));
    const float x0 = QW_TRY(p::req_f32(args, "x0"));
    const float y0 = QW_TRY(p::req_f32(args, "y0"));
    const float x1 = QW_TRY(p::req_f32(args, "x1"));
    const float y1 = QW_TRY(p::req_f32(args, "y1"));
    QW_TRY(load_page(s, pt));
    const auto laid = pt.laid;
    const auto plan = stroke(laid->pages, pt.page, x0, y0, x1, y1);
    if (!plan)
        return fail(
            "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line "
            "across table cells");
    switch (plan->kind) {
    case PenStroke::Kind::NewTable:
        return draw_table(s, args, *laid, pt.page, plan->table, x0, y0);
    case PenStroke::Kind::SplitColumns:
        return split_columns(s, laid->pages[pt.page], plan->at, plan->from, plan->to);
    case PenStroke::Kind::SplitRows:
        return split_rows(s, laid->pages[pt.page], plan->at, plan->from, plan->to);
    }
    return fail("there's nothing to draw there");
}

// Handler for an eraser click. A side border between cells that line up merges them, and so does a
// border between an upper and a lower cell of the same column and span; in other cases the line is
// only hidden.
CmdResult eraser(Session& s, const Json& args) {
    PagePoint pt = QW_TRY(page_of(args));
    const float x = QW_TRY(p::req_f32(args, "x"));
    const float y = QW_TRY(p::req_f32(args, "y"));
    QW_TRY(load_page(s, pt));
    const auto target = erase_target(pt.laid->pages, pt.page, x, y);
    if (!target) return std::unexpected(no_border_error());
    auto opened = s.doc.table_mut(target->story, target->table);
    if (!opened) return std::unexpected(CmdError::from(opened.error()));
    Table& t = **opened;
    // The indices come from the layout, so they are checked against the document's table before
    // use.
    const auto exists = [&](std::pair<std::size_t, std::size_t> rc) {
        return rc.first < t.rows.size() && rc.second < t.rows[rc.first].cells.size();
    };
    const auto [a, b] = std::pair(target->first, target->second);
    if (!exists(a) || !exists(b)) return fail("the cells aren't there any more");
    const CellExtent ea = logical(t.rows, a.first, a.second), eb = logical(t.rows, b.first, b.second);
    const std::size_t ga = t.grid_col(a.first, a.second), gb = t.grid_col(b.first, b.second);
    const std::size_t wa = table::clamped_span(t.rows[a.first].cells[a.second]),
                      wb = table::clamped_span(t.rows[b.first].cells[b.second]);
    const auto first_cell_of = [&](const CellExtent& e) {
        return e.first_row < t.rows.size() ? covering(t.rows[e.first_row], e.first_col).value_or(0) : 0;
    };

    if (target->vertical) {
        if (const auto rows = aligned_rows(t.rows, ea, eb)) {
            const std::size_t c0 = first_cell_of(ea);
            // The cell's index can differ from row to row, so it is looked up again by grid column
            // in each row of the merge.
            for (std::size_t i = rows->first; i <= rows->second; ++i)
                if (const auto k = covering(t.rows[i], ea.first_col)) t.merge_right(i, *k, *k + 1);
            table_resize::sync_cell_widths(t);
            return finish(s, target->story, target->table, rows->first, c0);
        }
        // The cells don't line up, so the line is hidden over the rows of both: a cell in row 1
        // beside one merged over rows 0 to 2 gives rows 0 to 2.
        hide_edge(t.rows, true, ea.end_col, std::min(ea.first_row, eb.first_row), std::max(ea.last_row, eb.last_row));
        return finish(s, target->story, target->table, ea.first_row, first_cell_of(ea));
    }
    // Cells with different columns can't form one vertical merge, so the line under the upper
    // cell's whole merge is hidden across the columns of both.
    if (wa != wb || ga != gb) {
        hide_edge(t.rows, false, ea.last_row + 1, std::min(ea.first_col, eb.first_col),
                  std::max(ea.end_col, eb.end_col));
        return finish(s, target->story, target->table, ea.first_row, first_cell_of(ea));
    }
    Cell& lower = t.rows[b.first].cells[b.second];
    if (lower.props->vmerge == VMerge::continue_) return fail("those cells are already merged");
    // The upper cell may itself continue a merge, so the text has to go to the cell in that
    // merge's first row.
    const std::size_t top = vgroup(t.rows, a.first, a.second).first;
    const auto holder = covering(t.rows[top], ga);
    const std::size_t into = holder.value_or(0);
    Cell& upper = t.rows[a.first].cells[a.second];
    if (upper.props->vmerge == VMerge::none) upper.props.mut().vmerge = VMerge::restart;
    // If the lower cell started a merge of its own, its continuations further down now belong to
    // the upper cell's merge.
    lower.props.mut().vmerge = VMerge::continue_;
    // The lower cell's content moves up, but only to a cell that is there to hold it.
    if (into < t.rows[top].cells.size()) {
        doc::Blocks moved;
        for (const auto& block : lower.blocks) {
            const auto* p = block->para();
            // Empty paragraphs are dropped so that the merge adds no blank lines; blocks that
            // aren't paragraphs are always kept.
            if (!p || !p->text.empty()) moved.push_back(block);
        }
        lower.blocks.clear();
        // The continuing cell keeps one empty paragraph instead of being left without a block.
        lower.blocks.push_back(doc::para_block(doc::para::Paragraph()));
        auto& blocks = t.rows[top].cells[into].blocks;
        if (!moved.empty()) {
            // A lone empty paragraph in the receiving cell is replaced, so the moved content
            // starts on its first line; anything else stays, and the moved blocks follow it.
            if (blocks.size() == 1 && blocks[0]->para() && blocks[0]->para()->text.empty()) blocks.clear();
            for (const auto& block : moved) blocks.push_back(block);
        }
    }
    return finish(s, target->story, target->table, top, into);
}

}  // namespace quirewell::engine::cmd::table_draw
