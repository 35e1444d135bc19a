// Point hit tests: the caret position, story, equation or drawing object under a point, and
// the lookup of objects and text boxes on laid-out pages.
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/numeric.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/model/block.hpp"
#include "layout/hit/hit.hpp"
#include "layout/hit/hit_internal.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::hit {
namespace {

using base::finite_or_zero;

// Grows the rect by m on all four sides, so the size grows by twice m: x 5 and width 10 with m 2
// become x 3 and width 14. A negative m shrinks it, and the size then stops at zero.
Rect widened(Rect r, float m) {
    Rect o{finite_or_zero(r.x - m), finite_or_zero(r.y - m), std::max(finite_or_zero(r.w + 2 * m), 0.0f),
           std::max(finite_or_zero(r.h + 2 * m), 0.0f)};
    return o;
}

// The edges count as inside, so a rect of no size still contains its own corner. A NaN coordinate
// fails the comparisons and is outside.
bool contains(const Rect& r, float x, float y) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; }

// Gives the turn in radians, reduced to one turn from 0 up to 360 degrees: -90 becomes 270, about
// 4.71 radians. A non-finite angle counts as no turn.
float angle_of(const Spin& s) {
    float deg = s.deg;
    if (!std::isfinite(deg)) return 0;
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0 to
    // stay in range.
    if (!(deg >= 0 && deg < 360)) return 0;
    return deg * 0.017453292f;
}

static_assert(doc::para::Wrap{} == doc::para::Wrap::inline_, "an object hit is in line unless set");

// The members are filled by position, so this order has to follow ObjectHit.
ObjectHit hit_of(const placed::Object& o, std::size_t page) {
    return ObjectHit{o.path, o.story, o.text_box, o.spin, page, o.rect, o.off, o.origin, o.wrap};
}

// Lists the objects last placed first. Callers that take the first match thus prefer the later of
// two overlapping objects.
std::vector<ObjectHit> objects_in(const std::vector<Placed>& list, std::size_t page) {
    std::vector<ObjectHit> out;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (const auto* o = it->get<placed::Object>()) out.push_back(hit_of(*o, page));
    return out;
}

// Tests the block of lines from l0 up to, not including, l1, with a slack of 2 above and below and
// 40 at the sides.
bool unturned_contains(const placed::Lines& l, float x, float y) {
    const auto& lines = l.para->lines;
    // Ruling out l1 of 0 here keeps the l1 - 1 below from wrapping round.
    if (l.l0 >= lines.size() || l.l1 < 1 || l.l1 > lines.size()) return false;
    // l.y is the top of line l0, while line tops count from the paragraph's start, so the top of
    // l0 is taken off. With l.y 100, l0 at 30 and a last line at 60 of height 15, the bottom is
    // 145.
    float bottom = l.y + lines[l.l1 - 1].top + lines[l.l1 - 1].height - lines[l.l0].top;
    return l.y - 2 <= y && y <= bottom + 2 && l.x - 40 <= x && x <= l.x + lines[l.l1 - 1].right + 40;
}

// Finds the position in turned lines by changing the page point into u along the line and v across
// the lines. Text turned down runs towards larger y and stacks its lines towards smaller x: with l
// at (200, 100), the point (170, 140) gives u 40 and v 30.
std::optional<doc::Pos> in_turned(const placed::Lines& l, float x, float y) {
    const auto& lines = l.para->lines;
    if (l.l0 >= lines.size() || l.l0 >= l.l1) return std::nullopt;
    float u = l.turn == TextDirection::down ? y - l.y : l.y - y;
    float v = l.turn == TextDirection::down ? l.x - x : x - l.x;
    std::optional<std::size_t> best;
    float best_d = 0;
    for (std::size_t k = l.l0; k < l.l1 && k < lines.size(); ++k) {
        float top = lines[k].top - lines[l.l0].top, bottom = top + lines[k].height;
        // The distance is zero inside a line, and the strict comparison below keeps the earlier
        // line on a tie. A point beyond the block therefore still gets its nearest line.
        float d = v < top ? top - v : v > bottom ? v - bottom : 0.0f;
        if (!best || d < best_d) {
            best = k;
            best_d = d;
        }
    }
    if (!best) return std::nullopt;
    return doc::Pos{l.story, l.path, l.para->off_at_x(*best, u)};
}

