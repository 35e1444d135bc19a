// Caret and line queries: the pieces of a paragraph, the line of an offset, the caret
// rectangle, line bounds, visual steps and vertical moves.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "doc/model/block.hpp"
#include "layout/hit/hit.hpp"
#include "layout/hit/hit_internal.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::hit {
namespace {

using para::LineEnd;

using base::finite_or_zero;

// The item pointers appended point into the page's own lists, so they hold only as long as the
// layout stays alive and unchanged.
void pieces_on(const Page& pg, std::size_t pi, doc::StoryRef story, const doc::Path& path,
               std::vector<std::pair<std::size_t, const Placed*>>& out) {
    for (const auto* list : {&pg.header_items, &pg.footer_items, &pg.items})
        for (const auto& it : *list)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == story && l->path == path)
                out.emplace_back(pi, &it);
}

// `line` counts from the paragraph's first line, not the piece's, and lies in the piece's
// half-open range from `l0` to `l1`.
struct Found {
    std::size_t page;
    const placed::Lines* piece;
    std::size_t line;
};

// Finds the paragraph line holding the offset first, then the piece whose line range contains it.
// None comes back when the paragraph has no piece or no piece covers that line.
std::optional<Found> piece_of(const DocLayout& laid, const doc::Pos& pos, std::size_t hint) {
    LineOf line_in;
    for (const auto& [page, item] : pieces(laid, pos.story, pos.path, hint)) {
        const auto* l = item->get<placed::Lines>();
        if (!l) continue;
        const std::size_t line = line_in(*l->para, std::size_t(pos.off));
        // `line_of` answers 0 for a layout without lines, so this stops an empty layout before its
        // lines are indexed.
        if (line >= l->para->lines.size()) return std::nullopt;
        if (l->l0 <= line && line < l->l1) return Found{page, l, line};
    }
    return std::nullopt;
}

// The index of the row when the paths first differ at a cell index.
bool other_cell_same_row(const doc::Path& a, const doc::Path& b) {
    // Cell indices sit at positions 2, 5, 8 and so on of a path. {4,1,0,0} and {4,1,2,0} first
    // differ at position 2, so they are cells of one row; {4,1,0,0} and {4,2,0,0} differ at 1 and
    // are not. Equal paths, or one that only extends the other, give false.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a.ix[i] != b.ix[i]) return i % 3 == 2;
    return false;
}

// Zero anywhere within the line: for a line from 100 to 200, x = 230 gives 30 and x = 150 gives 0.
float hdist(const LineHit& l, float x) { return x < l.left ? l.left - x : x > l.right ? x - l.right : 0.0f; }

}  // namespace

std::size_t line_of(const para::ParaLayout& pl, std::size_t off) {
    // The first line the next of which starts after the offset, found by halving (a paragraph of
    // millions of characters has tens of thousands of lines); a line ended by a break holds the
    // offsets before its end, which the line before the one found may still claim.
    const auto& lines = pl.lines;
    if (lines.empty()) return 0;
    const auto after = std::upper_bound(lines.begin() + 1, lines.end(), off,
                                        [](std::size_t o, const para::Line& l) { return o < l.start; });
    std::size_t n = static_cast<std::size_t>(after - lines.begin()) - 1;
    // Wrapped lines are left out, so an offset at a soft wrap stays on the line that starts there.
    auto hard = [](LineEnd e) {
        return e == LineEnd::LineBreak || e == LineEnd::PageBreak || e == LineEnd::ColumnBreak;
    };
    while (n > 0 && hard(lines[n - 1].end) && off < lines[n - 1].stop) --n;
    return n;
}

// Body paragraphs come from the layout's own lookup and ignore the hint. Other stories are
// searched page by page, and their pieces come in the order found: the first page, then earlier
// pages backwards, then later ones. Callers must not rely on page order.
std::vector<std::pair<std::size_t, const Placed*>> pieces(const DocLayout& laid, doc::StoryRef story,
                                                          const doc::Path& path, std::size_t hint) {
    std::vector<std::pair<std::size_t, const Placed*>> out;
    if (story.body) {
        for (auto [pi, ii] : laid.pieces(path)) out.emplace_back(pi, &laid.pages[pi].items[ii]);
        return out;
    }
    const std::size_t n = laid.pages.size();
    std::optional<std::size_t> first;
    auto try_page = [&](std::size_t pi) {
        std::size_t before = out.size();
        pieces_on(laid.pages[pi], pi, story, path, out);
        return out.size() > before;
    };
    // The hint may be out of range; it is then ignored and the pages are searched from the start.
    if (hint < n && try_page(hint)) first = hint;
    for (std::size_t pi = 0; !first && pi < n; ++pi)
        if (pi != hint && try_page(pi)) first = pi;
    if (!first) return out;
    // Covers the pieces gathered so far: the lowest first line, the highest end line (exclusive)
    // and the paragraph's line count. It runs only once `out` has an entry, and `pieces_on` adds
    // nothing but line items, so `l` is never null.
    auto bounds = [&] {
        std::size_t lo = SIZE_MAX, hi = 0, count = 0;
        for (const auto& [p, it] : out) {
            const auto* l = it->get<placed::Lines>();
            lo = std::min<std::size_t>(lo, l->l0);
            hi = std::max<std::size_t>(hi, l->l1);
            count = l->para->lines.size();
        }
        return std::tuple(lo, hi, count);
    };
    for (std::size_t pi = *first; std::get<0>(bounds()) > 0 && pi-- > 0;)
        if (!try_page(pi)) break;
    for (std::size_t pi = *first + 1; pi < n;) {
        auto [lo, hi, count] = bounds();
        if (hi >= count) break;
        if (!try_page(pi)) break;
        ++pi;
    }
    return out;
}

