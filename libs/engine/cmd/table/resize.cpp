/*
 * Turns a mouse drag on a drawn table border or corner handle into new column widths, row heights
 * or a new left edge. Cell boxes of a laid-out page are grouped by table and condensed into a
 * ResizeTarget, which holds border positions and drawn rows in page coordinates. Hit testing picks
 * one target, limit_to_selection may narrow it to selected rows, and plan computes the sizes
 * without touching the document. resize_drag runs these steps in that order, applies the plan, and
 * calls touch before it asks for a new layout. It then compares that layout with the plan and
 * corrects the left edge and row heights where the drawing differs.
 */
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/resize_internal.hpp"
#include "engine/cmd/table/shared_internal.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/table/sort_keys.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"
#include "layout/table/table.hpp"

namespace quirewell::engine::cmd::table_resize {
namespace {

// Distances closer together than this count as equal in the hit test, so that a nested table can
// win over the one around it.
constexpr float kSame = 0.01f;
// Limits both the span read from a single cell and the number of grid columns that regrid may
// create.
constexpr uint32_t kMaxSpan = 63;

uint32_t span_of(const doc::table::Cell& c) { return std::min<uint32_t>(c.props->columns(), kMaxSpan); }

// The first grid border of a cell: the spans of the cells before it in its row.
std::size_t first_border(const doc::table::Table& t, std::size_t row, std::size_t cell) {
    // A row index past the end gives border 0, and a cell index past the end gives the row's full
    // span. With spans 2, 1 and 3, cell 2 starts at border 2 + 1 = 3.
    if (row >= t.rows.size()) return 0;
    std::size_t sum = 0;
    const auto& cells = t.rows[row].cells;
    for (std::size_t i = 0; i < cell && i < cells.size(); ++i) sum += span_of(cells[i]);
    return sum;
}

// A cell that the document does not have counts as one column wide, so a box from the layout with
// no matching cell still gives a border pair.
uint32_t cell_span(const doc::table::Table& t, std::size_t row, std::size_t cell) {
    if (row >= t.rows.size() || cell >= t.rows[row].cells.size()) return 1;
    return span_of(t.rows[row].cells[cell]);
}

// NaN is tested first because std::clamp would pass it through. NaN gives 3, 0.1 gives 0.5, and
// 100 or infinity gives 24.
float clamp_reach(float reach) { return std::isnan(reach) ? 3.0f : std::clamp(reach, 0.5f, 24.0f); }

// A drag distance that is not finite counts as no movement, which keeps NaN and infinity out of
// the planned sizes.
float clamp_offset(float d) { return std::isfinite(d) ? std::clamp(d, -kMaxSize, kMaxSize) : 0.0f; }

// The geometry of one table from its pieces on the page; none without a left or right edge.
std::optional<ResizeTarget> geometry_of(const doc::table::Table& t, const std::vector<const CellBox*>& pieces) {
    if (pieces.empty()) return std::nullopt;
    ResizeTarget g;
    g.path = pieces.front()->path;
    g.story = pieces.front()->story;
    // A table of n grid columns has n + 1 borders, numbered 0 to n. A slot stays empty until a
    // piece shows that border.
    const std::size_t n = layout::table::grid_columns(t);
    if (n == 0) return std::nullopt;
    std::vector<std::optional<float>> slots(n + 1);
    for (const CellBox* c : pieces) {
        const std::size_t start = first_border(t, c->row, c->cell);
        // The end is capped at n, so a row whose spans add up to more than the grid still indexes
        // inside `slots`. The start is checked separately on the next line.
        const std::size_t end = std::min(start + cell_span(t, c->row, c->cell), n);
        // The first piece that shows a border fixes its position; later pieces with the same
        // border do not move it.
        if (start <= n && !slots[start]) slots[start] = c->rect.x;
        if (!slots[end]) slots[end] = c->rect.x + c->rect.w;
        auto row = std::find_if(g.rows.begin(), g.rows.end(), [&](const DrawnRow& r) { return r.row == c->row; });
        if (row != g.rows.end()) {
            if (!std::isnan(c->rect.y)) row->top = std::min(row->top, c->rect.y);
            // The nearest bottom wins, so a cell that reaches down into later rows does not
            // stretch this one. With cell bottoms at 120 and 180 the row ends at 120, in whichever
            // order the pieces come.
            if (!std::isnan(c->rect.y + c->rect.h)) row->bottom = std::min(row->bottom, c->rect.y + c->rect.h);
            // Neighbouring cells add their common border twice. That does no harm, as this list is
            // just searched for a border number.
            row->borders.push_back(static_cast<uint32_t>(start));
            row->borders.push_back(static_cast<uint32_t>(end));
        } else {
            g.rows.push_back(DrawnRow{
                {static_cast<uint32_t>(start), static_cast<uint32_t>(end)}, c->row, c->rect.y, c->rect.y + c->rect.h});
        }
    }
    // Both outer edges must have been drawn. They bound the interpolation below, and slots[n]
    // being set is what stops its search to the right.
    if (!slots[0] || !slots[n]) return std::nullopt;
    // Borders no piece shows lie between the drawn borders on either side in proportion to the
    // grid, measured from where those were drawn; then no border is left of the one before it.
    const bool grid_weights = t.grid.size() == n;
    // Falls back to equal weights when the stored grid has a different column count, and to 1 for
    // a single width that is zero, negative or not finite, so the sum of weights stays positive.
    auto weight = [&](std::size_t col) {
        if (!grid_weights) return 1.0f;
        const float w = t.grid[col];
        return std::isfinite(w) && w > 0 ? w : 1.0f;
    };
    g.borders.reserve(n + 1);
    std::size_t anchor = 0;
    float anchor_x = *slots[0];
    for (std::size_t i = 0; i <= n; ++i) {
        float v = 0;
        if (slots[i]) {
            v = *slots[i];
        } else {
            std::size_t right = i + 1;
            while (!slots[right]) ++right;
            // Takes the share of the grid width that lies before border i, measured from the last
            // drawn border. With drawn borders 0 at 100 and 3 at 220 and a grid of 30, 60, 30,
            // border 1 lands at 100 + 120 * 30 / 120 = 130 and border 2 at 100 + 120 * 90 / 120 =
            // 190.
            float part = 0, whole = 0;
            for (std::size_t k = anchor; k < right; ++k) {
                whole += weight(k);
                if (k < i) part += weight(k);
            }
            v = whole > 0 ? anchor_x + (*slots[right] - anchor_x) * part / whole : anchor_x;
        }
        // A border that would fall left of its predecessor is moved onto it, so the column between
        // them has width 0 and the list stays in ascending order.
        if (i > 0 && !std::isnan(g.borders.back()) && v < g.borders.back()) v = g.borders.back();
        // The anchor moves on just at drawn borders. Taking an interpolated one as the next start
        // would measure the following weights from the wrong place.
        if (slots[i]) anchor = i, anchor_x = *slots[i];
        g.borders.push_back(v);
    }
    // Pieces arrive in the page's item order. The overlap pass below and the top and bottom edges
    // of the table both need the rows in ascending order.
    std::stable_sort(g.rows.begin(), g.rows.end(), [](const DrawnRow& a, const DrawnRow& b) { return a.row < b.row; });
    // Rows never overlap: a row whose cells all reach into the next row ends where it begins.
    for (std::size_t i = 0; i + 1 < g.rows.size(); ++i)
        if (g.rows[i + 1].row == g.rows[i].row + 1 && g.rows[i + 1].top < g.rows[i].bottom)
            g.rows[i].bottom = std::max(g.rows[i].top, g.rows[i + 1].top);
    // True when the table's last row is among the rows on this page. A table that continues on a
    // later page therefore offers no corner handle here.
    g.ends_here = !g.rows.empty() && g.rows.back().row + 1 == t.rows.size();
    return g;
}

// A width between two borders: never negative, 0 where it is not a number.
float gap(float from, float to) {
    // The comparison is false for NaN, so that case falls to 0 together with a negative
    // difference.
    const float w = to - from;
    return w > 0 ? w : 0.0f;
}

struct Edges {
    float left = 0, right = 0, top = 0, bottom = 0;
};
// The outer box of the part of the table drawn on this page. It relies on ascending borders and
// sorted rows, and a missing list leaves its two sides at 0.
Edges edges(const ResizeTarget& g) {
    Edges e;
    if (!g.borders.empty()) e.left = g.borders.front(), e.right = g.borders.back();
    if (!g.rows.empty()) e.top = g.rows.front().top, e.bottom = g.rows.back().bottom;
    return e;
}

// The handle's square is widened by half the reach on all four sides. With a reach of 3 it
// responds from 1.5 before its left and top sides to 1.5 past its right and bottom ones.
bool in_corner(const ResizeTarget& g, float x, float y, float reach) {
    const auto h = g.handle();
    const float r = reach / 2;
    return h[0] - r <= x && x <= h[0] + kHandleSize + r && h[1] - r <= y && y <= h[1] + kHandleSize + r;
}

}  // namespace

// Keeps the cell items of a page and copies what is needed into plain boxes. Item order is kept,
// and the first box of a table decides the order of the groups in tables_on.
std::vector<CellBox> cell_boxes(const layout::Page& page) {
    std::vector<CellBox> out;
    for (const layout::Placed& item : page.items.get())
        if (const auto* c = item.get<layout::placed::Cell>())
            out.push_back(
                CellBox{c->table, c->story, c->rect, static_cast<uint32_t>(c->row), static_cast<uint32_t>(c->cell)});
    return out;
}

// Gives one width fewer than there are borders, and nothing for an empty or single border. Borders
// 100, 150, 230 give 50 and 80.
std::vector<float> ResizeTarget::widths() const {
    std::vector<float> out;
    for (std::size_t i = 1; i < borders.size(); ++i) out.push_back(gap(borders[i - 1], borders[i]));
    return out;
}

// Places the handle one unit outside the bottom right corner of the drawn part, so it does not
// cover the last cell.
std::array<float, 4> ResizeTarget::handle() const {
    // 1 past a missing edge; a non-finite edge puts the handle at 0.
    auto value = [](std::optional<float> v) {
        if (!v) return 1.0f;
        return std::isfinite(*v + 1) ? *v + 1 : 0.0f;
    };
    const float x = value(borders.empty() ? std::nullopt : std::optional<float>(borders.back()));
    const float y = value(rows.empty() ? std::nullopt : std::optional<float>(rows.back().bottom));
    return {x, y, kHandleSize, kHandleSize};
}

std::vector<ResizeTarget> tables_on(const layout::DocLayout& laid, const doc::Document& d, std::size_t page) {
    std::vector<ResizeTarget> out;
    if (page >= laid.pages.size()) return out;
    const std::vector<CellBox> boxes = cell_boxes(laid.pages[page]);
    // The groups hold pointers into `boxes`, which is const and complete by now, so no
    // reallocation can leave them dangling. Story and path together identify a table, since the
    // same path can occur in two stories.
    std::vector<std::pair<const CellBox*, std::vector<const CellBox*>>> groups;
    for (const CellBox& b : boxes) {
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& e) { return e.first->story == b.story && e.first->path == b.path; });
        if (g == groups.end())
            groups.push_back({&b, {&b}});
        else
            g->second.push_back(&b);
    }
    for (const auto& [first, pieces] : groups)
        if (const doc::table::Table* t = d.table(first->story, first->path))
            if (auto g = geometry_of(*t, pieces)) out.push_back(std::move(*g));
    return out;
}

