// Selection geometry: rectangles of a range, block-selection segments and the selection bar.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "layout/hit/hit.hpp"
#include "layout/hit/hit_internal.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::hit {
namespace {

using base::finite_or_zero;

// Turns a stretch a to b along a line, dy below the piece's first line and lh high, into a page
// rect. For text turned down from (200, 100), with dy 20, lh 15 and a stretch from 10 to 40, it is
// x 165, y 110, width 15, height 30.
Rect span_rect(const placed::Lines& l, float dy, float a, float b, float lh) {
    float s = b - a;
    // A reversed or non-finite stretch gets no length. This is worked out before a is replaced, so
    // a bad a cannot produce a false length.
    s = std::isfinite(s) && s > 0 ? s : 0.0f;
    lh = std::isfinite(lh) ? std::max(lh, 0.0f) : 0.0f;
    a = finite_or_zero(a);
    dy = finite_or_zero(dy);
    Rect r;
    switch (l.turn) {
    case TextDirection::horizontal:
        r = {l.x + a, l.y + dy, s, lh};
        break;
    case TextDirection::down:
        r = {l.x - dy - lh, l.y + a, lh, s};
        break;
    case TextDirection::up:
        // Text turned up runs towards smaller y, so the far end of the stretch is the rect's top.
        r = {l.x + dy, l.y - a - s, lh, s};
        break;
    }
    r.x = finite_or_zero(r.x);
    r.y = finite_or_zero(r.y);
    return r;
}

}  // namespace

// The ends may come in either order; ends in different stories give no rects. The lines of each
// paragraph's pieces are clipped to the range, with rects tagged by page.
std::vector<std::pair<std::size_t, Rect>> selection_rects(const DocLayout& laid, const doc::Document& d,
                                                          const doc::Pos& a, const doc::Pos& b, std::size_t hint) {
    std::vector<std::pair<std::size_t, Rect>> out;
    const doc::Pos& first = std::min(a, b);
    const doc::Pos& last = std::max(a, b);
    if (!(first.story == last.story)) return out;
    for (const auto& path : d.paths_between(first, last)) {
        // Both hold when the range lies within one paragraph, and then both ends clip the same
        // lines.
        bool is_first = path == first.path, is_last = path == last.path;
        for (const auto& [page, item] : pieces(laid, first.story, path, hint)) {
            const auto* l = item->get<placed::Lines>();
            if (!l) continue;
            const auto& pl = *l->para;
            const auto& lines = pl.lines;
            if (l->l0 >= lines.size() || l->l0 >= l->l1) continue;
            for (std::size_t k = l->l0; k < l->l1 && k < lines.size(); ++k) {
                const auto& ln = lines[k];
                std::size_t lo = ln.start, hi = ln.stop;
                if (is_first) {
                    if (first.off > ln.stop) continue;
                    lo = std::max<std::size_t>(lo, first.off);
                }
                if (is_last) {
                    if (last.off < ln.start) continue;
                    hi = std::min<std::size_t>(hi, last.off);
                }
                if (lo > hi) continue;
                float dy = ln.top - lines[l->l0].top;
                // If the selection runs on past this paragraph, its last line gets an extra strip
                // 5 wide for the paragraph end. An empty paragraph in the middle of a selection
                // thus still shows.
                bool mark = k + 1 == lines.size() && !is_last;
                if (!ln.extras().vis.empty()) {
                    // A range on such a line may fall into several separate stretches, each of
                    // which gets its own rect.
                    for (auto [x0, x1] : pl.x_spans(k, lo, hi))
                        out.emplace_back(page, span_rect(*l, dy, x0, x1, ln.height));
                    if (mark) {
                        const auto& v = ln.extras().vis.back();
                        float hy = ln.hyphen() ? ln.hyphen()->width : 0.0f;
                        // The edge where the line's last visual entry ends, beyond any hyphen: its
                        // left side for an odd, right-to-left level, else its right side. With x
                        // 50, width 8 and no hyphen that is 50 or 58.
                        float H = v.level % 2 ? v.x - hy : v.x + v.w + hy;
                        float m0 = ln.rtl ? H - 5 : H;
                        out.emplace_back(page, span_rect(*l, dy, m0, m0 + 5, ln.height));
                    }
                } else {
                    float W = pl.x_of(k, lo).value_or(ln.left);
                    // A missing end collapses the stretch onto W, so nothing is drawn unless the
                    // paragraph mark widens it.
                    float F = pl.x_of(k, hi).value_or(W);
                    if (mark) F += 5;
                    if (W < F) out.emplace_back(page, span_rect(*l, dy, W, F, ln.height));
                }
            }
        }
    }
    return out;
}

// Gives one range per line between the two ends, cut where x1 and x2 cross it. The ends may come
// in either order, and so may the x values, which are page coordinates.
std::vector<std::pair<doc::Pos, doc::Pos>> column_segments(const DocLayout& laid, const doc::Document& d,
                                                           const doc::Pos& a, const doc::Pos& b, std::size_t hint,
                                                           float x1, float x2, std::size_t limit) {
    std::vector<std::pair<doc::Pos, doc::Pos>> out;
    const doc::Pos& first = std::min(a, b);
    const doc::Pos& last = std::max(a, b);
    if (!(first.story == last.story) || !std::isfinite(x1) || !std::isfinite(x2)) return out;
    float lo = std::min(x1, x2), hi = std::max(x1, x2);
    for (const auto& path : d.paths_between(first, last)) {
        LineOf first_line, last_line;
        for (const auto& [page, item] : pieces(laid, first.story, path, hint)) {
            const auto* l = item->get<placed::Lines>();
            if (!l) continue;
            const auto& pl = *l->para;
            std::size_t fl = path == first.path ? first_line(pl, first.off) : 0;
            // Paragraphs other than the last have no upper bound on their lines.
            std::size_t ll = path == last.path ? last_line(pl, last.off) : SIZE_MAX;
            for (std::size_t k = l->l0; k < l->l1 && k < pl.lines.size(); ++k) {
                if (k < fl || k > ll) continue;
                // At the limit the ranges gathered so far are returned, from the front of the
                // selection.
                if (out.size() >= limit) return out;
                std::size_t o1 = pl.off_at_x(k, lo - l->x), o2 = pl.off_at_x(k, hi - l->x);
                // In right-to-left text the left edge can have the larger offset, so the two are
                // put in order.
                out.emplace_back(doc::Pos{first.story, path, std::min(o1, o2)},
                                 doc::Pos{first.story, path, std::max(o1, o2)});
            }
        }
    }
    return out;
}

// Answers in the margin left of the body, from x 0 up to the body's edge and within its height,
// with the start of the line nearest in y.
std::optional<doc::Pos> selection_bar_at(const DocLayout& laid, std::size_t page, float x, float y) {
    if (page >= laid.pages.size() || !std::isfinite(y) || !std::isfinite(x) || x < 0) return std::nullopt;
    const Page& pg = laid.pages[page];
    if (!(x < pg.body.x) || y < pg.body.y || y > pg.body.y + pg.body.h) return std::nullopt;
    auto l = nearest_line_at(pg, false, y);
    // Lines of nested paragraphs, and lines that begin more than 0.5 left of the body, do not
    // answer.
    if (!l || l->path->size() > 1 || l->left < pg.body.x - 0.5f) return std::nullopt;
    return doc::Pos{doc::StoryRef::Body(), *l->path, l->para->lines[l->line].start};
}

}  // namespace quirewell::layout::hit