// Calls f on the story's line pieces in list order until f returns false. A story other than the
// body is looked for in the header and footer before the page's own items.
template <class F>
void scan_story(const Page& page, doc::StoryRef story, F f) {
    auto scan = [&](const std::vector<Placed>& list) {
        for (const auto& it : list)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == story)
                if (!f(it, *l)) return false;
        return true;
    };
    if (!story.body && (!scan(page.header_items) || !scan(page.footer_items))) return;
    scan(page.items);
}

// Needs a valid page index, which object_at_in checks first. For the body, text of another story
// can count too, as text_at decides; for other stories just their own header and footer lines do.
bool is_over_text(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y) {
    const Page& pg = laid.pages[page];
    if (story.body) return text_at(pg, page, x, y).has_value();
    for (const auto* list : {&pg.header_items, &pg.footer_items})
        for (const auto& it : *list)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == story && unturned_contains(*l, x, y))
                return true;
    return false;
}

}  // namespace

doc::Pos ObjectHit::pos() const { return doc::Pos{story, path, off}; }

// The upright box around the rect turned about its centre: 100 by 40 turned by 90 degrees gives 40
// by 100 with the same centre. Flips mirror about that centre and so change nothing here.
Rect ObjectHit::bounds() const {
    float t = angle_of(spin);
    // Sizes are taken without sign, but the centre below uses the signed ones, so a rect of
    // negative width keeps its true middle.
    float w = std::fabs(finite_or_zero(rect.w)), h = std::fabs(finite_or_zero(rect.h));
    float bw = w * std::fabs(std::cos(t)) + h * std::fabs(std::sin(t));
    float bh = w * std::fabs(std::sin(t)) + h * std::fabs(std::cos(t));
    float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    return {finite_or_zero(cx - bw / 2), finite_or_zero(cy - bh / 2), std::max(finite_or_zero(bw), 0.0f),
            std::max(finite_or_zero(bh), 0.0f)};
}

// Takes a page point back into the object's unturned frame, so that it can be tested against the
// plain rect. The turn is undone before the flips. With a turn of 90 degrees and no flip, a point
// 10 to the right of the centre lands 10 above it.
Point ObjectHit::unspin(Point p) const {
    float t = angle_of(spin);
    float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
    float du = p.x - cx, dv = p.y - cy;
    float fx = spin.flip_h ? -1.0f : 1.0f, fy = spin.flip_v ? -1.0f : 1.0f;
    return {cx + fx * (std::cos(t) * du + std::sin(t) * dv), cy + fy * (std::cos(t) * dv - std::sin(t) * du)};
}

// The first turned piece whose bounds, widened by 2, hold the point decides the result. The scan
// ends there even if in_turned finds no line in it.
std::optional<doc::Pos> turned_hit(const Page& page, doc::StoryRef story, float x, float y) {
    std::optional<doc::Pos> out;
    scan_story(page, story, [&](const Placed& it, const placed::Lines& l) {
        auto tb = it.turned_bounds();
        if (!tb || !contains(widened(*tb, 2), x, y)) return true;
        out = in_turned(l, x, y);
        return false;
    });
    return out;
}

// Fallback for hit when page_lines gives nothing for the story: takes the turned piece whose
// bounds lie closest to the point, the first one on a tie.
std::optional<doc::Pos> nearest_turned(const Page& page, doc::StoryRef story, float x, float y) {
    const placed::Lines* best = nullptr;
    float best_d = 0;
    scan_story(page, story, [&](const Placed& it, const placed::Lines& l) {
        auto tb = it.turned_bounds();
        if (!tb) return true;
        // Zero while x is within the box, otherwise the gap to the nearer side: a box from 50 to
        // 70 and x 80 give 10.
        float dx = x < tb->x ? tb->x - x : x > tb->x + tb->w ? x - tb->x - tb->w : 0.0f;
        float dy = y < tb->y ? tb->y - y : y > tb->y + tb->h ? y - tb->y - tb->h : 0.0f;
        float d = std::hypot(dx, dy);
        if (!best || d < best_d) {
            best = &l;
            best_d = d;
        }
        return true;
    });
    if (!best) return std::nullopt;
    return in_turned(*best, x, y);
}

