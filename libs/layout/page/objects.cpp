// Placing the objects anchored in a paragraph's lines: pictures, graphics, shapes, groups and
// canvases with their rotation and flips, an object frame each, and text-box content.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/numeric.hpp"
#include "doc/drawing/shape_look.hpp"
#include "layout/display/lines.hpp"
#include "layout/display/lines_internal.hpp"
#include "layout/page/floats.hpp"
#include "layout/textbox/textbox.hpp"

namespace quirewell::layout {
namespace {

using namespace doc::para;

using base::finite_or_zero;

float norm_angle(float deg) {
    if (!std::isfinite(deg)) return 0;
    float a = std::fmod(deg, 360.0f);
    if (a < 0) a += 360;
    return a >= 0 && a < 360 ? a : 0.0f;
}

Spin own_spin(const Float& fl) {
    Spin s;
    s.deg = norm_angle(fl.rot);
    s.flip_h = fl.flipH;
    s.flip_v = fl.flipV;
    return s;
}

// The text box a shape shows, when its story is a text-box part.
std::optional<std::uint32_t> box_story(const doc::Document& d, const InlineObject& o) {
    const auto* s = o.as<obj::Shape>();
    if (!s || !s->story) return std::nullopt;
    auto it = d.parts.find(*s->story);
    if (it == d.parts.end() || it->second.kind != doc::PartKind::textBox) return std::nullopt;
    return *s->story;
}

// Moves a rectangle's centre as the parent turn and flips move it about the parent's centre.
Rect turned_about(const Rect& r, const Spin& parent, Point centre) {
    float t = norm_angle(parent.deg) * 0.017453292f;
    float sh = parent.flip_h ? -1.0f : 1.0f, sv = parent.flip_v ? -1.0f : 1.0f;
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    float dx = cx - centre.x, dy = cy - centre.y;
    float nx = centre.x + std::cos(t) * sh * dx - std::sin(t) * sv * dy;
    float ny = centre.y + std::sin(t) * sh * dx + std::cos(t) * sv * dy;
    return {finite_or_zero(r.x + nx - cx), finite_or_zero(r.y + ny - cy), std::max(finite_or_zero(r.w), 0.0f),
            std::max(finite_or_zero(r.h), 0.0f)};
}

}  // namespace

std::vector<Placed> float_items(const InlineObject& o, const Rect& rect, const Spin& parent, Point centre,
                                doc::StoryRef story, const doc::Path& path, std::size_t off) {
    std::vector<Placed> out;
    const Float* fl = o.float_();
    if (!fl) return out;
    Spin own = own_spin(*fl);
    Spin comb;
    float own_deg = parent.flip_h != parent.flip_v ? -own.deg : own.deg;
    comb.deg = norm_angle(parent.deg + own_deg);
    comb.flip_h = own.flip_h != parent.flip_h;
    comb.flip_v = own.flip_v != parent.flip_v;
    Rect r = turned_about(rect, parent, centre);
    if (const auto* im = o.as<obj::Image>()) {
        out.push_back(placed::Image{r, im->media, im->crop, story, path, off, comb});
    } else if (const auto* g = o.as<obj::Graphic>()) {
        out.push_back(placed::Graphic{r, g->graphic, story, path, off, comb});
    } else if (const auto* s = o.as<obj::Shape>()) {
        out.push_back(placed::Shape{r, s->kind, s->fill, s->stroke, s->stroke_width, s->freeform, s->effects, comb,
                                    s->extra, s->gradient});
    } else if (const auto* g = o.as<obj::Group>()) {
        Point c{r.x + r.w / 2, r.y + r.h / 2};
        std::vector<Placed> members;
        for (const auto& [mr, member] : o.group_rects_in(r)) {
            const Float* mf = member->float_();
            if (mf && mf->hidden) continue;
            Rect m{finite_or_zero(mr.x), finite_or_zero(mr.y), std::max(finite_or_zero(mr.w), 0.0f),
                   std::max(finite_or_zero(mr.h), 0.0f)};
            for (auto& it : float_items(*member, m, comb, c, story, path, off)) members.push_back(std::move(it));
        }
        if (g->canvas) {
            placed::Shape bg;
            bg.rect = r;
            bg.fill = g->canvas->fill;
            bg.stroke = g->canvas->stroke;
            bg.stroke_width = g->canvas->strokeWidth;
            bg.spin = comb;
            out.push_back(std::move(bg));
            out.push_back(placed::Clip{r, comb, std::move(members)});
        } else {
            for (auto& m : members) out.push_back(std::move(m));
        }
    }
    return out;
}

std::pair<std::vector<Placed>, std::vector<Placed>> place_objects(Ctx& ctx, doc::StoryRef story, float x0, float y0,
                                                                  const doc::Path& path, const Paragraph& p,
                                                                  const para::ParaLayout& pl, std::size_t l0,
                                                                  std::size_t l1, const AnchorFrame& anchor,
                                                                  const RectMap& rects, std::size_t depth) {
    std::pair<std::vector<Placed>, std::vector<Placed>> out;
    auto& [behind, front] = out;
    if (l0 >= pl.lines.size() || p.objects.empty()) return out;
    auto left = left_out_objects(ctx.doc, p, anchor.cell_chars, ctx.opt.hidden_text, ctx.deleted_hidden);
    std::size_t end = std::min(std::max(l0, l1), pl.lines.size());
    for (std::size_t li = l0; li < end; ++li) {
        const auto& line = pl.lines[li];
        for (std::size_t c = line.c0; c < line.c1 && c < pl.clusters.size(); ++c) {
            const auto& cl = pl.clusters[c];
            if (cl.kind.tag != para::ClKind::Object) continue;
            std::size_t k = cl.kind.object;
            if (k >= p.objects.size() || (k < left.size() && left[k])) continue;
            const auto& o = p.objects[k];
            const Float* fl = o.float_();
            if (!fl || fl->hidden) continue;
            Rect r;
            if (fl->wrap == Wrap::inline_) {
                std::size_t i = c - line.c0;
                float cx = !line.extras().vis.empty()
                               ? (i < line.extras().vis.size() ? line.extras().vis[i].x : 0.0f)
                               : (i < line.xs.size() ? line.xs.at(i, pl.clusters, line.c0) : 0.0f);
                // Raised or lowered with its run, as the display list draws it: on the bare baseline
                // the object's frame (selection, handles) would stand off the picture drawn.
                float baseline = line.baseline - pl.lines[l0].top + y0 - display::object_shift(pl, cl);
                r = display::inline_rect(&o, cx + x0, baseline, cl.adv, cl.obj_h);
            } else if (auto it = rects.find(k); it != rects.end()) {
                r = it->second;
            } else {
                auto [w, h] = object_size(o);
                r = float_rect(anchor.page, *fl, anchor.col_x, anchor.col_w, anchor.para_y, w, h);
            }
            auto& dest = fl->wrap == Wrap::behindText ? behind : front;
            const std::size_t first = dest.size();
            for (auto& it : float_items(o, r, Spin(), {0, 0}, story, path, cl.start)) dest.push_back(std::move(it));
            placed::Object ob{r,        own_spin(*fl), story,    path,
                              cl.start, std::nullopt,  fl->wrap, {anchor.col_x, anchor.para_y}};
            if (auto tb = box_story(ctx.doc, o)) ob.text_box = textbox::shown_story(ctx, *tb);
            front.push_back(std::move(ob));
            // Text-box content.
            if (o.is<obj::Group>()) {
                Spin gs = own_spin(*fl);
                Point centre{r.x + r.w / 2, r.y + r.h / 2};
                for (const auto& [mr, member] : o.group_rects_in(r)) {
                    // A hidden member draws nothing, its text included.
                    const Float* mf = member->float_();
                    if (mf && mf->hidden) continue;
                    auto tb = box_story(ctx.doc, *member);
                    if (!tb) continue;
                    Rect m = turned_about(mr, gs, centre);
                    for (auto& it : textbox::box_items(ctx, *tb, m, depth)) dest.push_back(std::move(it));
                }
            } else if (auto tb = box_story(ctx.doc, o)) {
                for (auto& it : textbox::box_items(ctx, *tb, r, depth)) dest.push_back(std::move(it));
            }
            // Everything the object drew (a text box's own objects too) moves as one when the
            // page is put in stacking order; the frame item of an object behind the text stays
            // with the text. Every floating object in front of the text takes part, so that it
            // is drawn over all of the text; one without a stacking number over the numbered ones.
            std::optional<placed::Stack> stack;
            if (fl->is_floating() && (fl->relativeHeight || &dest == &front))
                stack = placed::Stack{fl->relativeHeight.value_or(UINT32_MAX), &dest == &behind};
            for (std::size_t i = first; i < dest.size(); ++i) dest[i].set_stack(stack);
        }
    }
    return out;
}

namespace {

// The items in stacking order, or nothing when they are in order already. Objects behind the
// text change places among themselves, lowest number first; objects in front of the text are
// drawn after everything else of the list (the text of later paragraphs included), lowest
// number first.
std::optional<std::vector<Placed>> stacked(const std::vector<Placed>& items) {
    struct Run {
        std::size_t begin = 0, end = 0;
        placed::Stack key;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < items.size();) {
        const auto k = items[i].stack();
        if (!k) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (; j < items.size(); ++j) {
            const auto kj = items[j].stack();
            if (!kj || kj->height != k->height || kj->behind != k->behind) break;
        }
        runs.push_back({i, j, *k});
        i = j;
    }
    if (runs.empty()) return std::nullopt;
    // For each run behind the text, the run whose items take its place: those runs in stable
    // order of their numbers. The runs in front, in stable order of their numbers, go last.
    std::vector<std::size_t> order(runs.size());
    std::vector<std::size_t> behind_slots, front;
    for (std::size_t r = 0; r < runs.size(); ++r) (runs[r].key.behind ? behind_slots : front).push_back(r);
    const auto by_height = [&](std::size_t a, std::size_t b) { return runs[a].key.height < runs[b].key.height; };
    std::vector<std::size_t> sorted = behind_slots;
    std::stable_sort(sorted.begin(), sorted.end(), by_height);
    for (std::size_t k = 0; k < behind_slots.size(); ++k) order[behind_slots[k]] = sorted[k];
    std::stable_sort(front.begin(), front.end(), by_height);
    // The items' new order as indices into the list.
    std::vector<std::size_t> at;
    at.reserve(items.size());
    std::size_t r = 0;
    for (std::size_t i = 0; i < items.size();) {
        if (r < runs.size() && i == runs[r].begin) {
            if (runs[r].key.behind) {
                const Run& from = runs[order[r]];
                for (std::size_t k = from.begin; k < from.end; ++k) at.push_back(k);
            }
            i = runs[r].end;
            ++r;
        } else {
            at.push_back(i++);
        }
    }
    for (std::size_t f : front)
        for (std::size_t k = runs[f].begin; k < runs[f].end; ++k) at.push_back(k);
    bool moved = false;
    for (std::size_t i = 0; i < at.size() && !moved; ++i) moved = at[i] != i;
    if (!moved) return std::nullopt;
    std::vector<Placed> out;
    out.reserve(items.size());
    for (std::size_t i : at) out.push_back(items[i]);
    return out;
}

}  // namespace

void stack_objects(std::vector<Placed>& items) {
    if (auto s = stacked(items)) items = std::move(*s);
}

void stack_objects(ItemList& items) {
    if (auto s = stacked(items.get())) items = std::move(*s);
}

void stack_objects(ItemList& items, const PageMemo* before, PageMemo& now) {
    const auto* key = &items.get();
    if (before == &now) {
        // The memo is kept: an entry found is marked as this pass's.
        if (auto it = now.stacked.find(key); it != now.stacked.end()) {
            if (it->second.pass != now.pass) ++now.reused;
            it->second.pass = now.pass;
            items = it->second.to;
            return;
        }
        before = nullptr;
    }
    PageMemo::Stacked entry{items, items, now.pass};
    const PageMemo::Stacked* known = nullptr;
    if (before)
        if (auto it = before->stacked.find(key); it != before->stacked.end()) known = &it->second;
    if (known) {
        entry.to = known->to;
        ++now.reused;
    } else if (auto s = stacked(items.get())) {
        entry.to = std::move(*s);
    }
    items = entry.to;
    now.stacked.insert_or_assign(key, std::move(entry));
}

}  // namespace quirewell::layout