// Does for one known table what tables_on does for a whole page, from boxes the caller has already
// collected. A path that leads to no table, or one with no box in the list, gives none.
std::optional<ResizeTarget> geometry(const doc::Document& d, doc::StoryRef story, const doc::Path& table,
                                     const std::vector<CellBox>& boxes) {
    const doc::table::Table* t = d.table(story, table);
    if (!t) return std::nullopt;
    std::vector<const CellBox*> pieces;
    for (const CellBox& b : boxes)
        if (b.story == story && b.path == table) pieces.push_back(&b);
    return geometry_of(*t, pieces);
}

// The flag tells a table missing from the page from one drawn at 0. The smallest x of the table's
// boxes counts, which needs no complete border geometry.
std::pair<bool, float> drawn_left(const std::vector<layout::Page>& pages, std::size_t page,
                                  const ResizeTarget& target) {
    std::pair<bool, float> out{false, 0.0f};
    if (page >= pages.size()) return out;
    for (const CellBox& b : cell_boxes(pages[page]))
        if (b.story == target.story && b.path == target.path)
            out = {true, out.first ? std::min(out.second, b.rect.x) : b.rect.x};
    return out;
}

std::optional<ResizeTarget> resize_target(const layout::DocLayout& laid, const doc::Document& d, std::size_t page,
                                          float x, float y, float reach) {
    reach = clamp_reach(reach);
    // A pointer position that is not finite hits nothing. The test comes before the layout is
    // searched.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    std::optional<ResizeTarget> best;
    float best_d = 0;
    auto offer = [&](const ResizeTarget& g, ResizeTarget::Kind kind, uint32_t index, float dist) {
        if (!(dist <= reach)) return;
        // A candidate must be clearly nearer to replace the current one. At equal distance a
        // longer path wins, so where an inner table's border lies on that of the outer cell, the
        // inner table is taken. Otherwise the earlier offer stays.
        if (!best || dist < best_d - kSame ||
            (std::fabs(dist - best_d) <= kSame && g.path.size() > best->path.size())) {
            best = g;
            best->kind = kind;
            best->index = index;
            best_d = dist;
        }
    };
    for (const ResizeTarget& g : tables_on(laid, d, page)) {
        // The corner is offered first and at distance 0. Borders of the same table are then never
        // nearer, so the handle wins where it overlaps their reach.
        if (g.ends_here && in_corner(g, x, y, reach)) offer(g, ResizeTarget::Kind::Corner, 0, 0);
        const Edges e = edges(g);
        // Skips a table whose box, widened by the reach, does not hold the pointer. Written as a
        // negated conjunction, it also skips a table with a NaN edge.
        if (!(e.top - reach <= y && y <= e.bottom + reach && e.left - reach <= x && x <= e.right + reach)) continue;
        const auto row =
            std::find_if(g.rows.begin(), g.rows.end(), [&](const DrawnRow& r) { return r.top <= y && y <= r.bottom; });
        if (row != g.rows.end())
            for (uint32_t i = 0; i < g.borders.size(); ++i) {
                // A border can be grabbed just in rows that draw it. Where a cell spans columns 0
                // and 1, border 1 lies inside that cell and is passed over for that row.
                if (std::find(row->borders.begin(), row->borders.end(), i) == row->borders.end()) continue;
                // The left edge responds from outside and up to 1 inside, so that a wide reach
                // does not catch clicks at the start of the first column.
                if (i == 0 && x > e.left + 1) continue;  // well inside the first column
                offer(g, ResizeTarget::Kind::Column, i, std::fabs(x - g.borders[i]));
            }
        if (e.left <= x && x <= e.right)
            for (const DrawnRow& r : g.rows) offer(g, ResizeTarget::Kind::Row, r.row, std::fabs(y - r.bottom));
    }
    return best;
}

