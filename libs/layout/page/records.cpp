/*
 * Measures, moves and searches the positioned items of laid-out pages. Content for a
 * quarter-turned frame is laid out upright and then mapped by `turn`; after that a paragraph
 * piece's extent comes from `turned_bounds`, which `v_span` asks first. `BodyIndex::build` reduces
 * a page's body list to a range of block numbers, and `find` reads only the pages whose range can
 * hold the block. When one `PageMemo` is kept across passes, `begin_pass` comes before `build` and
 * `sweep` after it, since `sweep` drops whatever does not carry the current pass number.
 */
#include "layout/page/records.hpp"
#include "base/numeric.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "doc/drawing/shape_look.hpp"
#include "layout/page/records_internal.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout {

// A page holds hundreds of items (a table's page thousands): the common kinds keep them small.
static_assert(sizeof(Placed) <= 72, "a page item grew: a long document's pages hold hundreds of thousands");

namespace {

using base::finite_or_zero;

// Non-finite values go first: `std::max` with a NaN as its first argument returns the NaN.
Rect sanitized(Rect r) {
    r.x = finite_or_zero(r.x);
    r.y = finite_or_zero(r.y);
    r.w = std::max(finite_or_zero(r.w), 0.0f);
    r.h = std::max(finite_or_zero(r.h), 0.0f);
    return r;
}

// With the origin at (100, 50), the point (10, 4) lands at (96, 60) for `down` and at (104, 40)
// for the other turn.
Point turn_point(TextDirection dir, float ox, float oy, float x, float y) {
    if (dir == TextDirection::down) return {ox - y, oy + x};
    return {ox + y, oy - x};
}

// Width and height swap, and the corner is taken anew because another corner becomes the top left.
// With the origin at (100, 50), the rectangle (10, 4, 30, 8) becomes (88, 60, 8, 30) for `down`
// and (104, 10, 8, 30) otherwise.
Rect turn_rect(TextDirection dir, float ox, float oy, const Rect& r) {
    if (dir == TextDirection::down) return sanitized({ox - r.y - r.h, oy + r.x, r.h, r.w});
    return sanitized({ox + r.y, oy - r.x - r.w, r.h, r.w});
}

// Kinds without a `rect` (lines and rules) are passed over. Access is for writing, so a held value
// that another item shares is copied before `f` changes it.
template <class F>
void each_rect(Placed& item, F f) {
    item.visit_mut([&](auto& it) {
        if constexpr (requires { it.rect; }) f(it.rect);
    });
}

}  // namespace

// Turned pieces are left out, as their length runs down the page. Spans from 10 to 200 at x 72,
// with a hyphen of 4 and indents of 18, give 190 + 72 + 4 + 18 = 284.
float longest_line(const std::vector<Placed>& items) {
    float best = 0;
    for (const auto& it : items) {
        const auto* l = it.get<placed::Lines>();
        if (!l || l->turn != TextDirection::horizontal) continue;
        const auto& pl = *l->para;
        float indents =
            std::max(pl.rp->indentLeft, 0.0f) + std::max(pl.rp->indentRight, 0.0f) + std::max(pl.rp->indentFirst, 0.0f);
        for (std::size_t k = l->l0; k < l->l1 && k < pl.lines.size(); ++k) {
            const auto& line = pl.lines[k];
            // The spans need not come in left-to-right order, so the extent is taken over all of
            // them.
            auto sp = line.spans(pl.clusters, line.c0, line.c1);
            if (sp.empty()) continue;
            float lo = sp.front().first, hi = sp.front().second;
            for (auto [a, b] : sp) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
            float e = hi - lo + std::max(l->x, 0.0f) + (line.hyphen() ? line.hyphen()->width : 0.0f) + indents;
            if (std::isfinite(e)) best = std::max(best, e);
        }
    }
    return best;
}

float lines_height(const para::ParaLayout& pl, std::size_t l0, std::size_t l1) {
    if (l0 >= pl.lines.size() || l1 == 0 || l1 > pl.lines.size() || l1 <= l0) return 0;
    const auto& last = pl.lines[l1 - 1];
    return last.top + last.height - pl.lines[l0].top;
}