std::optional<Caret> caret_on(const DocLayout& laid, const doc::Pos& pos, std::size_t hint) {
    auto f = piece_of(laid, pos, hint);
    if (!f) return std::nullopt;
    const auto& pl = *f->piece->para;
    auto cx = pl.x_of(f->line, std::size_t(pos.off));
    if (!cx) return std::nullopt;
    const auto& ln = pl.lines[f->line];
    float dy = finite_or_zero(ln.top - pl.lines[f->piece->l0].top);
    float len = std::isfinite(ln.height) ? std::max(ln.height, 4.0f) : 0.0f;
    float x = finite_or_zero(*cx), px = f->piece->x, py = f->piece->y;
    Caret c{f->page};
    // In turned text the offset along the line becomes a vertical distance and the line advance a
    // horizontal one, so the caret is a horizontal bar: its length goes into `width` and `height`
    // stays 0. Lines advance leftwards when turned down, which is why the length is also
    // subtracted there.
    switch (f->piece->turn) {
    case TextDirection::horizontal:
        c.x = px + x, c.y = py + dy, c.height = len;
        break;
    case TextDirection::down:
        c.x = px - dy - len, c.y = py + x, c.width = len;
        break;
    case TextDirection::up:
        c.x = px + dy, c.y = py - x, c.width = len;
        break;
    }
    // The piece's position has not been checked for finiteness, and a sum of finite floats can
    // still overflow, so the results are filtered again.
    c.x = finite_or_zero(c.x);
    c.y = finite_or_zero(c.y);
    return c;
}

std::optional<std::pair<doc::Pos, doc::Pos>> line_bounds(const DocLayout& laid, const doc::Pos& pos, std::size_t hint) {
    auto f = piece_of(laid, pos, hint);
    if (!f) return std::nullopt;
    const auto& pl = *f->piece->para;
    const auto& ln = pl.lines[f->line];
    std::size_t end = ln.stop;
    if (ln.end == LineEnd::LineBreak || ln.end == LineEnd::PageBreak || ln.end == LineEnd::ColumnBreak) {
        // A break is the line's last cluster, so the end goes to that cluster's start and the
        // caret stays before the break.
        if (ln.stop > ln.start && ln.c1 > ln.c0 && ln.c1 - 1 < pl.clusters.size()) end = pl.clusters[ln.c1 - 1].start;
    } else if (ln.end == LineEnd::Wrap) {
        // The end must be a caret offset this line offers, since an offset where the next line
        // starts resolves to that next line. The maximum is taken so the order of the offsets does
        // not matter.
        auto offs = pl.line_offsets(f->line);
        if (!offs.empty()) end = *std::max_element(offs.begin(), offs.end());
    }
    doc::Pos a = pos, b = pos;
    a.off = ln.start;
    b.off = end;
    return std::make_pair(a, b);
}

std::optional<std::tuple<doc::Pos, doc::Pos, bool>> line_span(const DocLayout& laid, const doc::Pos& pos,
                                                              std::size_t hint) {
    auto f = piece_of(laid, pos, hint);
    if (!f) return std::nullopt;
    const auto& lines = f->piece->para->lines;
    bool last = f->line + 1 == lines.size();
    doc::Pos a = pos, b = pos;
    a.off = lines[f->line].start;
    // Running up to the next line's start takes in whatever lies between the lines. The outer
    // maximum keeps the range from running backwards.
    b.off = std::max(last ? lines[f->line].stop : lines[f->line + 1].start, lines[f->line].start);
    return std::make_tuple(a, b, last);
}