// Finds the table to show a handle for, whereas resize_target finds the part to drag. Being
// anywhere inside the table is enough here, and so is being near its corner.
std::optional<ResizeTarget> table_under(const layout::DocLayout& laid, const doc::Document& d, std::size_t page,
                                        float x, float y, float reach) {
    reach = clamp_reach(reach);
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    std::optional<ResizeTarget> best;
    for (ResizeTarget& g : tables_on(laid, d, page)) {
        if (!g.ends_here) continue;
        const Edges e = edges(g);
        const bool inside = e.left <= x && x <= e.right && e.top <= y && y <= e.bottom;
        if (!inside && !in_corner(g, x, y, reach)) continue;
        // The deepest table wins, and at equal depth the later one. The current group is moved
        // from, which is fine as it is not read again in this loop.
        if (!best || g.path.size() >= best->path.size()) best = std::move(g);
    }
    return best;
}

// Changes column i by d in place and returns whether the column exists along with the change
// really made, which can be smaller than d. With widths 100, 60, 40, i = 0 and d = 20, Neighbour
// gives 120, 40, 40, Proportional gives 120, 48, 32 and Alone gives 120, 60, 40, as long as no
// width reaches its limit.
std::pair<bool, float> share_out(std::vector<float>& widths, std::size_t i, float d, Share share) {
    if (i >= widths.size()) return {false, 0.0f};
    const float w = widths[i];
    float rest = 0, m = std::numeric_limits<float>::infinity();
    for (std::size_t k = i + 1; k < widths.size(); ++k) {
        rest += widths[k];
        m = std::min(m, widths[k]);
    }
    float applied = 0;
    if (share == Share::Neighbour && i + 1 < widths.size()) {
        const float next = widths[i + 1];
        // The lower limit stops column i at kMinWidth, the upper one stops its neighbour there.
        // The upper limit is never below the lower, so when both columns are too narrow, column i
        // still comes up to the minimum.
        const float lo = kMinWidth - w, hi = std::max(next - kMinWidth, lo);
        applied = std::min(hi, std::max(lo, d));
        widths[i] = w + applied;
        widths[i + 1] = next - applied;
    } else if (share == Share::Proportional && rest > 0 && m > 0) {
        const float lo = kMinWidth - w, f = std::min(kMinWidth / m, 1.0f);
        // The factor f is the one that brings the narrowest column on the right to kMinWidth.
        // Taking at most (1 - f) of their total keeps the other columns at or above that width
        // too.
        const float hi = std::max((1 - f) * rest, lo);
        applied = std::min(hi, std::max(lo, d));
        widths[i] = w + applied;
        // The columns on the right shrink by one common factor, so their proportions stay and the
        // right edge of the table does not move. In the example above it is (100 - 20) / 100 =
        // 0.8.
        const float factor = (rest - applied) / rest;
        for (std::size_t k = i + 1; k < widths.size(); ++k) widths[k] *= factor;
    } else {
        // This branch also serves the last column, which has no neighbour to trade with. The
        // table's total width changes by the applied amount.
        widths[i] = std::min(kMaxSize, std::max(kMinWidth, w + d));
        applied = widths[i] - w;
    }
    return {true, applied};
}