// Turned text right under the point goes first, then the nearest of the page's lines, and the
// nearest turned piece if there are no such lines. A click beside the text therefore still yields
// a caret position.
std::optional<doc::Pos> hit(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y) {
    if (page >= laid.pages.size()) return std::nullopt;
    const Page& pg = laid.pages[page];
    if (auto t = turned_hit(pg, story, x, y)) return t;
    auto lines = page_lines(pg, story);
    if (lines.empty()) return nearest_turned(pg, story, x, y);
    const LineHit* best = nullptr;
    float best_s = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineHit& l = lines[i];
        if (hidden_under_next(lines, i)) continue;
        float dy = y < l.top ? l.top - y : y > l.bottom ? y - l.bottom : 0.0f;
        float dx = x < l.left - 4 ? l.left - 4 - x : x > l.right + 4 ? x - l.right - 4 : 0.0f;
        float s = 4 * dy + dx;
        if (!best || s < best_s) {
            best = &l;
            best_s = s;
        }
    }
    // off_at_x measures from the line's own origin, so the page x is made relative first.
    return doc::Pos{best->story, *best->path, best->para->off_at_x(best->line, x - best->x)};
}

// Gives the story of the first piece of text among the page's items that covers the point. The
// index is just passed through to objects_in and has no effect on the result.
std::optional<doc::StoryRef> text_at(const Page& page, std::size_t index, float x, float y) {
    std::vector<std::uint32_t> boxes;
    for (const auto& o : objects_in(page.items, index))
        if (o.text_box) boxes.push_back(*o.text_box);
    for (const auto& it : page.items) {
        const auto* l = it.get<placed::Lines>();
        if (!l) continue;
        // Text belonging to a text box on this page is passed over here, because story_at finds
        // such boxes by their rect.
        if (!l->story.body &&
            (l->story.id == 4294967295u || std::find(boxes.begin(), boxes.end(), l->story.id) != boxes.end()))
            continue;
        bool in = false;
        if (auto tb = it.turned_bounds())
            in = contains(widened(*tb, 2), x, y);
        else
            in = unturned_contains(*l, x, y);
        if (in) return l->story;
    }
    return std::nullopt;
}

// Looks through three layers in turn: text boxes not behind the text, then the text, then boxes
// behind it. A box behind the text is thus reached just where no text covers the point.
std::optional<doc::StoryRef> story_at(const DocLayout& laid, std::size_t page, float x, float y) {
    if (page >= laid.pages.size()) return std::nullopt;
    const Page& pg = laid.pages[page];
    auto boxes = [&](bool behind) -> std::optional<doc::StoryRef> {
        // Walking backwards lets the box placed last win where boxes overlap.
        for (auto it = pg.items.rbegin(); it != pg.items.rend(); ++it)
            if (const auto* o = it->get<placed::Object>();
                o && o->text_box && (o->wrap == doc::para::Wrap::behindText) == behind && contains(o->rect, x, y))
                return doc::StoryRef::Part(*o->text_box);
        return std::nullopt;
    };
    if (auto s = boxes(false)) return s;
    if (auto s = text_at(pg, page, x, y)) return s;
    return boxes(true);
}

