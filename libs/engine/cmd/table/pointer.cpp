/*
 * Measures points and strokes against tables as laid out on a page, reading the layout and the
 * document without changing either. The border searches share one path: a list of candidates is
 * built, first_within takes the earliest one in reach, and keep_nearest goes on from there for
 * something closer. The overloads over grid borders first reduce them to those where a drawn cell
 * begins or ends, and the row search builds its list from row tops and bottoms. Results carry
 * border indices, not places in the candidate list. Cell rectangles and pen strokes are worked out
 * separately, from the cell pieces and cell boxes of the pages.
 */
#include "engine/cmd/table/pointer.hpp"
#include "engine/cmd/table/pen.hpp"
#include "engine/cmd/table/pointer_internal.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "doc/model/document.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd {

namespace {
// The distance of a candidate within reach of `at`; none otherwise (also when `at`, `reach` or
// the position is not a number).
std::optional<float> within(const table_mouse::BorderAt& c, float at, float reach) {
    const float d = std::fabs(at - c.position);
    // Written as a negated >= because a comparison with NaN is false: a NaN on either side is
    // turned away here, while `d > reach` would let it through. A distance equal to the reach
    // counts as within.
    if (!(reach >= d)) return std::nullopt;
    return d;
}
}  // namespace

namespace table_mouse::detail {

// The column borders at which a drawn cell begins or ends, in order, each by its index among all
// the borders.
std::vector<table_mouse::BorderAt> drawn_borders(const std::vector<float>& borders,
                                                 const std::vector<table_resize::DrawnRow>& rows) {
    std::vector<BorderAt> out;
    for (std::size_t j = 0; j < borders.size(); ++j) {
        // A border inside a merged cell in all the drawn rows is skipped, yet the others keep
        // their grid index. With borders 0, 50, 120 and a single row whose one cell runs from
        // border 0 to 2, the result is {0, 0} and {2, 120}.
        const bool drawn = std::any_of(rows.begin(), rows.end(), [&](const table_resize::DrawnRow& r) {
            return std::find(r.borders.begin(), r.borders.end(), j) != r.borders.end();
        });
        if (drawn) out.push_back({j, borders[j]});
    }
    return out;
}

}  // namespace table_mouse::detail

std::optional<table_mouse::BorderNear> table_mouse::first_within(const std::vector<BorderAt>& candidates, float at,
                                                                 float reach) {
    // Order decides here, not distance: for a point at 10 and a reach of 5, candidates at 6 and 9
    // give the one at 6, and keep_nearest then moves on to 9.
    for (const BorderAt& c : candidates)
        if (const auto d = within(c, at, reach)) return BorderNear{c.index, *d};
    return std::nullopt;
}

table_mouse::BorderNear table_mouse::keep_nearest(const std::vector<BorderAt>& candidates, float at, float reach,
                                                  BorderNear best) {
    // Indices may repeat in the list, as for row borders; the search resumes after the first
    // match, so a later candidate with the same index is still measured.
    auto it =
        std::find_if(candidates.begin(), candidates.end(), [&](const BorderAt& c) { return c.index == best.index; });
    for (it = it == candidates.end() ? candidates.begin() : it + 1; it != candidates.end(); ++it)
        if (const auto d = within(*it, at, reach); d && *d < best.distance) best = BorderNear{it->index, *d};
    return best;
}

std::optional<table_mouse::BorderNear> table_mouse::nearest(const std::vector<BorderAt>& candidates, float at,
                                                            float reach) {
    // Whatever stands before the first hit is out of reach, so continuing from that hit cannot
    // miss a nearer border.
    const auto first = first_within(candidates, at, reach);
    if (!first) return std::nullopt;
    return keep_nearest(candidates, at, reach, *first);
}

std::optional<table_mouse::BorderNear> table_mouse::first_within(const std::vector<float>& borders,
                                                                 const std::vector<table_resize::DrawnRow>& rows,
                                                                 float x, float reach) {
    return first_within(detail::drawn_borders(borders, rows), x, reach);
}

table_mouse::BorderNear table_mouse::keep_nearest(const std::vector<float>& borders,
                                                  const std::vector<table_resize::DrawnRow>& rows, float x, float reach,
                                                  BorderNear best) {
    std::vector<BorderAt> after = detail::drawn_borders(borders, rows);
    // The candidates are in ascending index order, so dropping those up to `best` leaves just the
    // ones still to visit. The list overload then finds no match and scans them all. Passing the
    // full list would start over at the first border if `best` were not a drawn one.
    std::erase_if(after, [&](const BorderAt& c) { return c.index <= best.index; });
    return keep_nearest(after, x, reach, best);
}