namespace detail {
// Translates a grid border into a cell of one row. With row borders 0, 2, 3 and index 2, the cell
// left of the border is cell 0, and the widths are those from border 0 to 2 and from 2 to 3. A row
// that does not have the border, or has it as its left edge, gives none.
std::optional<RowWidths> row_widths(const std::vector<float>& borders, uint32_t index, uint32_t row,
                                    const std::vector<uint32_t>& row_borders) {
    const auto k = std::find(row_borders.begin(), row_borders.end(), index);
    if (k == row_borders.end() || k == row_borders.begin()) return std::nullopt;
    RowWidths out{row, {}, static_cast<std::size_t>(k - row_borders.begin()) - 1};
    for (std::size_t j = 0; j < row_borders.size(); ++j) {
        if (row_borders[j] >= borders.size()) return std::nullopt;
        if (j > 0) out.widths.push_back(gap(borders[row_borders[j - 1]], borders[row_borders[j]]));
    }
    return out;
}
}  // namespace detail

// Computes the outcome of a drag and leaves the target and the document as they are. A plan with
// nothing filled in means no change. Column moves fill grid_widths or row_widths, row moves fill
// heights, and a corner can fill both grid_widths and heights.
Plan ResizeTarget::plan(float dx, float dy, Share share) const {
    dx = clamp_offset(dx);
    dy = clamp_offset(dy);
    Plan out;
    std::vector<float> w = widths();
    switch (kind) {
    case Kind::Column:
        if (index == 0) {
            if (w.empty()) return out;
            // Moving the left edge right makes the first column narrower while its right border
            // stays. A width of 80 and a dx of 15 give a width of 65 and a left_shift of 15. The
            // limits keep the new width between kMinWidth and kMaxSize.
            const float w0 = w[0], lo = w0 - kMaxSize, hi = std::max(w0 - kMinWidth, lo);
            const float s = std::min(hi, std::max(lo, dx));
            w[0] = w0 - s;
            out.grid_widths = std::move(w);
            out.left_shift = s;
        } else if (!limit.empty()) {
            // A move limited to selected rows: the most constrained row decides for all of them.
            std::vector<detail::RowWidths> kept;
            std::optional<float> common;
            for (const auto& [row, row_borders] : limit) {
                std::optional<detail::RowWidths> r = detail::row_widths(borders, index, row, row_borders);
                if (!r) continue;
                // The trial runs on a copy, because share_out edits its input and the second pass
                // must start from the drawn widths.
                std::vector<float> trial = r->widths;
                const auto [done, applied] = share_out(trial, r->cell, dx, share);
                if (!done) continue;
                // The smallest movement is kept so that the border stays aligned across the
                // selected rows. If one row allows 30 and another just 12, both move by 12.
                if (!common || std::fabs(applied) < std::fabs(*common)) common = applied;
                kept.push_back(std::move(*r));
            }
            if (!common) return out;
            for (detail::RowWidths& r : kept) {
                share_out(r.widths, r.cell, *common, share);
                out.row_widths.emplace_back(r.row, std::move(r.widths));
            }
        } else if (share_out(w, index - 1, dx, share).first) {
            out.grid_widths = std::move(w);
        }
        return out;
    case Kind::Row: {
        // `index` is a row number of the document and not a position in `rows`, which may begin
        // with a later row of the table. Hence the search.
        const auto r = std::find_if(rows.begin(), rows.end(), [&](const DrawnRow& d) { return d.row == index; });
        if (r == rows.end()) return out;
        out.heights.emplace_back(index, std::min(kMaxSize, std::max(kMinHeight, dy + r->bottom - r->top)));
        return out;
    }
    case Kind::Corner: {
        const Edges e = edges(*this);
        const float W = e.right - e.left, H = e.bottom - e.top;
        // The scale is the dragged size over the drawn size: a width of 200 moved by 50 gives
        // 1.25, and a column of 80 becomes 100. A table no more than 1 wide or high is not scaled
        // in that direction, which avoids a division by nearly zero.
        const float sx = W > 1 ? std::clamp((dx + W) / W, 0.01f, 100.0f) : 1.0f;
        const float sy = H > 1 ? std::clamp((dy + H) / H, 0.01f, 100.0f) : 1.0f;
        // A nearly unchanged direction is left out of the plan, so a straight vertical drag does
        // not rewrite the column widths.
        if (std::fabs(sx - 1) > 0.001f) {
            for (float& v : w) v = std::clamp(v * sx, kMinWidth, kMaxSize);
            out.grid_widths = std::move(w);
        }
        if (std::fabs(sy - 1) > 0.001f)
            for (const DrawnRow& r : rows)
                out.heights.emplace_back(r.row, std::clamp((r.bottom - r.top) * sy, kMinHeight, kMaxSize));
        return out;
    }
    }
    return out;
}

