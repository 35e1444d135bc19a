/*
 * Lays out the story of a text box and places the result in the box's rectangle on the page. A box
 * outside a chain is laid out by itself at its inner width. For a chain, the first box asked for
 * triggers the layout of the whole chain: the head's story is laid out in full for the widths
 * needed, and a resume point carried from box to box tells where the next one cuts in. Those lists
 * are kept in the context in coordinates local to the box, so later calls copy their share.
 * Placing comes last, because anchoring and turning need the finished content height and the
 * actual rectangle.
 */
#include "layout/textbox/textbox.hpp"
#include "base/numeric.hpp"
#include "layout/page/records_internal.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace quirewell::layout::textbox {
namespace {

using base::finite_or_zero;

// The defaults, in points, stand when the story has no part in the document. A part without insets
// keeps the default margins but still sets the other fields.
struct Settings {
    float left = 7.2f, top = 3.6f, right = 7.2f, bottom = 3.6f;
    bool auto_fit = false;
    bool no_wrap = false;
    doc::props::VAlign anchor = doc::props::VAlign::top;
    doc::TextVert vert = doc::TextVert::horz;
};

Settings settings_of(const doc::Document& d, std::uint32_t id) {
    Settings s;
    auto it = d.parts.find(id);
    if (it == d.parts.end()) return s;
    const auto& b = it->second.body;
    if (b.inset) {
        // Insets are stored in 12700ths of a point: 91440 gives 7.2. The cap is applied before
        // dividing and limits a margin to 1584 points, so a huge stored value cannot swamp the box
        // size.
        auto pt = [](std::uint32_t v) { return float(std::min<std::uint32_t>(v, 20116800u)) / 12700.0f; };
        s.left = pt((*b.inset)[0]);
        s.top = pt((*b.inset)[1]);
        s.right = pt((*b.inset)[2]);
        s.bottom = pt((*b.inset)[3]);
    }
    s.auto_fit = b.autoFit;
    s.no_wrap = b.noWrap;
    s.anchor = b.anchor;
    s.vert = b.vert;
    return s;
}

// Layout width and height limit of a box of size w × h.
std::pair<float, float> geometry(const Settings& s, float w, float h) {
    // A non-finite size counts as 0. With the default margins that gives an inner width of -14.4,
    // which the floor below raises to 12 when the text is not turned. The height limit has no
    // floor and can be negative, so callers must cope with that.
    w = finite_or_zero(w);
    h = finite_or_zero(h);
    float iw = w - s.left - s.right, ih = h - s.top - s.bottom;
    // Turned text runs along the box's height, so a box with an inner area of 180 by 90 is laid
    // out 90 wide with a limit of 180. Stacked text is not turned and keeps the two as they are.
    bool turned = s.vert == doc::TextVert::vert || s.vert == doc::TextVert::vert270;
    float W = turned ? ih : iw, H = turned ? iw : ih;
    return {std::max(W, 12.0f), H};
}

const doc::Blocks& blocks_of(const doc::Document& d, std::uint32_t id) {
    static const doc::Blocks kNone;
    auto it = d.parts.find(id);
    return it == d.parts.end() ? kNone : it->second.blocks;
}

// Lowest edge of the items, measured from the layout's own top and not below 0. It must run before
// the items are turned into place, since it is compared with the height limit in the same unturned
// coordinates.
float content_bottom(const std::vector<Placed>& items) {
    float c = 0;
    for (const auto& it : items) {
        float b;
        if (auto tb = it.turned_bounds())
            b = tb->y + tb->h;
        else if (const auto* l = it.get<placed::Lines>()) {
            const auto& lines = l->para->lines;
            // An empty or out-of-range line span is skipped, because the height sum below would
            // otherwise index past the paragraph's lines.
            if (l->l0 >= lines.size() || l->l1 == 0 || l->l1 > lines.size()) continue;
            b = l->y + lines_height(*l->para, l->l0, l->l1);
        } else if (const auto* r = it.get<placed::Rule>()) {
            b = std::max(r->y0, r->y1);
        } else {
            b = v_span(it).second;
        }
        // One non-finite bottom must not spoil the anchor offset of the whole box.
        if (std::isfinite(b)) c = std::max(c, b);
    }
    return c;
}

void place(std::vector<Placed>& items, const Settings& s, const Rect& rect) {
    auto [W, H] = geometry(s, rect.w, rect.h);
    float C = content_bottom(items);
    // Free space goes above the content: with H 100 and C 40, center shifts by 30 and bottom by
    // 60. The floor of 0 makes content taller than the box start at its top edge instead of
    // sticking out above it.
    float o = s.anchor == doc::props::VAlign::center   ? std::max((H - C) * 0.5f, 0.0f)
              : s.anchor == doc::props::VAlign::bottom ? std::max(H - C, 0.0f)
                                                       : 0.0f;
    TextDirection dir = TextDirection::horizontal;
    float ox = rect.x + s.left, oy = rect.y + s.top + o;
    if (s.vert == doc::TextVert::vert) {
        dir = TextDirection::down;
        // Text turned downwards stacks its lines from right to left, so the anchor offset is taken
        // off the right edge. For upward text the lines stack from left to right and the offset is
        // added to the left edge.
        ox = rect.x + rect.w - s.right - o;
        oy = rect.y + s.top;
    } else if (s.vert == doc::TextVert::vert270) {
        dir = TextDirection::up;
        ox = rect.x + s.left + o;
        oy = rect.y + rect.h - s.bottom;
    }
    for (auto& it : items) it.turn(dir, ox, oy);
}

// Cuts a chain box's full layout at the line holding the resume offset; false when the resume
// paragraph is not in it.
bool cut_at(std::vector<Placed>& items, const doc::Path& path, std::size_t offset) {
    // Distance from the top of the layout to the resume line. While it is unset nothing has been
    // changed, so a false return leaves the items as they were.
    std::optional<float> shift;
    for (const auto& it : items) {
        const auto* l = it.get<placed::Lines>();
        if (!l || !(l->path == path)) continue;
        const auto& lines = l->para->lines;
        if (l->l0 >= lines.size()) continue;
        std::size_t k = l->l0;
        bool found = false;
        for (std::size_t i = l->l0; i < l->l1 && i < lines.size(); ++i)
            if (lines[i].stop > offset) {
                k = i;
                found = true;
                break;
            }
        // An offset at or past the end of the item's lines falls back to its last line.
        if (!found) k = std::max(l->l1 > 0 ? l->l1 - 1 : 0, l->l0);
        if (k >= lines.size()) continue;
        // Line tops are relative to the paragraph, while the item's y belongs to its first shown
        // line l0, so the top of l0 has to be subtracted.
        shift = lines[k].top + l->y - lines[l->l0].top;
        break;
    }
    if (!shift) return false;
    // Half a point of slack keeps the resume line itself, and items level with it, from being
    // dropped by rounding.
    float t = *shift - 0.5f;
    std::vector<Placed> kept;
    for (auto it : items) {
        if (auto* l = it.get<placed::Lines>(); l && l->turn == TextDirection::horizontal) {
            const auto& lines = l->para->lines;
            bool keep = false;
            for (std::size_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
                float top = lines[i].top + l->y - lines[l->l0].top;
                if (top >= t) {
                    // The item now begins at line i, so its y must move to that line's top. With
                    // tops 0, 12 and 24, y 0 and a shift of 24, it becomes y 24 with l0 2, and the
                    // translation below brings it to 0.
                    l->y = top;
                    l->l0 = i;
                    keep = true;
                    break;
                }
            }
            if (!keep) continue;
        } else if (auto tb = it.turned_bounds()) {
            if (tb->y < t) continue;
        } else if (auto* f = it.get<placed::Fill>()) {
            if (!(f->rect.y + f->rect.h > t)) continue;
            // A fill crossing the cut keeps its lower part: y 10 and height 50 with a shift of 24
            // become y 24 and height 36.
            float y2 = std::max(f->rect.y, *shift);
            f->rect.h = std::max(finite_or_zero(f->rect.y + f->rect.h - y2), 0.0f);
            f->rect.y = finite_or_zero(y2);
        } else if (auto* r = it.get<placed::Rule>()) {
            if (std::max(r->y0, r->y1) < t) continue;
        } else if (v_span(it).first < t) {
            continue;
        }
        it.translate(0, -*shift);
        kept.push_back(std::move(it));
    }
    items = std::move(kept);
    return true;
}

// Where the next box of a chain resumes: the first line below the height limit.
std::optional<std::pair<doc::Path, std::size_t>> resume_point(const std::vector<Placed>& items, float H) {
    // The very first line is not tested. Otherwise a box lower than one line would hand its own
    // first line on, and the chain would make no headway.
    bool first = true;
    std::optional<std::pair<float, std::pair<doc::Path, std::size_t>>> best;
    for (const auto& it : items) {
        const auto* l = it.get<placed::Lines>();
        if (!l || l->turn != TextDirection::horizontal) continue;
        const auto& lines = l->para->lines;
        for (std::size_t i = l->l0; i < std::min<std::size_t>(l->l1, lines.size()); ++i) {
            float top = lines[i].top + l->y - lines[l->l0].top;
            if (first) {
                first = false;
                continue;
            }
            if (top + lines[i].height > H + 0.5f) {
                // The highest overflowing line wins, since items need not come in order of height.
                // It is recorded as a paragraph and text offset, not as a y, because the next box
                // may have another width and so other line breaks.
                if (!best || top < best->first) best = {top, {l->path, lines[i].start}};
                break;
            }
        }
    }
    if (!best) return std::nullopt;
    return best->second;
}

}  // namespace