std::optional<table_mouse::BorderNear> table_mouse::nearest(const std::vector<float>& borders,
                                                            const std::vector<table_resize::DrawnRow>& rows, float x,
                                                            float reach) {
    return nearest(detail::drawn_borders(borders, rows), x, reach);
}

std::optional<uint32_t> table_mouse::nearest_row_border(const std::vector<table_resize::DrawnRow>& rows, float y,
                                                        float reach) {
    std::vector<BorderAt> candidates;
    for (const auto& r : rows) {
        // Neighbouring rows name their common border twice. With row 0 from 0 to 100 and row 1
        // from 100 to 140, a y of 101 finds border 1 through row 0's bottom; row 1's top is
        // equally far and changes nothing.
        candidates.push_back({r.row, r.top});
        candidates.push_back({std::size_t{r.row} + 1, r.bottom});
    }
    const auto best = nearest(candidates, y, reach);
    if (!best) return std::nullopt;
    return static_cast<uint32_t>(best->index);
}

CmdError table_draw::no_border_error() { return CmdError::plain("there's no border between two cells there"); }

namespace {

// Every table cell piece of a list of items, clipped groups included.
template <class F>
void each_cell(const std::vector<layout::Placed>& items, F&& f) {
    for (const layout::Placed& item : items) {
        if (const auto* cell = item.get<layout::placed::Cell>())
            f(*cell);
        else if (const auto* clip = item.get<layout::placed::Clip>())
            each_cell(clip->items, f);
    }
}

}  // namespace

std::vector<table_mouse::PageRect> table_mouse::cell_rects(const layout::DocLayout& laid, const doc::Document& d,
                                                           const CellRange& range) {
    std::vector<PageRect> out;
    const doc::table::Table* table = d.table(range.story, range.table);
    if (!table) return out;
    const auto cells = range.cells(*table);
    const std::set<std::pair<std::size_t, std::size_t>> wanted(cells.begin(), cells.end());
    for (std::size_t i = 0; i < laid.pages.size(); ++i) {
        const layout::Page& page = laid.pages[i];
        // Header, footer and text-box tables too: the body's items alone would paint a cell
        // selection in such a table as nothing at all.
        for (const layout::ItemList* list : {&page.items, &page.header_items, &page.footer_items})
            each_cell(list->get(), [&](const layout::placed::Cell& c) {
                // Row and cell numbers repeat from table to table, so the story and the table path
                // must match as well.
                if (!c.covered && c.story == range.story && c.table == range.table && wanted.count({c.row, c.cell}))
                    out.push_back(PageRect{i, c.rect.x, c.rect.y, c.rect.w, c.rect.h});
            });
    }
    return out;
}

std::optional<table_draw::PenStroke> table_draw::stroke(const std::vector<layout::Page>& pages, std::size_t page,
                                                        float x0, float y0, float x1, float y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    const float dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    const auto boxes = page < pages.size() ? table_resize::cell_boxes(pages[page]) : std::vector<CellBox>{};
    // The stroke's end is not tested: one that starts outside and only ends in a table still draws
    // a new table, unless its middle lies in a cell. A page index past the end has no boxes and
    // counts as outside too.
    const bool in_table = table_at(boxes, x0, y0) || table_at(boxes, (x0 + x1) / 2, (y0 + y1) / 2);
    if (!in_table) {
        if (!(dx >= 12 && dy >= 12)) return std::nullopt;
        Rect r{std::fmin(x0, x1), std::fmin(y0, y1), dx, dy};
        // A stroke across the whole float range has no size: its rectangle is none at all.
        if (!std::isfinite(r.w) || !std::isfinite(r.h)) r = Rect{0, 0, 0, 0};
        return PenStroke{PenStroke::Kind::NewTable, r, 0, 0, 0};
    }
    // The sideways drift may be a fifth of the length, but 12 pt is allowed for short strokes: 20
    // pt for a length of 100, 12 pt for a length of 30. Equal extents count as vertical, so 8 by 8
    // splits columns, while 40 by 40 drifts too far for either split and gives none.
    if (dy >= dx && dy >= 6 && dx <= std::max(0.2f * dy, 12.0f))
        return PenStroke{PenStroke::Kind::SplitColumns, {}, (x0 + x1) / 2, std::min(y0, y1), std::max(y0, y1)};
    if (dx >= 6 && dx > dy && dy <= std::max(0.2f * dx, 12.0f))
        return PenStroke{PenStroke::Kind::SplitRows, {}, (y0 + y1) / 2, std::min(x0, x1), std::max(x0, x1)};
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd
