// Box layout: blocks stacked top to bottom in a box that never breaks (table cells, text
// boxes, headers and footers, notes, separators), with floating objects, framed paragraphs and
// floating tables that later text wraps around.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "layout/limits.hpp"
#include "layout/page/borders.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/pass_internal.hpp"
#include "layout/table/table.hpp"
#include "layout/table/table_internal.hpp"

namespace quirewell::layout {
namespace {

using base::finite_or_zero;

}  // namespace

// Cuts a finished list of items to a height without laying anything out again. Fills and rules are
// shortened, unturned text keeps the leading lines that fit, and other items stay whole when they
// start above the limit. The input list is left as it is.
std::vector<Placed> fit_box(const std::vector<Placed>& items, float limit) {
    std::vector<Placed> out;
    // Half a point of tolerance, so rounding does not cost a line: with a limit of 100, a line
    // ending at 100.4 stays and one ending at 100.6 goes.
    float c = limit + 0.5f;
    bool first_piece = true;
    for (const auto& it : items) {
        if (const auto* f = it.get<placed::Fill>()) {
            // Written as a negated comparison so that a position that is not a number drops the
            // item too.
            if (!(c > f->rect.y)) continue;
            placed::Fill g = *f;
            g.rect.h = std::max(finite_or_zero(std::min(g.rect.h, c - g.rect.y)), 0.0f);
            out.push_back(g);
        } else if (const auto* r = it.get<placed::Rule>()) {
            if (!(c > std::min(r->y0, r->y1))) continue;
            placed::Rule g = *r;
            g.y0 = std::min(g.y0, c);
            g.y1 = std::min(g.y1, c);
            out.push_back(g);
        } else if (const auto* l = it.get<placed::Lines>()) {
            const auto& lines = l->para->lines;
            // The lines of a turned piece do not follow each other downwards, so it is kept or
            // dropped whole by the top of its bounds.
            if (auto tb = it.turned_bounds()) {
                if (c > tb->y) out.push_back(it);
                continue;
            }
            // Tested before first_piece is used up, so a piece without lines does not take the
            // exception meant for the first real one.
            if (l->l0 >= lines.size()) continue;
            bool first = first_piece;
            first_piece = false;
            // The first text piece keeps its first line even when that line is too tall, so a very
            // low box still shows some text. Later pieces must fit at least one line.
            if (!first && l->y + lines[l->l0].height > c) continue;
            std::size_t k = l->l0 + 1;
            while (k < l->l1 && k < lines.size() && l->y + lines[k].top - lines[l->l0].top + lines[k].height <= c) ++k;
            placed::Lines g = *l;
            g.l1 = k;
            out.push_back(g);
        } else if (v_span(it).first < c) {
            out.push_back(it);
        }
    }
    return out;
}

// Walks the blocks once with y as the bottom of the flow so far, in coordinates whose origin is
// the box's top left. Floating tables and framed paragraphs are placed at y but do not move it;
// they leave an area in wraps that later blocks avoid. Nested tables come back here through the
// table layout with a greater depth, and prefix is the path that leads to these blocks.
Boxed layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<std::uint32_t>& prefix,
                 float width, std::size_t depth, const para::CellText* cell, const PageFrame* frame) {
    Boxed out;
    bool saved_deleted = ctx.deleted_hidden;
    // Deletions shown in balloons leave the body's text only: balloons are made for the body,
    // so elsewhere the deleted text stays in its line.
    ctx.deleted_hidden = ctx.opt.hide_deleted || (story.body && ctx.opt.screen_balloons);
    const auto& st = ctx.doc.settings;
    // In table cells under these compatibility modes the setting turns contextual spacing off:
    // equal styles in a row then keep their space before and after.
    bool cellcompat =
        cell && st.allowSpaceOfSameStyleInTable && (st.compatMode == 11 || st.compatMode == 12 || st.compatMode == 14);
    std::optional<PageFrame> pf;
    if (frame) pf = *frame;
    float y = 0;
    std::vector<WrapArea> wraps;
    // The rectangles of floating tables, frames and nothing from the ordinary flow; they give
    // float_bottom at the end and are what a further floating table is checked against.
    std::vector<Rect> rects;
    std::optional<FrameRun> run;  // the frame the last framed paragraph went into
    // How many items at the front of out.items lie behind the text. The next ones go in after
    // them, which keeps those of earlier paragraphs underneath.
    std::size_t behind_count = 0;
    std::optional<std::string> prev_style;
    float prev_after = 0;
    bool prev_contextual = false, prev_label = false, prev_after_auto = false;
    // Where the flow stood when it reached the last block; not a number when that block stands
    // outside it (the box's height stands in then, as for a top that is not finite).
    constexpr float kNoTop = std::numeric_limits<float>::quiet_NaN();
    float last_top = kNoTop;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::vector<std::uint32_t> path = prefix;
        path.push_back(std::uint32_t(i));
        // Taken before the last block's own space before is added, so that space counts as part of
        // the block.
        if (i + 1 == blocks.size()) last_top = y;
        if (const auto* t = blocks[i]->table()) {
            // Tables are drawn as deep as the model's walks reach (16 levels): stopped at nine, the
            // cells of a file's deeper tables, which the readers keep, would show none of their text.
            if (depth >= limits::kTableDepth) {
                last_top = kNoTop;
                continue;
            }
            float available = depth == 0 && !cell && ctx.inherited_width ? *ctx.inherited_width : width;
            auto tl = table::layout_table(ctx, story, *t, doc::Path(path), available, depth + 1);
            if (t->props->float_) {
                const auto& f = *t->props->float_;
                // The table's size is made finite and bounded before it is used for placing, as
                // one bad row height would otherwise spread into the wrap areas and the positions
                // after it.
                float W = std::clamp(finite_or_zero(tl.width), 1.0f, 100000.0f), H = 0;
                for (const auto& r : tl.rows) H += r->height;
                H = std::clamp(finite_or_zero(H), 0.0f, 100000.0f);
                // Across as a floating object of the box; down by the rule of floating tables.
                doc::para::Float fl;
                fl.hRel = f.hRel;
                fl.hAlign = f.hAlign;
                // Below compatibility mode 15 a table without a horizontal alignment moves left by
                // its first cell's left margin: x of 20 with a margin of 5 puts the table's edge
                // at 15.
                float shift = !f.hAlign && st.compatMode < 15 ? table::first_cell_left_margin(ctx, *t) : 0.0f;
                fl.x = f.x - shift;
                Rect r = float_rect(pf, fl, 0, width, y, W, H);
                r.y = float_table_y(pf, f, y, H);
                r.w = W;
                r.h = H;
                doc::para::Float edge = fl;  // the left edge of the area the table is placed from
                edge.hAlign.reset();
                edge.x = 0;
                r = clear_of_float_tables(r, f, rects, shift, float_rect(pf, edge, 0, width, y, W, H).x);
                // Text wraps around this area, and float_bottom counts it, while the rows are
                // drawn from the table's own rectangle r.
                Rect grown = float_table_box(r, f);
                wraps.push_back(WrapArea{grown, nullptr, false, doc::para::WrapText::bothSides});
                rects.push_back(grown);
                float ty = r.y;
                std::size_t under = out.items.size();
                for (const auto& row : tl.rows) {
                    table::append_row(out.items, *row, r.x, ty, under);
                    ty += row->height;
                }
                if (i + 1 == blocks.size()) last_top = kNoTop;
                continue;
            }
            // A table in the flow does not wrap; it moves below the areas that cover its top.
            // Moving can bring it into another area, hence the rounds: from y 10, an area from 0
            // to 50 gives 50, then one from 40 to 90 gives 90. The count of 64 bounds the loop.
            for (int n = 0; n < 64 && !wraps.empty(); ++n) {
                float lowest = -kMaxF;
                for (const auto& w : wraps)
                    if (w.rect.y <= y + 0.01f && w.rect.y + w.rect.h > y && w.rect.x < tl.x + tl.width &&
                        w.rect.x + w.rect.w > tl.x)
                        lowest = std::max(lowest, w.rect.y + w.rect.h);
                if (lowest == -kMaxF) break;
                y = lowest;
            }
            std::size_t under = out.items.size();
            for (const auto& row : tl.rows) {
                table::append_row(out.items, *row, tl.x, y, under);
                y += row->height;
            }
            // With no style and no space after remembered, contextual spacing and the merging of
            // spaces do not reach across the table.
            prev_style.reset();
            prev_after = 0;
            continue;
        }
        const auto* p = blocks[i]->para();
        if (!p) {
            if (i + 1 == blocks.size()) last_top = kNoTop;
            continue;
        }
        // A paragraph that shows nothing joins the next one, rather than leave an empty line.
        if (i + 1 < blocks.size() && ctx.folds_away(*p, cell)) continue;
        auto label = ctx.label_of(*p);
        const para::LabelIn* lab = label ? &*label : nullptr;
        const std::uint32_t e0 = ctx.eq;
        // The first layout ignores wrap areas, because the resolved frame and spacing that decide
        // the paragraph's place come out of it. It is laid out again when its frame has another
        // width or when areas reach it.
        SharedPara pl = ctx.para_labelled(*p, cell, {}, lab, width);
        // Later layouts of the paragraph number its equations from where the first one did.
        auto again = [&](std::span<const para::Exclusion> ex, float w) {
            ctx.eq = e0;
            return ctx.para_labelled(*p, cell, ex, lab, w);
        };
        const auto& rp = *pl->rp;
        // A framed paragraph stands outside the flow: y and the prev_ values stay as they are, so
        // the paragraphs around it space themselves as direct neighbours.
        if (rp.frame) {
            const auto& fr = *rp.frame;
            float fw = frame_width(fr, *pl);
            if (std::fabs(fw - width) > 0.01f) pl = again({}, fw);
            if (joins_frame_run(run ? &*run : nullptr, fr, i, wraps) && run->slot < rects.size()) {
                // An equal frame right before: this paragraph goes into it, under the others. In a
                // frame of its own at the same place, each would be drawn over the one before.
                const float x = run->rect.x, top = extend_frame_run(*run, i, fw, pl->height, wraps);
                push_para(out.items, story, doc::Path(path), pl, x, top, fw, 0, pl->lines.size());
                // The frame has grown, so its earlier rectangle is replaced in its slot rather
                // than added a second time.
                rects[run->slot] = run->rect;
            } else {
                float fh = frame_height(fr, *pl);
                doc::para::Float fl = frame_float(fr);
                Rect r = float_rect(pf, fl, 0, width, y, fw, fh);
                push_para(out.items, story, doc::Path(path), pl, r.x, r.y, fw, 0, pl->lines.size());
                run = open_frame_run(fr, i, r, pl->height, wraps);
                // The slot is taken before the push, so it names the rectangle added on the next
                // line.
                run->slot = rects.size();
                rects.push_back(r);
            }
            if (i + 1 == blocks.size()) last_top = kNoTop;
            continue;
        }
        float sb = rp.spaceBefore;
        bool same = prev_style && !cellcompat && *prev_style == rp.style;
        if (same) {
            // The space after was already added to y, so it is taken back here, and the space
            // before shrinks by the same amount: 10 after and 12 before leave 2. Clearing
            // prev_after keeps the merging further down from subtracting it again.
            if (prev_contextual) {
                y -= prev_after;
                sb = std::max(sb - prev_after, 0.0f);
                prev_after = 0;
            }
            if (rp.contextualSpacing && !cellcompat) sb = 0;
        }
        if (i == 0) {
            // Automatic space before vanishes at the top of the box; an explicit one stays.
            if (rp.beforeAuto) sb = 0;
        } else {
            // Between two labelled paragraphs in a row, automatic spacing is dropped on both
            // sides, the earlier one by moving y back.
            if (label && prev_label) {
                if (prev_after_auto) {
                    y -= prev_after;
                    prev_after = 0;
                }
                if (rp.beforeAuto) sb = 0;
            }
            // Neighbouring spaces merge into the larger one. After 8 is already in y, so before 12
            // adds 4 for a gap of 12, and before 6 adds nothing for a gap of 8. With
            // sumParagraphSpacing both count in full.
            if (sb > 0 && prev_after > 0 && !st.sumParagraphSpacing) sb = std::max(sb - prev_after, 0.0f);
            sb = std::max(sb, 0.0f);
        }
        y += sb;
        // Floating objects anchored here.
        RectMap objs;
        // Anchored objects are positioned before the final text layout, so that the paragraph's
        // own lines wrap around them too. The rectangles are kept in objs by object index for
        // place_objects to use.
        if (!p->objects.empty()) {
            auto left =
                left_out_objects(ctx.doc, *p, cell ? &cell->chr : nullptr, ctx.opt.hidden_text, ctx.deleted_hidden);
            for (std::size_t k = 0; k < p->objects.size(); ++k) {
                const auto& o = p->objects[k];
                const auto* fl = o.float_();
                if (!fl || fl->wrap == doc::para::Wrap::inline_ || fl->hidden || (k < left.size() && left[k])) continue;
                auto [w, h] = object_size(o);
                Rect r = float_rect(pf, *fl, 0, width, y, w, h);
                objs[k] = r;
                auto outline = contour::wrap_outline(o, ctx.doc.media, ctx.cache.outlines);
                std::optional<std::vector<contour::Pt>> polygon;
                if (outline && *outline) polygon = **outline;
                if (auto a = wrap_area(r, *fl, polygon)) wraps.push_back(std::move(*a));
            }
        }
        if (!wraps.empty()) {
            // Areas from earlier blocks count here as well as the paragraph's own. They are passed
            // relative to its top left, and no second layout is made when none apply.
            auto ex = rel_exclusions(wraps, 0, y);
            if (!ex.empty()) pl = again(ex, width);
        }
        // A piece is placed by the top of its first line, which may stand below the paragraph's
        // top. Objects get the paragraph's own y separately through the anchor.
        float top = pl->lines.empty() ? 0.0f : std::max(pl->lines[0].top, 0.0f);
        push_para(out.items, story, doc::Path(path), pl, 0, y + top, width, 0, pl->lines.size(), !p->objects.empty());
        if (!p->objects.empty()) {
            AnchorFrame anchor{0, width, cell ? &cell->chr : nullptr, pf, y};
            auto [behind, front] = place_objects(ctx, story, 0, y + top, doc::Path(path), *p, *pl, 0, pl->lines.size(),
                                                 anchor, objs, depth);
            std::size_t at = std::min(behind_count, out.items.size());
            out.items.insert(out.items.begin() + std::ptrdiff_t(at), std::make_move_iterator(behind.begin()),
                             std::make_move_iterator(behind.end()));
            behind_count += behind.size();
            for (auto& it : front) out.items.push_back(std::move(it));
        }
        // Automatic space after is dropped at the end of the box, so it does not add to the
        // height.
        float after = rp.afterAuto && i + 1 == blocks.size() ? 0.0f : rp.spaceAfter;
        y += pl->height + after;
        prev_style = rp.style;
        prev_after = after;
        prev_contextual = rp.contextualSpacing && !cellcompat;
        prev_label = label.has_value();
        prev_after_auto = rp.afterAuto;
    }
    // The height covers the flow alone. How far frames and floating tables reach is given apart in
    // float_bottom, and the caller has both.
    out.height = std::isfinite(y) ? std::max(y, 0.0f) : 0.0f;
    out.last_top = std::isfinite(last_top) ? std::max(last_top, 0.0f) : out.height;
    float float_bottom = 0;
    for (const auto& r : rects)
        if (std::isfinite(r.y + r.h)) float_bottom = std::max(float_bottom, r.y + r.h);
    out.float_bottom = float_bottom;
    // The context is shared with the layouts that follow, so the flag set at the top must be put
    // back on the way out; an early return added above would have to do the same.
    ctx.deleted_hidden = saved_deleted;
    stack_objects(out.items);
    return out;
}