// Maps a box to the story whose text it shows: the head of its chain, or the box's own story when
// it is in no chain.
std::uint32_t shown_story(Ctx& ctx, std::uint32_t id) {
    ctx.chains.build(ctx.doc);
    auto it = ctx.chains.index.find(id);
    if (it == ctx.chains.index.end() || it->second.first >= ctx.chains.chains.size() ||
        ctx.chains.chains[it->second.first].empty())
        return id;
    return ctx.chains.chains[it->second.first].front();
}

// Stacked text ignores the given width. It lays out a copy of the blocks in a column 12 wide with
// a letter spacing of 12, which leaves the document's own paragraphs untouched.
std::vector<Placed> lay(Ctx& ctx, std::uint32_t id, const doc::Blocks& blocks, doc::TextVert vert, std::size_t depth,
                        float width) {
    if (vert != doc::TextVert::stacked)
        return layout_box(ctx, doc::StoryRef::Part(id), blocks, {}, width, depth + 1).items;
    doc::Blocks copy;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            doc::para::Paragraph q = *p;
            q.props.mut().zuvaWrap = false;
            for (auto& r : q.runs) r.props.mut().spacing = 12.0f;
            q.touch();
            copy.push_back(doc::para_block(std::move(q)));
        } else {
            copy.push_back(b);
        }
    }
    return layout_box(ctx, doc::StoryRef::Part(id), copy, {}, 12, depth + 1).items;
}

