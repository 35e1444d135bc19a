// Splitting a laid-out table row: what fits stays, the rest moves up into a remainder.
#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/page/records_internal.hpp"
#include "layout/para/types.hpp"
#include "layout/table/table.hpp"

namespace quirewell::layout::table {
namespace {

// Stands for "no cut" in `split_row`: larger than any real y, so the first `std::min` replaces it;
// negated, it starts a running maximum.
constexpr float kNone = std::numeric_limits<float>::max();

bool is_drawing(const Placed& it) {
    return it.get<placed::Image>() || it.get<placed::Shape>() || it.get<placed::Graphic>() || it.get<placed::Clip>() ||
           it.get<placed::Object>();
}

// An item type without a `rect` member gives an empty rectangle rather than an error, so callers
// test the kind of item first.
Rect rect_of(const Placed& it) {
    Rect r;
    it.visit([&](const auto& x) {
        if constexpr (requires { x.rect; }) r = x.rect;
    });
    return r;
}

// The lines of turned text run vertically, so the largest `right` among them is the height the
// piece covers. Lines whose `right` is NaN are skipped, and the index is held below the
// paragraph's line count, so a piece naming too many lines can be asked too. Never negative.
float turned_extent(const placed::Lines& l) {
    float e = 0;
    const auto& lines = l.para->lines;
    for (std::size_t k = l.l0; k < l.l1 && k < lines.size(); ++k)
        if (!std::isnan(lines[k].right)) e = std::max(e, lines[k].right);
    return e;
}

// Text turned up runs from `y` towards smaller y, so its top is `y` less its extent: y = 90 with
// an extent of 60 gives 30. For the other directions `y` is already the top.
float turned_top(const placed::Lines& l) { return l.turn == TextDirection::up ? l.y - turned_extent(l) : l.y; }

bool valid(const placed::Lines& l) { return l.l0 < l.l1 && l.l1 <= l.para->lines.size(); }

// A piece naming lines its paragraph lacks cannot be measured without reading past them: it stays
// whole in the first part.
bool past_lines(const placed::Lines& l) { return l.l0 < l.l1 && l.l1 > l.para->lines.size(); }

}  // namespace

// Works in two passes over `row.items`: the first finds for each part the highest y that has to
// move (`cut`), the second deals the items out to both results. Those items must be unpacked:
// `pack` leaves the list empty, and then there is no cut and no split. Only items inside some
// part's slice reach a result. None is returned when the row fits in `A`, when nothing would stay,
// or when nothing would move.
std::optional<std::pair<RowLayout, RowLayout>> split_row(const RowLayout& row, float A) {
    float h = row.height, b = row.bottom;
    if (!(A > 0) || h <= A) return std::nullopt;
    // Content must end above the row's bottom space, while the row's box may reach `A`: with A =
    // 120 and b = 5, text and drawings have to end by 115. A `b` larger than `A` gives 0, not a
    // negative limit.
    float L = A - std::min(A, std::max(b, 0.0f));
    std::size_t n_items = row.items.size();
    auto slice = [&](const CellPart& p) -> std::pair<std::size_t, std::size_t> {
        if (p.start > p.end || p.end > n_items) return {0, 0};
        return {p.start, p.end};
    };
    std::size_t min_path = std::numeric_limits<std::size_t>::max();
    for (const auto& it : row.items)
        if (const auto* c = it.get<placed::Cell>()) min_path = std::min(min_path, c->table.size());
    // Cells of nested tables have longer table paths. Only those can force a cut below; the row's
    // own cells cross `A` in any split and are simply divided.
    auto own_cell = [&](const Placed& it) {
        const auto* c = it.get<placed::Cell>();
        return c && c->table.size() == min_path;
    };
    std::size_t K = row.parts.size();
    std::vector<float> cut(K, kNone);
    // One entry for each item of the slice, whatever its kind, since the second pass looks it up
    // by `i - s`. For horizontal text it is the first line that moves; for other items it is an
    // unused 0.
    std::vector<std::vector<std::size_t>> stays(K);
    bool stay = false;
    for (std::size_t k = 0; k < K; ++k) {
        auto [s, e] = slice(row.parts[k]);
        float M = -kNone;
        for (std::size_t i = s; i < e; ++i)
            if (const auto* l = row.items[i].get<placed::Lines>();
                l && l->turn == TextDirection::horizontal && valid(*l))
                M = std::max(M, l->y + lines_height(*l->para, l->l0, l->l1));
        for (std::size_t i = s; i < e; ++i) {
            const Placed& it = row.items[i];
            std::size_t f = 0;
            if (const auto* l = it.get<placed::Lines>(); l && l->turn == TextDirection::horizontal) {
                if (!valid(*l)) {
                    // A piece of no lines (l0 at or past l1) keeps f = l1: it goes to neither part.
                    stays[k].push_back(l->l1);
                    continue;
                }
                const auto& lines = l->para->lines;
                std::size_t n = lines.size();
                // Line tops are relative to the paragraph and `y` is the top of line `l0`, hence
                // the subtraction: y = 10, `l0` at top 30 and a line at top 45 of height 15 end at
                // 10 + 45 + 15 - 30 = 40.
                auto bottom = [&](std::size_t q) { return l->y + lines[q].top + lines[q].height - lines[l->l0].top; };
                // When the piece ends its paragraph, has more than one line and reaches lowest in
                // a movable part, its last line stays only if the part's own bottom fits too. With
                // L = 115, a last line ending at 112 in a part ending at 118 moves.
                bool last_rule = l->l1 == n && l->l0 < n - 1 && bottom(n - 1) >= M - 0.01f && row.parts[k].movable;
                f = l->l0;
                while (f < l->l1) {
                    float bt = bottom(f);
                    if (last_rule && f == n - 1) bt = std::max(bt, row.parts[k].bottom);
                    if (bt > L + 0.01f) break;
                    ++f;
                }
                // Neither a paragraph's last line nor its first is left alone. Of three lines with
                // two fitting, f = 2 becomes 1 so that two would move, then 0 because one would
                // stay: the whole paragraph moves. The order of the two tests matters for this.
                if (f < l->l1 && f > l->l0 && l->para->rp->widowControl) {
                    if (f + 1 == n) --f;
                    if (l->l0 == 0 && f == 1) f = 0;
                }
                if (l->l0 < f) stay = true;
                if (f < l->l1) cut[k] = std::min(cut[k], l->y + lines[f].top - lines[l->l0].top);
            } else if (const auto* tl = it.get<placed::Lines>()) {
                float top = turned_top(*tl);
                if (top + std::max(turned_extent(*tl), 0.0f) <= L + 0.01f)
                    stay = true;
                else
                    cut[k] = std::min(cut[k], top);
            } else if (is_drawing(it)) {
                Rect r = rect_of(it);
                if (r.y + r.h <= L + 0.01f)
                    stay = true;
                else
                    cut[k] = std::min(cut[k], r.y);
            } else if (const auto* c = it.get<placed::Cell>(); c && !own_cell(it)) {
                if (c->rect.y < A && c->rect.y + c->rect.h > A + 0.01f) cut[k] = std::min(cut[k], A);
            }
            stays[k].push_back(f);
        }
    }
    float m = kNone;
    for (float c : cut) m = std::min(m, c);
    if (!stay || m == kNone) return std::nullopt;
    std::vector<float> ck(K);
    // A part with no cut of its own shifts by the highest cut of the row, so its fills and rules
    // still move along. Taking off 2 leaves that much space above the moved content: a line cut at
    // 110 shifts by 108 and lands at 2.
    for (std::size_t k = 0; k < K; ++k) ck[k] = std::max((cut[k] != kNone ? cut[k] : m) - 2, 0.0f);
    // The remainder never needs more than what lies below the highest cut. The floor of 4 keeps
    // the upper bound from falling under the lower one, which `std::clamp` requires.
    float U = std::max(h - std::max(m - 2, 0.0f), 4.0f);
    float N = h - A;
    for (std::size_t k = 0; k < K; ++k)
        if (cut[k] != kNone) N = std::max(N, (row.parts[k].movable ? row.parts[k].bottom + b : h) - ck[k]);
    float rem_h = std::clamp(N, 4.0f, U);
    // The shift for whatever touches the row's bottom edge, so that it lands on the remainder's.
    // With h = 200, A = 120, b = 5 and one movable part cut at 110 with its bottom at 190: N =
    // max(80, 195 - 108) = 87, U = 92, so the remainder is 87 high and S = 113.
    float S = std::max(h - rem_h, 0.0f);
    RowLayout first, rest;
    first.height = A;
    first.bottom = b;
    rest.height = rem_h;
    rest.bottom = b;
    for (std::size_t k = 0; k < K; ++k) {
        auto [s, e] = slice(row.parts[k]);
        std::size_t rest_start = rest.items.size();
        float c = ck[k];
        for (std::size_t i = s; i < e; ++i) {
            const Placed& it = row.items[i];
            if (const auto* l = it.get<placed::Lines>(); l && l->turn == TextDirection::horizontal) {
                std::size_t f = stays[k][i - s];
                if (past_lines(*l)) {
                    first.items.push_back(it);
                    continue;
                }
                if (!valid(*l)) continue;
                if (l->l0 < f) {
                    placed::Lines a = *l;
                    a.l1 = f;
                    first.items.push_back(a);
                }
                if (f < l->l1) {
                    placed::Lines r2 = *l;
                    r2.l0 = f;
                    r2.y = l->y + l->para->lines[f].top - l->para->lines[l->l0].top - c;
                    rest.items.push_back(r2);
                }
            } else if (const auto* tl = it.get<placed::Lines>()) {
                // This test and the one for drawings below must match those of the first pass;
                // otherwise an item could move without having counted towards the cut.
                if (turned_top(*tl) + std::max(turned_extent(*tl), 0.0f) <= L + 0.01f) {
                    first.items.push_back(it);
                } else {
                    Placed moved = it;
                    moved.translate(0, -c);
                    rest.items.push_back(std::move(moved));
                }
            } else if (it.get<placed::Fill>() || it.get<placed::Cell>()) {
                Rect r = rect_of(it);
                float Y = r.y + r.h;
                auto with_rect = [&](Rect nr) {
                    Placed p = it;
                    p.visit_mut([&](auto& x) {
                        if constexpr (requires { x.rect; }) x.rect = nr;
                    });
                    return p;
                };
                if (r.y < A) first.items.push_back(with_rect({r.x, r.y, r.w, std::min(Y, A) - r.y}));
                if (Y > A) {
                    // An edge on the row's bottom shifts by `S`, others by the part's own `c`. In
                    // the example of h = 200 and S = 113, a cell from 0 to 200 becomes 0 to 120 in
                    // the first row and 0 to 87 in the remainder, its top being held at 0.
                    float d = Y >= h - 0.01f ? S : c;
                    float ny = std::max(r.y - d, 0.0f);
                    rest.items.push_back(with_rect({r.x, ny, r.w, std::max(Y - d - ny, 0.0f)}));
                }
            } else if (const auto* ru = it.get<placed::Rule>()) {
                if (std::fabs(ru->y0 - ru->y1) < 0.01f) {
                    float y = ru->y0;
                    // The row's top and bottom rules are drawn in both results, which closes each
                    // box at the split; a rule in between goes to just one of them.
                    if (y <= 0.01f) {
                        first.items.push_back(it);
                        placed::Rule t = *ru;
                        t.y0 = t.y1 = 0;
                        rest.items.push_back(t);
                    } else if (y >= h - 0.01f) {
                        placed::Rule a = *ru, t = *ru;
                        a.y0 = a.y1 = A;
                        t.y0 = t.y1 = y - S;
                        first.items.push_back(a);
                        rest.items.push_back(t);
                    } else if (y <= A) {
                        first.items.push_back(it);
                    } else {
                        placed::Rule t = *ru;
                        t.y0 = t.y1 = y - c;
                        rest.items.push_back(t);
                    }
                } else {
                    float y0 = std::min(ru->y0, ru->y1), y1 = std::max(ru->y0, ru->y1);
                    if (y0 < A) {
                        placed::Rule a = *ru;
                        a.y0 = y0;
                        a.y1 = std::min(y1, A);
                        first.items.push_back(a);
                    }
                    if (y1 > A) {
                        float d = y1 >= h - 0.01f ? S : c;
                        placed::Rule t = *ru;
                        t.y0 = std::max(y0 - d, 0.0f);
                        t.y1 = y1 - d;
                        rest.items.push_back(t);
                    }
                }
            } else if (is_drawing(it)) {
                Rect r = rect_of(it);
                if (r.y + r.h <= L + 0.01f) {
                    first.items.push_back(it);
                } else {
                    Placed moved = it;
                    moved.translate(0, -c);
                    rest.items.push_back(std::move(moved));
                }
            } else {
                first.items.push_back(it);
            }
        }
        // The part keeps its place in the list even when nothing of it moved, with an empty slice
        // then. Its range now counts in `rest.items`; `first` is given no parts.
        CellPart p = row.parts[k];
        p.bottom -= c;
        p.start = std::uint32_t(rest_start);
        p.end = std::uint32_t(rest.items.size());
        rest.parts.push_back(p);
    }
    return std::make_pair(std::move(first), std::move(rest));
}

}  // namespace quirewell::layout::table