void Placed::translate(float dx, float dy) {
    if (auto* l = get<placed::Lines>()) {
        l->x += dx;
        l->y += dy;
    } else if (auto* r = get<placed::Rule>()) {
        r->x0 += dx;
        r->x1 += dx;
        r->y0 += dy;
        r->y1 += dy;
    } else {
        // Moves a clip's own rectangle too; its children are in page coordinates, not relative to
        // it, so they need the same shift below.
        each_rect(*this, [&](Rect& rect) {
            rect.x += dx;
            rect.y += dy;
        });
        if (auto* c = get<placed::Clip>())
            for (auto& child : c->items) child.translate(dx, dy);
        if (auto* o = get<placed::Object>()) {
            o->origin.x += dx;
            o->origin.y += dy;
        }
    }
}

void Placed::turn(TextDirection dir, float ox, float oy) {
    if (dir == TextDirection::horizontal) {
        translate(ox, oy);
        return;
    }
    if (auto* l = get<placed::Lines>()) {
        auto p = turn_point(dir, ox, oy, l->x, l->y);
        l->x = p.x;
        l->y = p.y;
        // A piece that already has a turn keeps it; only its position is mapped.
        if (l->turn == TextDirection::horizontal) l->turn = dir;
    } else if (auto* r = get<placed::Rule>()) {
        // The ends are mapped one by one and may come out in reverse order, so readers cannot rely
        // on `y0` being the smaller.
        auto a = turn_point(dir, ox, oy, r->x0, r->y0);
        auto b = turn_point(dir, ox, oy, r->x1, r->y1);
        r->x0 = a.x;
        r->y0 = a.y;
        r->x1 = b.x;
        r->y1 = b.y;
    } else {
        each_rect(*this, [&](Rect& rect) { rect = turn_rect(dir, ox, oy, rect); });
        if (auto* o = get<placed::Object>()) o->origin = turn_point(dir, ox, oy, o->origin.x, o->origin.y);
        if (auto* c = get<placed::Clip>())
            for (auto& child : c->items) child.turn(dir, ox, oy);
    }
}

// An empty line range inside the paragraph gives a rectangle of no size, not none.
std::optional<Rect> Placed::turned_bounds() const {
    const auto* l = get<placed::Lines>();
    if (!l || l->turn == TextDirection::horizontal) return std::nullopt;
    const auto& lines = l->para->lines;
    if (l->l0 >= lines.size() || l->l1 == 0 || l->l1 > lines.size()) return std::nullopt;
    float thick = l->l1 > l->l0 ? lines[l->l1 - 1].top + lines[l->l1 - 1].height - lines[l->l0].top : 0;
    float len = 0;
    for (std::size_t k = l->l0; k < l->l1; ++k)
        if (!std::isnan(lines[k].right)) len = std::max(len, lines[k].right);
    thick = std::max(finite_or_zero(thick), 0.0f);
    len = std::max(finite_or_zero(len), 0.0f);
    // `down` stacks lines leftward from x and runs text downward from y; the other turn stacks
    // rightward and runs upward. At (300, 400), 28 thick and 200 long, that is (272, 400, 28, 200)
    // or (300, 200, 28, 200).
    Rect r = l->turn == TextDirection::down ? Rect{l->x - thick, l->y, thick, len} : Rect{l->x, l->y - len, thick, len};
    r.x = finite_or_zero(r.x);
    r.y = finite_or_zero(r.y);
    return r;
}

// Defined here because growing the list makes default `Lines`, which needs the complete paragraph
// type.
void ItemList::resize(std::size_t n) { mut().resize(n); }

const base::Shared<std::vector<Placed>>& ItemList::empty_list() {
    // Never freed: lists that outlive every other static may still share it.
    static const auto* const empty = new base::Shared<std::vector<Placed>>();
    return *empty;
}

std::pair<float, float> v_span(const Placed& item) {
    if (auto tb = item.turned_bounds()) return {tb->y, tb->y + tb->h};
    if (const auto* l = item.get<placed::Lines>()) {
        const auto& lines = l->para->lines;
        if (l->l0 >= lines.size() || l->l1 == 0 || l->l1 > lines.size() || l->l1 <= l->l0) return {l->y, l->y};
        return {l->y, l->y + lines_height(*l->para, l->l0, l->l1)};
    }
    if (const auto* r = item.get<placed::Rule>()) {
        float a = r->y0, b = r->y1;
        // One NaN end takes the other's value, leaving a span of no height.
        if (std::isnan(a)) a = b;
        if (std::isnan(b)) b = a;
        return {std::min(a, b), std::max(a, b)};
    }
    std::pair<float, float> out{0, 0};
    item.visit([&](const auto& it) {
        if constexpr (requires { it.rect; }) out = {it.rect.y, it.rect.y + it.rect.h};
    });
    return out;
}