// Lays out a note separator as an ordinary box, then draws a line across the place its separator
// objects take up in the text, since these are kept as opaque runs.
Boxed sep_box(Ctx& ctx, const doc::Blocks& blocks, float width) {
    Boxed out = layout_box(ctx, doc::StoryRef::Part(kNoStory), blocks, {}, width, 0);
    // Collected apart and added after the loop, as growing out.items while walking it could
    // invalidate the item in hand.
    std::vector<Placed> rules;
    for (const Placed& item : out.items) {
        const auto* l = item.get<placed::Lines>();
        // The path must be a single index because it is used to look the paragraph up in blocks;
        // text inside tables is passed over.
        if (!l || l->path.size() != 1 || l->turn != TextDirection::horizontal || l->path.ix[0] >= blocks.size())
            continue;
        const auto* p = blocks[l->path.ix[0]]->para();
        const para::ParaLayout& pl = *l->para;
        if (!p || l->l0 >= pl.lines.size()) continue;
        const float top0 = pl.lines[l->l0].top;
        for (std::size_t li = l->l0; li < l->l1 && li < pl.lines.size(); ++li) {
            const para::Line& ln = pl.lines[li];
            for (std::size_t k = ln.c0; k < ln.c1 && k < pl.clusters.size(); ++k) {
                const para::ClKind& kind = pl.clusters[k].kind;
                if (kind.tag != para::ClKind::Object || kind.object >= p->objects.size()) continue;
                const auto* op = p->objects[kind.object].as<doc::para::obj::Opaque>();
                // The run must match one of these strings exactly; a run with further content or
                // properties gets no line here.
                if (!op || op->format != "docx" ||
                    (op->xml != "<w:r><w:separator/></w:r>" && op->xml != "<w:r><w:continuationSeparator/></w:r>"))
                    continue;
                const std::size_t i = k - ln.c0;
                float a = 0, b = 0;
                // When the line has visual positions, they give the object's left edge and width.
                // Otherwise its edges are the cluster positions i and i + 1, counted from the
                // line's first cluster.
                if (!ln.extras().vis.empty()) {
                    if (i >= ln.extras().vis.size()) continue;
                    a = ln.extras().vis[i].x;
                    b = a + ln.extras().vis[i].w;
                } else {
                    if (i + 1 >= ln.xs.size()) continue;
                    a = ln.xs.at(i, pl.clusters, ln.c0);
                    b = ln.xs.at(i + 1, pl.clusters, ln.c0);
                }
                const float y = l->y + ln.top - top0 + ln.height / 2;
                rules.push_back(placed::Rule{l->x + std::min(a, b), y, l->x + std::max(a, b), y, hairline()});
            }
        }
    }
    for (auto& r : rules) out.items.push_back(std::move(r));
    return out;
}

}  // namespace quirewell::layout