// Gives the place of a border after the plan by adding up planned widths from the shifted left
// edge. With borders 100, 150, 230 and planned widths 70 and 60, border 1 comes to 170. A row with
// widths of its own is summed by its cells; a border it lacks falls through to the grid.
float ResizeTarget::planned_x(const Plan& plan, std::optional<uint32_t> row, uint32_t border) const {
    const float base = (borders.empty() ? 0.0f : borders.front()) + plan.left_shift.value_or(0.0f);
    auto sum_first = [](const std::vector<float>& ws, std::size_t k) {
        float s = 0;
        for (std::size_t i = 0; i < std::min(k, ws.size()); ++i) s += ws[i];
        return s;
    };
    if (row) {
        const auto widths = std::find_if(plan.row_widths.begin(), plan.row_widths.end(),
                                         [&](const auto& e) { return e.first == *row; });
        const auto limited = std::find_if(limit.begin(), limit.end(), [&](const auto& e) { return e.first == *row; });
        if (widths != plan.row_widths.end() && limited != limit.end()) {
            const auto k = std::find(limited->second.begin(), limited->second.end(), border);
            if (k != limited->second.end())
                return base + sum_first(widths->second, static_cast<std::size_t>(k - limited->second.begin()));
        }
    }
    if (!plan.grid_widths) return border < borders.size() ? borders[border] : base;
    return base + sum_first(*plan.grid_widths, border);
}