namespace {

// The line length a box's story needs so that none of its lines wraps (at most the widest page,
// 22 inches): the longest line of the story laid out at that length, and the grid width of its
// tables. Laying out for measuring numbers no list item or equation.
float unwrapped_width(Ctx& ctx, std::uint32_t id, const doc::Blocks& blocks, doc::TextVert vert, std::size_t depth) {
    constexpr float kWidest = 1584.0f;
    float best = 0;
    for (const auto& b : blocks)
        if (const auto* t = b->table()) {
            float grid = 0;
            for (float g : t->grid)
                if (std::isfinite(g)) grid += std::clamp(g, 0.0f, kWidest);
            best = std::max(best, grid);
        }
    // The caller lays the same story out again for real, so the measuring pass must give back the
    // numbering it used up.
    auto saved = std::pair(ctx.counters, ctx.eq);
    std::vector<Placed> items = lay(ctx, id, blocks, vert, depth, kWidest);
    ctx.counters = std::move(saved.first);
    ctx.eq = saved.second;
    best = std::max(best, longest_line(items));
    return std::min(best, kWidest);
}

}  // namespace

std::vector<Placed> box_items(Ctx& ctx, std::uint32_t id, const Rect& rect, std::size_t depth) {
    ctx.chains.build(ctx.doc);
    Settings s = settings_of(ctx.doc, id);
    std::vector<Placed> items;
    auto at = ctx.chains.index.find(id);
    if (at == ctx.chains.index.end()) {
        auto [W, H] = geometry(s, rect.w, rect.h);
        // A refused story yields an empty box. A successful enter has to be paired with the pop
        // after the layout, or the story would stay marked as open.
        if (!ctx.budget.enter(id)) return {};
        ++ctx.boxes;
        const doc::Blocks& story = blocks_of(ctx.doc, id);
        // A box whose lines do not wrap lays them out as long as the longest of them needs.
        if (s.no_wrap && s.vert != doc::TextVert::stacked)
            W = std::max(W, unwrapped_width(ctx, id, story, s.vert, depth));
        items = lay(ctx, id, story, s.vert, depth, W);
        if (!ctx.budget.open.empty()) ctx.budget.open.pop_back();
        // An auto-fit box keeps content below its height limit. This flag and the no-wrap flag
        // have no effect on boxes in a chain.
        if (!s.auto_fit) items = fit_box(items, H);
    } else {
        auto [ci, cj] = at->second;
        auto& laid = ctx.chains.laid;
        if (!laid.count(ci)) {
            std::vector<std::vector<Placed>> lists;
            if (ci < ctx.chains.chains.size() && !ctx.chains.chains[ci].empty()) {
                const auto& chain = ctx.chains.chains[ci];
                std::uint32_t head = chain.front();
                lists.resize(chain.size());
                if (ctx.budget.enter(head)) {
                    ++ctx.boxes;
                    std::set<std::uint32_t> ids(chain.begin(), chain.end());
                    // The whole chain is laid out now, but only this box's rectangle is known, so
                    // the sizes come from the document. A box without a size counts as 0 by 0.
                    auto sizes = ctx.doc.text_box_sizes(ids);
                    auto saved = std::pair(ctx.counters, ctx.eq);
                    std::optional<std::pair<doc::numbering::Counters, std::uint32_t>> after;
                    std::vector<std::tuple<std::uint32_t, doc::TextVert, std::vector<Placed>>> full;
                    std::variant<std::monostate, std::pair<doc::Path, std::size_t>, bool>
                        resume;  // start, at, finished
                    const auto& story = blocks_of(ctx.doc, head);
                    for (std::size_t j = 0; j < chain.size(); ++j) {
                        // Once the story is finished, the remaining boxes keep their empty lists.
                        if (std::holds_alternative<bool>(resume)) continue;
                        Settings bs = settings_of(ctx.doc, chain[j]);
                        auto sz = sizes.count(chain[j]) ? sizes.at(chain[j]) : std::pair<float, float>{0, 0};
                        auto [W, H] = geometry(bs, sz.first, sz.second);
                        std::uint32_t wbits = std::bit_cast<std::uint32_t>(W);
                        // Boxes with the same layout width and direction share one full layout:
                        // widths of 200, 200 and 150 need two. The width is compared bit for bit.
                        auto f = std::find_if(full.begin(), full.end(), [&](const auto& e) {
                            return std::get<0>(e) == wbits && std::get<1>(e) == bs.vert;
                        });
                        if (f == full.end()) {
                            // Each full layout starts from the same numbering, so a list item has
                            // the same number whichever width it is laid out at. The numbering
                            // after the first one is kept and restored at the end, so the story
                            // counts once however many widths it took.
                            ctx.counters = saved.first;
                            ctx.eq = saved.second;
                            auto l = lay(ctx, head, story, bs.vert, depth, W);
                            if (!after) after = std::pair(ctx.counters, ctx.eq);
                            full.emplace_back(wbits, bs.vert, std::move(l));
                            f = full.end() - 1;
                        }
                        // A copy, because cutting changes the items and a later box may need the
                        // full layout again.
                        std::vector<Placed> box = std::get<2>(*f);
                        if (auto* r = std::get_if<std::pair<doc::Path, std::size_t>>(&resume)) {
                            if (!cut_at(box, r->first, r->second)) {
                                resume = true;
                                continue;
                            }
                        }
                        if (auto next = resume_point(box, H))
                            resume = *next;
                        else
                            resume = true;
                        lists[j] = fit_box(box, H);
                    }
                    if (after) {
                        ctx.counters = std::move(after->first);
                        ctx.eq = after->second;
                    }
                    if (!ctx.budget.open.empty()) ctx.budget.open.pop_back();
                }
            }
            laid[ci] = std::move(lists);
        }
        const auto& lists = laid[ci];
        // Copied out, since placing turns the items in place and the stored lists must stay in
        // local coordinates for later calls.
        if (cj < lists.size()) items = lists[cj];
    }
    place(items, s, rect);
    return items;
}

}  // namespace quirewell::layout::textbox

namespace quirewell::layout {

// Runs once per object, so later changes to the links are not picked up. When no box names a next
// one the index stays empty, and each box is laid out by itself.
void Chains::build(const doc::Document& d) {
    if (built) return;
    built = true;
    bool any = std::any_of(d.parts.begin(), d.parts.end(), [](const auto& e) { return e.second.body.next; });
    if (!any) return;
    chains = d.text_box_chains();
    // Maps a box to its chain and its position there. If an id occurs twice, emplace keeps the
    // first place found.
    for (std::size_t i = 0; i < chains.size(); ++i)
        for (std::size_t j = 0; j < chains[i].size(); ++j) index.emplace(chains[i][j], std::pair{i, j});
}

}  // namespace quirewell::layout
