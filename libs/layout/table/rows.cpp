// Laid-out table rows onto an item list.
#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/para/types.hpp"
#include "layout/table/table.hpp"
#include "layout/table/table_internal.hpp"

namespace quirewell::layout::table {

namespace {

bool same_rect(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.w - b.w) < 0.01f &&
           std::fabs(a.h - b.h) < 0.01f;
}

}  // namespace

void append_row(std::vector<Placed>& items, const RowLayout& row, float dx, float dy, std::size_t& under) {
    under = std::min(under, items.size());
    // The row's own cells are the Cell items with the shortest table path (longer ones belong
    // to nested tables); a cell's fill has the cell's rectangle.
    std::size_t min_path = std::numeric_limits<std::size_t>::max();
    for (const auto& it : row.items)
        if (const auto* c = it.get<placed::Cell>()) min_path = std::min(min_path, c->table.size());
    std::vector<Rect> cells;
    for (const auto& it : row.items)
        if (const auto* c = it.get<placed::Cell>(); c && c->table.size() == min_path) cells.push_back(c->rect);
    std::vector<Placed> fills;
    for (const auto& src : row.items) {
        Placed it = src;
        it.translate(dx, dy);
        const auto* f = src.get<placed::Fill>();
        if (f && std::any_of(cells.begin(), cells.end(), [&](const Rect& r) { return same_rect(r, f->rect); }))
            fills.push_back(std::move(it));
        else
            items.push_back(std::move(it));
    }
    items.insert(items.begin() + std::ptrdiff_t(under), std::make_move_iterator(fills.begin()),
                 std::make_move_iterator(fills.end()));
    under += fills.size();
}

}  // namespace quirewell::layout::table