// Fills `limit` when a column border is dragged within a selection of several cells. Each early
// return leaves it empty, and plan then moves the border through the whole table. The left edge,
// border 0, is never limited.
void ResizeTarget::limit_to_selection(const Session& s, float y) {
    limit.clear();
    if (kind != Kind::Column || index < 1 || s.selection.is_caret()) return;
    const auto [a, b] = s.selection.ordered();
    const std::size_t depth = path.size();
    // Below the table's path come a row index, a cell index and at least one more step, hence
    // depth + 3. The size is tested before the prefix comparison, which would otherwise read past
    // a shorter path.
    auto cell_of = [&](const doc::Pos& p) -> std::optional<std::pair<uint32_t, uint32_t>> {
        if (p.story != story || p.path.size() < depth + 3 ||
            !std::equal(path.ix.begin(), path.ix.end(), p.path.ix.begin()))
            return std::nullopt;
        return std::pair{p.path.ix[depth], p.path.ix[depth + 1]};
    };
    const auto from = cell_of(a), to = cell_of(b);
    const doc::table::Table* t = s.doc.table(story, path);
    if (!from || !to || *from == *to || !t) return;
    const std::size_t lo =
        std::min(first_border(*t, from->first, from->second), first_border(*t, to->first, to->second));
    const std::size_t hi =
        std::max(first_border(*t, from->first, from->second) + cell_span(*t, from->first, from->second),
                 first_border(*t, to->first, to->second) + cell_span(*t, to->first, to->second));
    const uint32_t first = std::min(from->first, to->first), last = std::max(from->first, to->first);
    const auto at =
        std::find_if(rows.begin(), rows.end(), [&](const DrawnRow& r) { return r.top <= y && y <= r.bottom; });
    // The pointer must be on a selected row, and the border must lie within the selected columns
    // or on their outer edges. With a selection from border 1 to 3, borders 1, 2 and 3 qualify.
    if (at == rows.end() || at->row < first || at->row > last || index < lo || index > hi) return;

    // The cell of a row covering a grid column.
    auto covering = [&](std::size_t row, std::size_t col) -> const doc::table::Cell* {
        if (row >= t->rows.size()) return nullptr;
        std::size_t start = 0;
        for (const doc::table::Cell& c : t->rows[row].cells) {
            if (col < start + span_of(c)) return &c;
            start += span_of(c);
        }
        return nullptr;
    };
    using doc::props::VMerge;
    // The borders are gathered in a local list and stored at the end, so a return halfway through
    // cannot leave a partly filled limit.
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> rows_borders;
    for (uint32_t r = first; r <= last && r < t->rows.size(); ++r) {
        std::vector<uint32_t> row_borders{0};
        for (const doc::table::Cell& c : t->rows[r].cells) {
            const uint32_t start = row_borders.back(), end = start + span_of(c);
            row_borders.push_back(end);
            if (start != index && end != index) continue;
            const VMerge m = c.props->vmerge;
            // A cell beside the border that continues from above the selection would be split by a
            // limited move. The same goes for a merged cell in the last selected row that
            // continues below it.
            if (r == first && m == VMerge::continue_) return;
            if (r == last && m != VMerge::none) {
                const doc::table::Cell* below = covering(r + 1, start);
                if (below && below->props->vmerge == VMerge::continue_) return;
            }
        }
        rows_borders.emplace_back(r, std::move(row_borders));
    }
    limit = std::move(rows_borders);
}

// Rewrites the cells' own widths from the grid columns they span. With a grid of 50, 10, 40 and
// spans 1 and 2, both cells get 50. A cell whose columns add up to nothing keeps the width it had.
void sync_cell_widths(doc::table::Table& table) {
    for (auto& row : table.rows) {
        std::size_t start = 0;
        for (auto& cell : row.cells) {
            const std::size_t span = span_of(cell);
            float sum = 0;
            for (std::size_t g = start; g < start + span && g < table.grid.size(); ++g) sum += table.grid[g];
            if (sum > 0) cell.props.mut().width = sum;
            start += span;
        }
    }
}

// Builds a new grid when rows no longer share their borders, by collecting the borders of all rows
// and giving each cell the span between its own two. Rows 0, 50, 100 and 0, 60, 100 give columns
// of 50, 10 and 40, with spans 1, 2 in the first row and 2, 1 in the second. Both errors are
// returned before the table is changed.
std::expected<void, CmdError> regrid(doc::table::Table& table, const std::vector<float>& grid_lines,
                                     const std::vector<std::pair<uint32_t, std::vector<float>>>& row_widths) {
    constexpr float kMerge = 0.01f;
    std::vector<std::vector<float>> rows = table::row_boundaries(table.rows, grid_lines, std::nullopt);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Planned widths count just when there is one for each cell of the row. Rows without such
        // an entry keep the boundaries computed from the old grid.
        const auto own = std::find_if(row_widths.begin(), row_widths.end(), [&](const auto& e) {
            return e.first == r && e.second.size() == table.rows[r].cells.size();
        });
        if (own == row_widths.end()) continue;
        rows[r].assign(1, 0.0f);
        float sum = 0;
        for (float w : own->second) rows[r].push_back(sum += w);
    }
    std::vector<float> all;
    for (const auto& b : rows) all.insert(all.end(), b.begin(), b.end());
    // std::strong_order gives a total order even with NaN among the values, where a plain < would
    // break what std::sort requires.
    std::sort(all.begin(), all.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
    std::vector<float> lines;
    for (float v : all)
        if (lines.empty() || !(std::fabs(v - lines.back()) < kMerge)) lines.push_back(v);
    if (lines.size() > kMaxSpan + 1)
        return std::unexpected(
            CmdError::plain("a table can't have more than " + std::to_string(kMaxSpan) + " columns"));
    auto nearest = [&](float v) {
        std::size_t best = 0;
        if (lines.size() < 2) return best;
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (std::fabs(v - lines[i]) < std::fabs(v - lines[best])) best = i;
        return best;
    };
    std::vector<std::vector<uint32_t>> spans(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 1; k < rows[r].size(); ++k) {
            // Borders closer than kMerge were joined into one line, so a value may not appear
            // exactly and the nearest line is taken. A cell whose two borders land on the same
            // line would get span 0 and is refused.
            const std::size_t a = nearest(rows[r][k - 1]), b = nearest(rows[r][k]);
            const uint32_t span = b > a ? static_cast<uint32_t>(b - a) : 0;
            if (span == 0)
                return std::unexpected(CmdError::plain("the cells there are too narrow to move that border"));
            spans[r].push_back(span);
        }
    table.grid.clear();
    for (std::size_t i = 1; i < lines.size(); ++i) table.grid.push_back(lines[i] - lines[i - 1]);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].cells.size() && c < spans[r].size(); ++c)
            table.rows[r].cells[c].props.mut().span = spans[r][c];
    // The table's preferred widths are cleared so that they do not compete with the new grid. The
    // cell widths are synchronised last, as they depend on both the new grid and the new spans.
    table.props.mut().width.reset();
    table.props.mut().widthPct.reset();
    sync_cell_widths(table);
    return {};
}

// A list of the wrong length leaves the table untouched. Unlike regrid, this keeps the number of
// columns and the spans, and so suits moves that apply to all rows.
void set_widths(doc::table::Table& table, const std::vector<float>& widths) {
    if (widths.size() != layout::table::grid_columns(table)) return;
    table.grid = widths;
    table.props.mut().width.reset();
    table.props.mut().widthPct.reset();
    sync_cell_widths(table);
}

// Tells whether the edge could be moved. A centred or right-aligned table in the text gets its
// position from the alignment, so it is left alone and the result is false. Other tables in the
// text change their indent, with a missing one counting as 0. A floating table gets a new x and
// loses its horizontal alignment.
bool move_left_edge(doc::table::Table& table, float d) {
    using doc::props::Align;
    if (!table.props->float_) {
        if (table.props->align == Align::center || table.props->align == Align::right) return false;
        table.props.mut().indent = std::clamp(table.props->indent.value_or(0.0f) + d, -kMaxSize, kMaxSize);
        return true;
    }
    auto& f = *table.props.mut().float_;
    f.hAlign.reset();
    f.x = std::clamp(f.x + d, -kMaxSize, kMaxSize);
    return true;
}

std::vector<doc::Path> paragraphs_inside(std::vector<doc::Path> paths, const doc::Path& table) {
    std::erase_if(paths, [&](const doc::Path& path) {
        // Keeps paths that are longer than the table's and begin with it, which includes
        // paragraphs of nested tables. The size test comes first so that the comparison does not
        // read past a short path.
        return path.size() <= table.size() || !std::equal(table.ix.begin(), table.ix.end(), path.ix.begin());
    });
    return paths;
}

// Must follow a change to the table before the next layout is requested, as resize_drag does. It
// marks the paragraphs inside the table, raises the edit generation and sets the session dirty.
std::expected<void, CmdError> touch(Session& s, doc::StoryRef story, const doc::Path& table) {
    for (const doc::Path& path : paragraphs_inside(s.doc.para_paths(story), table)) {
        auto para = s.doc.para_mut(story, path);
        if (!para) return std::unexpected(CmdError::from(para.error()));
        (*para)->touch();
    }
    ++s.edit_generation;
    s.dirty = true;
    return {};
}

// Measures the rows of one table as a page shows them. Rows on other pages are absent, so a caller
// must expect to find no height for some.
std::vector<std::pair<uint32_t, float>> drawn_heights(const layout::DocLayout& laid, const doc::Document& d,
                                                      std::size_t page, const ResizeTarget& target) {
    std::vector<std::pair<uint32_t, float>> out;
    if (page >= laid.pages.size()) return out;
    if (const auto g = geometry(d, target.story, target.path, cell_boxes(laid.pages[page])))
        for (const DrawnRow& r : g->rows) out.emplace_back(r.row, r.bottom - r.top);
    return out;
}

namespace {

// An empty plan: the drag changes nothing.
bool changes_nothing(const Plan& p) {
    return p.heights.empty() && p.row_widths.empty() && !p.grid_widths && !p.left_shift;
}

std::optional<float> height_of(const std::vector<std::pair<uint32_t, float>>& drawn, uint32_t row) {
    for (const auto& [r, h] : drawn)
        if (r == row) return h;
    return std::nullopt;
}

// A row draws a little more than its height (its cells' borders), so a dragged row would end
// below the place it was let go. Each such row's height comes down by the excess; where that does
// not draw the row any shorter (its content needs the room), the asked height stays.
std::expected<void, CmdError> match_drawn_heights(Session& s, std::size_t page, const ResizeTarget& target,
                                                  const std::vector<std::pair<uint32_t, float>>& planned) {
    constexpr float kNear = 0.05f;
    struct Corrected {
        uint32_t row;
        float asked, drawn;
    };
    const auto laid = s.layout();
    if (!laid) return {};
    const auto drawn = drawn_heights(*laid, s.doc, page, target);
    const doc::table::Table* t = s.doc.table(target.story, target.path);
    if (!t) return {};
    std::vector<Corrected> corrected;
    for (const auto& [row, h] : planned) {
        // A row with an automatic height has no set height to correct, and a row missing from the
        // drawing has no measured one. Both are passed over.
        if (row >= t->rows.size() || t->rows[row].props->heightRule == doc::props::HeightRule::auto_) continue;
        const auto dh = height_of(drawn, row);
        if (dh && *dh - h > kNear) corrected.push_back({row, h, *dh});
    }
    if (corrected.empty()) return {};
    // Fetches the table anew on each call, because a layout lies between the two uses. A
    // height_for that returns nothing leaves that row's height as it is.
    auto set_heights = [&](auto height_for) -> std::expected<void, CmdError> {
        auto table = s.doc.table_mut(target.story, target.path);
        if (!table) return std::unexpected(CmdError::from(table.error()));
        for (const Corrected& c : corrected)
            if (auto h = height_for(c)) (*table)->rows[c.row].props.mut().height = *h;
        return touch(s, target.story, target.path);
    };
    // With 40 asked and 42 drawn, the first try sets 40 - 2 = 38. The result is never below 1,
    // even when the excess is larger than the asked height.
    QW_TRY(
        set_heights([](const Corrected& c) { return std::optional(std::max(c.asked - (c.drawn - c.asked), 1.0f)); }));
    const auto again = s.layout();
    // If no new layout is available, the old heights stand in. Each row then looks as if it had
    // not become shorter and gets its asked height back.
    const auto redrawn = again ? drawn_heights(*again, s.doc, page, target) : drawn;
    return set_heights([&](const Corrected& c) {
        const float now = height_of(redrawn, c.row).value_or(c.drawn);
        // Continuing the example, a row now drawn at 40 keeps its 38, while one still drawn at 42
        // returns to 40.
        return now >= c.drawn - kNear ? std::optional(c.asked) : std::nullopt;
    });
}

}  // namespace

// Carries out a whole drag from its start and end points. The target is found at (x, y), and the
// distance to (toX, toY) is what gets planned. Missing arguments, an unknown page and a start
// point with no border nearby are errors; a plan that changes nothing returns the normal result
// without touching the document.
CmdResult resize_drag(Session& s, const Json& args) {
    const auto page_arg = p::u64(args, "page");
    if (!page_arg) return std::unexpected(CmdError::bad_params("`page` (number) is required"));
    const float x = QW_TRY(p::req_f32(args, "x"));
    const float y = QW_TRY(p::req_f32(args, "y"));
    const float to_x = QW_TRY(p::req_f32(args, "toX"));
    const float to_y = QW_TRY(p::req_f32(args, "toY"));
    // ctrl takes precedence when both keys are reported. With neither key the neighbouring column
    // makes up the difference.
    const Share share = p::bool_(args, "ctrl") == true    ? Share::Proportional
                        : p::bool_(args, "shift") == true ? Share::Alone
                                                          : Share::Neighbour;
    const float reach = p::f32(args, "reach").value_or(3.0f);
    const auto laid = s.layout();
    const std::size_t page = static_cast<std::size_t>(std::min<uint64_t>(*page_arg, SIZE_MAX));
    if (!laid || page >= laid->pages.size())
        return std::unexpected(CmdError::bad_params("no page " + std::to_string(*page_arg)));
    auto target = resize_target(*laid, s.doc, page, x, y, reach);
    if (!target) return std::unexpected(CmdError::plain("there's no table border or resize handle there"));
    // This has to come before plan, which reads `limit` to choose between moving the border in the
    // selected rows and moving it in the whole table.
    target->limit_to_selection(s, y);
    const Plan plan = target->plan(to_x - x, to_y - y, share);
    if (changes_nothing(plan)) return sel_result(s);
    auto table = s.doc.table_mut(target->story, target->path);
    if (!table) return std::unexpected(CmdError::from(table.error()));
    doc::table::Table& t = **table;
    if (plan.grid_widths) set_widths(t, *plan.grid_widths);
    for (const auto& [row, h] : plan.heights) {
        if (row >= t.rows.size()) continue;
        auto& props = t.rows[row].props.mut();
        props.height = h;
        // An exact height stays exact. Any other rule becomes "at least", so the row can still
        // grow with its content.
        if (props.heightRule != doc::props::HeightRule::exact) props.heightRule = doc::props::HeightRule::atLeast;
    }
    const bool edge_moved = plan.left_shift && move_left_edge(t, *plan.left_shift);
    // The row widths are laid over the borders as they were drawn before the drag, which are kept
    // in `target`. Rows outside the selection therefore keep their places.
    if (!plan.row_widths.empty()) QW_TRY(regrid(t, target->borders, plan.row_widths));
    QW_TRY(touch(s, target->story, target->path));

    // The drawn left edge may miss the planned one (an indent measured from another edge): once
    // more by the difference.
    if (edge_moved && !target->borders.empty()) {
        const float wanted = target->borders.front() + *plan.left_shift;
        if (const auto again = s.layout()) {
            const auto [found, drawn] = drawn_left(again->pages, page, *target);
            // With a drawn edge at 100 and a shift of 15, 115 is wanted; if the new layout draws
            // it at 112, the edge moves by another 3. This happens once and not in a loop, and
            // differences up to 0.05 are accepted.
            if (found && std::fabs(drawn - wanted) > 0.05f) {
                auto retry = s.doc.table_mut(target->story, target->path);
                if (!retry) return std::unexpected(CmdError::from(retry.error()));
                move_left_edge(**retry, wanted - drawn);
                QW_TRY(touch(s, target->story, target->path));
            }
        }
    }
    // Comes last because it measures a fresh layout, in which the new widths and the left edge
    // must already be in place. Widths can change line breaks and with them the room a row needs.
    if (!plan.heights.empty()) QW_TRY(match_drawn_heights(s, page, *target, plan.heights));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::table_resize