namespace {

// Without a body piece the start values come back, so lo > hi marks "none". Pieces inside a clip
// are not looked at, and `find` does not look there either.
std::pair<std::uint32_t, std::uint32_t> body_blocks(const std::vector<Placed>& items) {
    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (const auto& it : items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story.body && !l->path.empty()) {
            lo = std::min(lo, l->path.ix[0]);
            hi = std::max(hi, l->path.ix[0]);
        }
    return {lo, hi};
}

}  // namespace

void BodyIndex::build(const std::vector<Page>& pages) {
    PageMemo now;
    build(pages, nullptr, now);
}

void PageMemo::sweep() {
    std::erase_if(stacked, [&](const auto& e) { return e.second.pass != pass; });
    std::erase_if(blocks, [&](const auto& e) { return e.second.pass != pass; });
}

void BodyIndex::build(const std::vector<Page>& pages, const PageMemo* before, PageMemo& now) {
    pages_.clear();
    blocks_.clear();
    ordered_ = true;
    for (std::size_t pi = 0; pi < pages.size(); ++pi) {
        const ItemList& items = pages[pi].items;
        const auto* key = &items.get();
        std::uint32_t lo, hi;
        const PageMemo::Blocks* known = nullptr;
        // One memo serves as both old and new here, so a list shown on several pages counts as
        // reused once, at its first marking.
        if (before == &now) {
            // The memo is kept: an entry found is marked as this pass's.
            if (auto it = now.blocks.find(key); it != now.blocks.end()) {
                if (it->second.pass != now.pass) ++now.reused;
                it->second.pass = now.pass;
                known = &it->second;
            }
        } else if (before) {
            if (auto it = before->blocks.find(key); it != before->blocks.end()) known = &it->second;
        }
        if (known) {
            lo = known->lo;
            hi = known->hi;
            if (before != &now) ++now.reused;
        } else {
            std::tie(lo, hi) = body_blocks(items);
        }
        if (!known || before != &now) now.blocks.insert_or_assign(key, PageMemo::Blocks{items, lo, hi, now.pass});
        if (lo > hi) continue;
        // Equal ends are fine: a paragraph split over two pages gives (0, 4) and (4, 7). A
        // following (6, 9) would clear the flag, as 6 < 7.
        if (!blocks_.empty() && lo < blocks_.back().second) ordered_ = false;
        pages_.push_back(std::uint32_t(pi));
        blocks_.emplace_back(lo, hi);
    }
}

std::vector<std::pair<std::size_t, std::size_t>> BodyIndex::find(const std::vector<Page>& pages,
                                                                 const doc::Path& path) const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    if (path.empty()) return out;
    std::uint32_t b = path.ix[0];
    std::size_t k = 0;
    // Finds the first page whose highest block reaches `b`. For block 4 in (0, 4), (4, 7), (8, 9)
    // the scan starts at the first and stops at the third. Unordered ranges are scanned from the
    // start.
    if (ordered_)
        k = std::size_t(std::lower_bound(blocks_.begin(), blocks_.end(), b,
                                         [](const auto& r, std::uint32_t v) { return r.second < v; }) -
                        blocks_.begin());
    for (; k < pages_.size(); ++k) {
        if (ordered_ && blocks_[k].first > b) break;
        if (b < blocks_[k].first || b > blocks_[k].second || pages_[k] >= pages.size()) continue;
        const auto& items = pages[pages_[k]].items;
        // The range only narrows the pages; the whole path is compared because different paths can
        // share their first index.
        for (std::size_t ii = 0; ii < items.size(); ++ii)
            if (const auto* l = items[ii].get<placed::Lines>(); l && l->story.body && l->path == path)
                out.emplace_back(pages_[k], ii);
    }
    return out;
}

}  // namespace quirewell::layout