// Compares drawn x positions, not offsets, so a step follows the eye in mixed-direction text. An
// empty step means the caret could not be located, which differs from a `LineEdge`, where the
// caller has to choose the neighbouring line.
Step visual_step(const DocLayout& laid, const doc::Pos& pos, bool left, std::size_t hint) {
    auto f = piece_of(laid, pos, hint);
    if (!f) return {};
    const auto& pl = *f->piece->para;
    auto x0 = pl.x_of(f->line, std::size_t(pos.off));
    if (!x0) return {};
    std::optional<std::pair<std::size_t, float>> best;
    for (std::size_t off : pl.line_offsets(f->line)) {
        auto x = pl.x_of(f->line, off);
        if (!x) continue;
        // Offsets drawn within 0.01 of the caret do not count as a move; otherwise a step could
        // change the offset without visibly moving the caret.
        bool cand = left ? *x < *x0 - 0.01f : *x > *x0 + 0.01f;
        if (!cand) continue;
        float d = std::fabs(*x - *x0);
        if (!best || d < best->second) best = std::make_pair(off, d);
    }
    if (best) {
        doc::Pos p = pos;
        p.off = best->first;
        return p;
    }
    const auto& ln = pl.lines[f->line];
    return LineEdge{ln.start, ln.stop, f->line + 1 == pl.lines.size(), ln.rtl};
}

std::vector<LineHit> page_lines(const Page& page, doc::StoryRef story) {
    std::vector<LineHit> out;
    auto scan = [&](const std::vector<Placed>& list) {
        for (const auto& it : list) {
            const auto* l = it.get<placed::Lines>();
            if (!l || !(l->story == story) || l->turn != TextDirection::horizontal) continue;
            const auto& lines = l->para->lines;
            // The line at `l0` is read below as the reference top, so a piece starting past the
            // layout's lines has to be skipped.
            if (l->l0 >= lines.size()) continue;
            for (std::size_t k = l->l0; k < l->l1 && k < lines.size(); ++k) {
                float top = l->y + (lines[k].top - lines[l->l0].top);
                out.push_back(LineHit{l->story, &l->path, l->para.operator->(), k, l->x, top, top + lines[k].height,
                                      l->x + lines[k].left, l->x + lines[k].right});
            }
        }
    };
    // The order of the lists matters: `hidden_under_next` looks only at lines that come later in
    // the result.
    if (!story.body) {
        scan(page.header_items);
        scan(page.footer_items);
    }
    scan(page.items);
    return out;
}

std::optional<LineHit> nearest_line_at(const Page& page, bool top_level_only, float y) {
    std::optional<LineHit> best;
    float best_d = 0;
    for (const auto& l : page_lines(page, doc::StoryRef::Body())) {
        if (top_level_only && l.path->size() > 1) continue;
        // For y = 105, a line from 80 to 100 is 5 away and one from 112 to 130 is 7 away, so the
        // first wins. Equal distances go to the line further left.
        float d = l.top <= y && y <= l.bottom ? 0.0f : (y < l.top ? l.top - y : y - l.bottom);
        if (!best || d < best_d || (d == best_d && l.left < best->left)) {
            best = l;
            best_d = d;
        }
    }
    return best;
}

std::optional<doc::Pos> body_line_at(const DocLayout& laid, std::size_t page, float y) {
    if (page >= laid.pages.size() || !std::isfinite(y)) return std::nullopt;
    auto l = nearest_line_at(laid.pages[page], true, y);
    if (!l) return std::nullopt;
    return doc::Pos{doc::StoryRef::Body(), *l->path, l->para->lines[l->line].start};
}

// The outer optional is empty when the height is within the body, its edges included; the inner
// one is empty when the zone exists but the page has no part for it.
std::optional<std::pair<std::optional<doc::StoryRef>, bool>> header_footer_zone(const DocLayout& laid, std::size_t page,
                                                                                float y) {
    if (page >= laid.pages.size() || !std::isfinite(y)) return std::nullopt;
    const Page& pg = laid.pages[page];
    if (y < pg.body.y) {
        std::optional<doc::StoryRef> s;
        if (pg.header) s = doc::StoryRef::Part(*pg.header);
        return std::make_pair(s, true);
    }
    if (y > pg.body.y + pg.body.h) {
        std::optional<doc::StoryRef> s;
        if (pg.footer) s = doc::StoryRef::Part(*pg.footer);
        return std::make_pair(s, false);
    }
    return std::nullopt;
}