// For the body the candidates are all objects among the page's items; for another story they are
// those that carry that story, in the page's items, header or footer.
std::optional<ObjectHit> object_at_in(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y,
                                      float margin) {
    if (page >= laid.pages.size()) return std::nullopt;
    const Page& pg = laid.pages[page];
    std::vector<ObjectHit> cands;
    if (story.body) {
        cands = objects_in(pg.items, page);
    } else {
        // objects_in returns a fresh vector that lives as long as the inner loop, so moving out of
        // it leaves the page untouched.
        for (const auto* list : {&pg.items, &pg.header_items, &pg.footer_items})
            for (auto& o : objects_in(*list, page))
                if (o.story == story) cands.push_back(std::move(o));
    }
    // Tests the point in the object's unturned frame. A text box is hit on a band around its
    // border, which leaves its inside to the text.
    auto test = [&](const ObjectHit& o) {
        Point p = o.unspin({x, y});
        if (!contains(widened(o.rect, margin), p.x, p.y)) return false;
        if (!o.text_box) return true;
        // A box too small for a useful inside is hit anywhere. With margin 4, a box 10 high counts
        // whole since 12 >= 10, while one of 100 by 50 leaves out its inner 92 by 42.
        if (3 * margin >= std::min(o.rect.w, o.rect.h)) return true;
        Rect inner{o.rect.x + margin, o.rect.y + margin, std::max(o.rect.w - 2 * margin, 0.0f),
                   std::max(o.rect.h - 2 * margin, 0.0f)};
        return !contains(inner, p.x, p.y);
    };
    for (const auto& o : cands)
        if (o.wrap != doc::para::Wrap::behindText && test(o)) return o;
    // Text over the point hides the objects behind it, so this check has to stay between the two
    // loops.
    if (is_over_text(laid, page, story, x, y)) return std::nullopt;
    for (const auto& o : cands)
        if (o.wrap == doc::para::Wrap::behindText && test(o)) return o;
    return std::nullopt;
}

namespace {

// Tries the hinted page first, then the others from the front, so an object placed on several
// pages is found on the hinted one. Within a list the last placed match wins.
template <class F>
std::optional<ObjectHit> search_objects(const DocLayout& laid, std::size_t hint, F match) {
    auto on = [&](std::size_t pi) -> std::optional<ObjectHit> {
        const Page& pg = laid.pages[pi];
        for (const auto* list : {&pg.items, &pg.header_items, &pg.footer_items})
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (const auto* o = it->template get<placed::Object>(); o && match(*o, pi)) return hit_of(*o, pi);
        return std::nullopt;
    };
    // A hint past the last page is allowed: it skips this try, and the loop below then covers all
    // pages.
    if (hint < laid.pages.size())
        if (auto h = on(hint)) return h;
    for (std::size_t pi = 0; pi < laid.pages.size(); ++pi)
        if (pi != hint)
            if (auto h = on(pi)) return h;
    return std::nullopt;
}

}  // namespace

std::optional<ObjectHit> find_object(const DocLayout& laid, std::size_t hint_page,
                                     const std::function<bool(const ObjectHit&)>& accept) {
    return search_objects(laid, hint_page,
                          [&](const placed::Object& o, std::size_t page) { return accept(hit_of(o, page)); });
}

std::optional<ObjectHit> object(const DocLayout& laid, const doc::Pos& pos, std::size_t hint) {
    return search_objects(laid, hint, [&](const placed::Object& o, std::size_t) {
        return o.story == pos.story && o.path == pos.path && o.off == pos.off;
    });
}

// An object without a text box has an empty optional, which equals no id.
std::optional<ObjectHit> text_box(const DocLayout& laid, std::uint32_t id, std::size_t hint) {
    return search_objects(laid, hint, [&](const placed::Object& o, std::size_t) { return o.text_box == id; });
}

std::optional<std::uint32_t> header_footer_text_box_at(const DocLayout& laid, std::size_t page, float x, float y) {
    if (page >= laid.pages.size()) return std::nullopt;
    const Page& pg = laid.pages[page];
    for (const auto* list : {&pg.header_items, &pg.footer_items})
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (const auto* o = it->get<placed::Object>(); o && o->text_box && contains(o->rect, x, y))
                return o->text_box;
    return std::nullopt;
}

std::optional<std::size_t> outline_symbol_at(const DocLayout& laid, std::size_t page, float x, float y) {
    if (page >= laid.pages.size()) return std::nullopt;
    for (const auto& it : laid.pages[page].items) {
        const auto* l = it.get<placed::Lines>();
        if (!l || !l->story.body || l->l0 != 0 || l->path.size() != 1 || l->para->lines.empty()) continue;
        float x0 = std::isfinite(l->x - 16) ? l->x - 16 : 0.0f;
        float y0 = finite_or_zero(l->y);
        float h = std::max(l->para->lines[0].height, 8.0f);
        if (std::isinf(h)) h = 0;
        if (x >= x0 && x <= l->x && y >= y0 && y <= y0 + h) return l->path.ix[0];
    }
    return std::nullopt;
}

}  // namespace quirewell::layout::hit