// Picks the line nearest in the direction of travel, then widens the choice to the other cells of
// its table row and takes the one closest to x.
std::optional<LineHit> in_row(const std::vector<const LineHit*>& lines, std::int32_t dir, float x) {
    if (lines.empty()) return std::nullopt;
    const LineHit* row = nullptr;
    for (const auto* l : lines) {
        if (!row)
            row = l;
        else if (dir >= 0 ? l->top < row->top : l->top >= row->top)
            row = l;
    }
    auto belongs = [&](const LineHit* l) {
        return (*l->path == *row->path && l->line == row->line) || other_cell_same_row(*l->path, *row->path);
    };
    const LineHit* choice = nullptr;
    for (const auto* l : lines) {
        if (!belongs(l)) continue;
        if (!choice) {
            choice = l;
            continue;
        }
        float d = hdist(*l, x), dc = hdist(*choice, x);
        // Every line of a neighbouring cell is a candidate, so several can be equally close to x.
        // The tie goes to the upper one when moving down and the lower one when moving up, so the
        // cell is entered at its near end.
        if (d < dc || (d == dc && (dir >= 0 ? l->top < choice->top : l->top > choice->top))) choice = l;
    }
    if (!choice) return std::nullopt;
    return *choice;
}

bool hidden_under_next(const std::vector<LineHit>& lines, std::size_t i) {
    const LineHit& line = lines[i];
    if (line.para->text_len != 0) return false;
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end(), [&](const LineHit& over) {
        // The vertical test is strict, so lines that merely touch do not hide each other: 100 to
        // 114 is not covered by 114 to 128. The 4 units added on each side let an empty line of no
        // width still meet its neighbour.
        return *over.path != *line.path && over.top < line.bottom && line.top < over.bottom &&
               over.left - 4 <= line.right + 4 && line.left - 4 <= over.right + 4;
    });
}

std::optional<std::pair<doc::Pos, float>> vertical(const DocLayout& laid, const doc::Pos& pos, bool has_goal,
                                                   std::int32_t dir, std::size_t hint, float goal_x) {
    auto c = caret_on(laid, pos, hint);
    if (!c || c->page >= laid.pages.size()) return std::nullopt;
    // The goal is returned unchanged, so a caller that passes it back keeps its column while
    // crossing shorter lines.
    float goal = has_goal ? goal_x : c->x;
    float mid = c->y + c->height * 0.5f;
    bool down = dir >= 0;
    auto lines = page_lines(laid.pages[c->page], pos.story);
    std::vector<const LineHit*> l1, l2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineHit& l = lines[i];
        float centre = (l.top + l.bottom) / 2;
        if (hidden_under_next(lines, i)) continue;
        // Both the centre and the near edge must lie past the caret's middle. With a middle of
        // 106, a line from 112 to 124 qualifies downwards, but one from 104 to 130 does not, as it
        // starts above the middle.
        if (down ? (centre > mid + 1.0f && l.top >= mid) : (centre < mid - 1.0f && l.bottom <= mid)) l1.push_back(&l);
    }
    for (const auto* l : l1)
        if (l->left - 2.0f <= goal && goal <= l->right + 2.0f) l2.push_back(l);
    std::optional<LineHit> target;
    if (l2.empty()) {
        target = in_row(l1, dir, goal);
    } else {
        const LineHit* t = nullptr;
        for (const auto* l : l2)
            if (!t || (down ? l->top < t->top : l->top >= t->top)) t = l;
        // The nearest line under the goal may lie beyond a paragraph that does not reach the goal.
        // Lines passed over this way are preferred when their path falls strictly between the two
        // ends; cells beside either end are excluded, so a vertical move does not slip sideways in
        // a table.
        std::vector<const LineHit*> l3;
        for (const auto* l : l1) {
            bool between = down ? l->top < t->top : l->top > t->top;
            const doc::Path& lo = std::min(*t->path, pos.path);
            const doc::Path& hi = std::max(*t->path, pos.path);
            if (between && lo < *l->path && *l->path < hi && !other_cell_same_row(*l->path, pos.path) &&
                !other_cell_same_row(*l->path, *t->path))
                l3.push_back(l);
        }
        target = l3.empty() ? std::optional<LineHit>(*t) : in_row(l3, dir, goal);
    }
    // Nothing suitable is left on this page, so the topmost line of the next page or the lowest of
    // the previous one is taken. Only that one adjacent page is tried.
    if (!target) {
        std::size_t next;
        if (down) {
            if (c->page + 1 >= laid.pages.size()) return std::nullopt;
            next = c->page + 1;
        } else {
            if (c->page == 0) return std::nullopt;
            next = c->page - 1;
        }
        auto there = page_lines(laid.pages[next], pos.story);
        const LineHit* t = nullptr;
        for (const auto& l : there)
            if (!t || (down ? l.top < t->top : l.top >= t->top)) t = &l;
        if (!t) return std::nullopt;
        // Copied because `there` ends with this block; the pointers inside the copy refer to the
        // layout and stay valid.
        target = *t;
    }
    // The goal is a page coordinate and the lookup wants one relative to the piece: goal 300 in a
    // piece at x 72 asks for 228.
    doc::Pos p{target->story, *target->path, target->para->off_at_x(target->line, goal - target->x)};
    return std::make_pair(p, goal);
}

}  // namespace quirewell::layout::hit