namespace quirewell::layout::hit {
namespace {

// The laid-out equation of an object cluster, if any.
const math::MathLayout* math_of(const para::ParaLayout& pl, const para::Cluster& c) {
    // The result points at a layout that the paragraph's extras hold, so it must not outlive them.
    if (c.kind.tag != para::ClKind::Object) return nullptr;
    for (const auto& [index, m] : pl.extras().maths)
        if (index == c.kind.object) return &*m;
    return nullptr;
}

// The x of cluster k within its line.
std::optional<float> x_in_line(const para::ParaLayout& pl, const para::Line& ln, std::size_t k) {
    // k must not be below ln.c0, or the subtraction wraps.
    std::size_t i = k - ln.c0;
    if (!ln.extras().vis.empty())
        return i < ln.extras().vis.size() ? std::optional(ln.extras().vis[i].x) : std::nullopt;
    return i < ln.xs.size() ? std::optional(ln.xs.at(i, pl.clusters, ln.c0)) : std::nullopt;
}

}  // namespace

// Returns both the place of the equation in its paragraph and the place within the equation. The
// equation's box gets a slack of 2 on all sides.
std::optional<EquationHit> equation_hit(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x,
                                        float y) {
    if (page >= laid.pages.size()) return std::nullopt;
    for (const auto& lh : page_lines(laid.pages[page], story)) {
        const auto& pl = *lh.para;
        const auto& ln = pl.lines[lh.line];
        for (std::size_t k = ln.c0; k < ln.c1 && k < pl.clusters.size(); ++k) {
            const auto* m = math_of(pl, pl.clusters[k]);
            if (!m) continue;
            float L = lh.x + x_in_line(pl, ln, k).value_or(0.0f);
            // The page y of the baseline. The equation measures upwards from it, hence B - y: with
            // B 112, a point at y 105 is 7 above the baseline.
            float B = lh.top + (ln.baseline - ln.top);
            if (!(L - 2 <= x && x <= L + m->width + 2 && B - m->ascent - 2 <= y && y <= B + m->descent + 2)) continue;
            const layout::math::Slot* slot = m->hit(x - L, B - y);
            // Inside the box but on no slot, the search ends without trying further equations.
            if (!slot) return std::nullopt;
            return EquationHit{doc::Pos{lh.story, *lh.path, pl.clusters[k].start},
                               doc::math_edit::MathPos{slot->path, slot->off}};
        }
    }
    return std::nullopt;
}

// Finds the equation whose cluster starts exactly at pos and returns its page, its origin on the
// baseline and its layout.
std::optional<EquationGeom> equation_geom(const DocLayout& laid, const doc::Pos& pos, std::size_t hint_page) {
    LineOf line_in;
    for (const auto& [page, item] : pieces(laid, pos.story, pos.path, hint_page)) {
        const auto* l = item->get<placed::Lines>();
        if (!l || l->turn != TextDirection::horizontal) continue;
        const auto& pl = *l->para;
        std::size_t line = line_in(pl, std::size_t(pos.off));
        // The line may belong to another piece of the same paragraph, such as one on the next
        // page, so the search goes on.
        if (line >= pl.lines.size() || line < l->l0 || line >= l->l1 || l->l0 >= pl.lines.size()) continue;
        const auto& ln = pl.lines[line];
        for (std::size_t k = ln.c0; k < ln.c1 && k < pl.clusters.size(); ++k) {
            const auto& c = pl.clusters[k];
            if (c.kind.tag != para::ClKind::Object || c.start != pos.off) continue;
            const math::MathLayout* m = nullptr;
            base::Shared<math::MathLayout> shared;
            for (const auto& [index, ml] : pl.extras().maths)
                if (index == c.kind.object) {
                    shared = ml;
                    m = &*ml;
                }
            if (!m) return std::nullopt;
            auto cx = x_in_line(pl, ln, k);
            if (!cx) return std::nullopt;
            // Baselines count from the paragraph's start and l->y is the top of line l0: with l->y
            // 100, l0 at 30 and the baseline at 72, y is 142.
            return EquationGeom{page, Point{l->x + *cx, l->y + ln.baseline - pl.lines[l->l0].top}, shared};
        }
    }
    return std::nullopt;
}

}  // namespace quirewell::layout::hit
