/*
 * Turns a laid-out page into drawing commands. `page_display` passes the header, footer and body
 * lists through `list_display`, which hands each item to `item_in`, except that lines in a
 * clipping cell are wrapped in a `Clip` and the text of a warped box is bent as one whole by
 * `warped_text`. `item_in` calls itself for the children of a clip group and passes the rotation
 * gathered so far down with them. `change_bars` comes last, so its marks lie over the body.
 * `object_display` uses the same steps to preview one object with its text.
 */
#include "layout/display/page.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/display/draw_internal.hpp"
#include "layout/display/lines.hpp"
#include "layout/display/lines_internal.hpp"
#include "layout/display/objects.hpp"
#include "layout/page/records.hpp"
#include "layout/wordart/wordart.hpp"

namespace quirewell::layout::display {
namespace {

// Whether a character of a quarter-turned line stays upright (East Asian scripts).
bool upright_in_turned_line(char32_t c) {
    // Both ends of a range are included. Characters in the gaps turn with the line: the long-vowel
    // mark 0x30FC falls between 0x30FB and 0x30FD, and the brackets 0x3008 to 0x3011 between
    // 0x3007 and 0x3012.
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x1100, 0x11FF}, {0x2E80, 0x2FFF}, {0x3001, 0x3007},  {0x3012, 0x3013}, {0x3020, 0x302F}, {0x3031, 0x303F},
        {0x3040, 0x30FB}, {0x30FD, 0x30FF}, {0x3100, 0x4DBF},  {0x4E00, 0x9FFF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF},
        {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF01, 0xFF07},  {0xFF0A, 0xFF0C}, {0xFF0E, 0xFF3A}, {0xFF3C, 0xFF3C},
        {0xFF3E, 0xFF5A}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFF}};
    for (auto [a, b] : kRanges)
        if (c >= a && c <= b) return true;
    return false;
}

// The shadow of a shape placed with a spin keeps its direction on the page.
doc::effects::ShapeEffects corrected(doc::effects::ShapeEffects fx, const geom::Spin& parent, const geom::Spin& own) {
    if (fx.shadow && !fx.shadow->rotWithShape) {
        // The shape is drawn inside its own spin and that of the enclosing clip groups, so the
        // angle is restated against both together. With `own` alone, a shadow in a turned group
        // would turn with the group.
        auto c = combined_spin(parent, own);
        if (spin_has_effect(c)) fx.shadow->angle = shadow_angle(fx.shadow->angle, c);
    }
    return fx;
}

// Glyph runs of a clockwise-turned line with their East Asian glyphs stood upright.
void upright(DrawList& list) {
    DrawList out;
    out.reserve(list.size());
    for (auto& d : list) {
        auto* g = std::get_if<Glyphs>(&d);
        // Each glyph needs its own text range to tell which character it shows. Runs without one
        // range per glyph, and commands that are not glyph runs, pass through unchanged.
        if (!g || g->ranges.size() != g->glyphs.size()) {
            out.push_back(std::move(d));
            continue;
        }
        std::vector<char> up(g->glyphs.size(), 0);
        std::vector<char32_t> first(g->glyphs.size(), 0);
        bool any = false;
        for (std::size_t i = 0; i < g->glyphs.size(); ++i) {
            auto [a, b] = g->ranges[i];
            // A glyph whose range is empty, runs past the text or cuts a character in two keeps
            // `up` at 0 and so turns with the line.
            if (a >= b || b > g->text.size() || !base::utf8::is_boundary(g->text, a) ||
                !base::utf8::is_boundary(g->text, b))
                continue;
            // The first character of the range decides for the whole glyph, even when the glyph
            // covers several characters.
            first[i] = base::utf8::decode(g->text, a).cp;
            up[i] = upright_in_turned_line(first[i]);
            any = any || up[i];
        }
        if (!any) {
            out.push_back(std::move(d));
            continue;
        }
        // Builds a run from glyphs i0 up to but not including i1, with the same look and only the
        // text those glyphs cover, so that the split runs still carry their words.
        auto sub = [&](std::size_t i0, std::size_t i1) {
            Glyphs s;
            s.face = g->face, s.size = g->size, s.opacity = g->opacity, s.bold = g->bold, s.italic = g->italic;
            s.color = g->color, s.bg = g->bg, s.link = g->link;
            // The smallest start and largest end are searched for, so the ranges need not be in
            // ascending order.
            std::size_t lo = SIZE_MAX, hi = 0;
            for (std::size_t i = i0; i < i1; ++i)
                lo = std::min(lo, g->ranges[i].first), hi = std::max(hi, g->ranges[i].second);
            s.glyphs.assign(g->glyphs.begin() + i0, g->glyphs.begin() + i1);
            if (lo <= hi && hi <= g->text.size() && base::utf8::is_boundary(g->text, lo) &&
                base::utf8::is_boundary(g->text, hi))
                s.text = g->text.substr(lo, hi - lo);
            // Ranges are moved to count from the start of the cut text: 6-9 and 9-12 become 0-3
            // and 3-6 over a text of 6 bytes.
            for (std::size_t i = i0; i < i1; ++i)
                s.ranges.emplace_back(g->ranges[i].first >= lo ? g->ranges[i].first - lo : 0,
                                      g->ranges[i].second >= lo ? g->ranges[i].second - lo : 0);
            return s;
        };
        for (std::size_t i = 0; i < g->glyphs.size();) {
            // Finds the end of a stretch with equal flags. Flags 0 0 1 1 0 give one run of two
            // glyphs, two single upright glyphs, then a run of one.
            std::size_t j = i;
            while (j < g->glyphs.size() && up[j] == up[i]) ++j;
            if (!up[i]) {
                out.push_back(sub(i, j));
            } else {
                for (std::size_t k = i; k < j; ++k) {
                    Glyphs s = sub(k, k + 1);
                    const auto& o = g->glyphs[k];
                    float dd = k + 1 < g->glyphs.size() ? g->glyphs[k + 1].x - o.x : 0;
                    // The distance to the next glyph serves as the width. It is replaced by the
                    // font size for the last glyph of the run, and when the distance is not
                    // positive or is at least twice the size: at size 10 a distance of 12 is kept,
                    // while 25 becomes 10.
                    float d = dd > 0 && dd < 2 * g->size ? dd : g->size;
                    char32_t c = first[k];
                    // The ideographic and fullwidth commas and full stops sit at the lower left of
                    // their square. Stood upright in a vertical line they belong at the upper
                    // right, hence the shift right and up by 0.55 of the size.
                    if (c == U'\u3001' || c == U'\u3002' || c == U'\uFF0C' || c == U'\uFF0E') {
                        s.glyphs[0].x += 0.55f * g->size;
                        s.glyphs[0].y -= 0.55f * g->size;
                    }
                    // The spin of 270 undoes the quarter turn that `item_in` puts around the whole
                    // line. Its centre is the middle of the glyph's width, a little above the
                    // baseline: at size 10, with the glyph at (100, 50) and a width of 10, it is
                    // (105, 46.2).
                    out.push_back(Spun{{std::move(s)}, raw_spin(270), o.x + 0.5f * d, o.y - 0.38f * g->size});
                }
            }
            i = j;
        }
    }
    list = std::move(out);
}

// Whether a clipping table cell clips a piece of text: the text lies inside that cell.
bool clips(const placed::Cell& cell, const placed::Lines& lines) {
    if (!cell.clip || !(cell.story == lines.story)) return false;
    const auto& table = cell.table.ix;
    const auto& at = lines.path.ix;
    // The path of the text must start with the table's path, followed by row and cell. For table
    // {4}, row 2, cell 1, the path {4, 2, 1, 0} matches and {4, 2, 3, 0} does not. Longer paths
    // match too, so text of a table nested in the cell is clipped as well. The size test must stay
    // first, as it guards the two index reads.
    return at.size() >= table.size() + 2 && std::equal(table.begin(), table.end(), at.begin()) &&
           at[table.size()] == cell.row && at[table.size() + 1] == cell.cell;
}

// A text box whose shape bends its text: its story, frame and warp.
struct WarpedBox {
    std::uint32_t story;
    Rect rect;
    doc::wordart::TextWarp warp;
};

// The placed object only says where it stands in the document, so the warp is looked up there
// through story, path and offset. An object that can't be found, or is no shape, is left out and
// its text is drawn flat.
std::vector<WarpedBox> warped_boxes(const doc::Document& d, const std::vector<Placed>& items) {
    std::vector<WarpedBox> out;
    for (const auto& it : items) {
        const auto* o = it.get<placed::Object>();
        if (!o || !o->text_box) continue;
        const auto* p = d.para(o->story, o->path);
        const auto* obj = p ? p->object_at(o->off) : nullptr;
        const auto* shape = obj ? obj->as<doc::para::obj::Shape>() : nullptr;
        // The plain presets bend nothing: such a box's lines are drawn as any text box's.
        if (shape && shape->extra.warp && shape->extra.warp->preset != "textPlain" &&
            shape->extra.warp->preset != "textNoShape")
            out.push_back({*o->text_box, o->rect, *shape->extra.warp});
    }
    return out;
}

// The `Lines` items of a story, in their order.
std::vector<const Placed*> story_lines(const std::vector<Placed>& items, doc::StoryRef story) {
    // The pointers lead into `items`, so that vector must stay unchanged while the result is in
    // use.
    std::vector<const Placed*> out;
    for (const auto& it : items)
        if (const auto* l = it.get<placed::Lines>(); l && l->story == story) out.push_back(&it);
    return out;
}

// The text of a warped box (its story's `Lines` items) as outlines bent over the box's inner
// rectangle; unbent when the warp cannot be built.
void warped_text(const doc::Document& d, std::span<const Placed* const> items, const Rect& rect,
                 const doc::wordart::TextWarp& text_warp, const DisplayOptions& options, float opacity, DrawList& out) {
    DrawList local;
    // The text is first drawn flat, exactly as unwarped text would be, and its commands are then
    // turned into outlines.
    for (const Placed* it : items) item_in(d, *it, options, {}, opacity, local);
    std::vector<ZuvaArt> outlines;
    std::vector<bool> bent(local.size(), false);  // whether a command went into the outlines
    std::optional<fonts::PathBounds> bounds;
    for (std::size_t i = 0; i < local.size(); ++i) {
        auto& c = local[i];
        ZuvaArt z;
        // A run without a face or with zero opacity has no outline to bend. It stays unmarked in
        // `bent` and is passed on at the end.
        if (auto* g = std::get_if<Glyphs>(&c); g && g->face && g->opacity > 0) {
            std::vector<wordart::PlacedGlyph> placed;
            for (const auto& gp : g->glyphs) placed.push_back({gp.id, gp.x, gp.y});
            z.path = wordart::glyph_path(*g->face, placed, g->italic, g->size);
            z.opacity = g->opacity;
            z.color = g->color;
        } else if (const auto* a = std::get_if<ZuvaArt>(&c)) {
            z = *a;  // copied: the text is drawn unbent from `local` when the warp cannot be built
        } else {
            continue;
        }
        // One box is gathered around all outlines, so that every line of the text is bent as part
        // of a single figure. An outline without bounds does not widen it.
        if (auto b = fonts::path_bounds(z.path)) {
            if (!bounds)
                bounds = b;
            else
                bounds = fonts::PathBounds{std::min(bounds->x_min, b->x_min), std::min(bounds->y_min, b->y_min),
                                           std::max(bounds->x_max, b->x_max), std::max(bounds->y_max, b->y_max)};
        }
        outlines.push_back(std::move(z));
        bent[i] = true;
    }
    std::optional<wordart::Warp> warp;
    if (bounds) {
        float tw = float(bounds->x_max - bounds->x_min), th = float(bounds->y_max - bounds->y_min);
        using base::finite_or_zero;
        // The inset is 7.2 at the left and right and 3.6 at the top and bottom: a box of 200 by
        // 100 leaves 185.6 by 92.8. The floor of 1 keeps a tiny box from giving a negative size.
        const float w = finite_or_zero(std::max(rect.w - 14.4f, 1.0f));
        const float h = finite_or_zero(std::max(rect.h - 7.2f, 1.0f));
        // The last argument is the flat text's height divided by its width; the floor of 0.001
        // avoids dividing by zero for text without width.
        warp = wordart::Warp::new_(text_warp, finite_or_zero(rect.x + 7.2f), finite_or_zero(rect.y + 3.6f), w, h,
                                   th / std::max(tw, 0.001f));
    }
    if (!warp) {
        for (auto& c : local) out.push_back(std::move(c));
        return;
    }
    // A warp is built only when `bounds` is set, so reading `bounds` here needs no further test.
    for (auto& z : outlines) {
        z.path = wordart::warp_path(z.path, *warp, float(bounds->x_min), float(bounds->y_min),
                                    float(bounds->x_max - bounds->x_min), float(bounds->y_max - bounds->y_min));
        out.push_back(std::move(z));
    }
    // Everything else follows unbent: decorations, and the runs that paint nothing but carry the
    // text of runs drawn by their effects (for search and export).
    for (std::size_t i = 0; i < local.size(); ++i)
        if (!bent[i]) out.push_back(std::move(local[i]));
}

void list_display(const doc::Document& d, const std::vector<Placed>& items, const DisplayOptions& options,
                  float opacity, DrawList& out) {
    auto warped = warped_boxes(d, items);
    // Runs parallel to `warped`: entry k tells whether the text of box k has been drawn.
    std::vector<bool> drawn(warped.size(), false);
    std::vector<const placed::Cell*> cells;
    // Clipping cells are gathered before anything is drawn, so a cell clips its lines wherever it
    // stands in the list.
    for (const auto& it : items)
        if (const auto* c = it.get<placed::Cell>(); c && c->clip) cells.push_back(c);
    for (const auto& it : items) {
        const auto* l = it.get<placed::Lines>();
        // Clipped cells come first: a warped box's lines inside one are clipped, not bent.
        const placed::Cell* cell = nullptr;
        if (l)
            for (const auto* c : cells)
                if (clips(*c, *l)) {
                    // The first matching cell in list order wins, and the lines get only that one
                    // clip.
                    cell = c;
                    break;
                }
        if (cell) {
            DrawList inner;
            item_in(d, it, options, {}, opacity, inner);
            out.push_back(Clip{std::move(inner), cell->rect});
            continue;
        }
        if (l && !l->story.body && !warped.empty()) {
            auto w =
                std::find_if(warped.begin(), warped.end(), [&](const WarpedBox& b) { return b.story == l->story.id; });
            if (w != warped.end()) {
                std::size_t k = std::size_t(w - warped.begin());
                // The first `Lines` item of a warped story draws the whole story, since the warp
                // needs the extent of all its text. Of three such items, the second and third draw
                // nothing.
                if (!drawn[k]) warped_text(d, story_lines(items, l->story), w->rect, w->warp, options, opacity, out);
                drawn[k] = true;
                continue;
            }
        }
        item_in(d, it, options, {}, opacity, out);
    }
}

void change_bars(const doc::Document& d, const Page& page, const DisplayOptions& options, float opacity,
                 DrawList& out) {
    const auto& mo = options.markup_options;
    if (!options.markup || !(mo.insertionsDeletions || mo.formatting) || mo.changedLines == ChangeBar::none) return;
    // `outside` means the right side only on odd pages of a document with mirrored margins: page 3
    // gets its bars at the right, page 4 at the left. Without mirrored margins it is the left on
    // both.
    bool right = mo.changedLines == ChangeBar::right ||
                 (mo.changedLines == ChangeBar::outside && d.settings.mirrorMargins && page.number % 2 == 1);
    // The bar stands 9 outside the body: for a body at 72 with width 468, at 549 on the right or
    // 63 on the left.
    float bx = right ? page.body.x + page.body.w + 9 : page.body.x - 9;
    Rgb colour = mo.changedLinesColor.value_or(Rgb{80, 80, 80});
    for (const auto& it : page.items) {
        const auto* l = it.get<placed::Lines>();
        if (!l || l->turn != doc::props::TextDirection::horizontal) continue;
        const auto* p = d.para(l->story, l->path);
        const auto& pl = *l->para;
        // The test on `l0` guards the read of the first line's top below.
        if (!p || l->l0 >= pl.lines.size()) continue;
        // A change to the paragraph mark itself is shown only at the line that ends the paragraph,
        // whereas a change to the paragraph's formatting marks all its lines.
        bool whole =
            (mo.insertionsDeletions && (p->mark->ins || p->mark->del)) || (mo.formatting && p->mark->fmt_change);
        bool all_lines = mo.formatting && p->props->fmtChange;
        const float top0 = pl.lines[l->l0].top;
        for (std::size_t i = l->l0; i < l->l1 && i < pl.lines.size(); ++i) {
            const auto& ln = pl.lines[i];
            bool bar = all_lines;
            // Stops at the first changed cluster, as one is enough for a bar. A cluster whose
            // style index is out of range counts as unchanged.
            for (std::size_t k = ln.c0; !bar && k < ln.c1 && k < pl.clusters.size(); ++k) {
                std::uint32_t st = pl.clusters[k].style;
                if (st >= pl.styles.size()) continue;
                const auto& rc = *pl.styles[st].rc;
                bar = (mo.insertionsDeletions && (rc.ins || rc.del)) || (mo.formatting && rc.fmt);
            }
            if (!bar && whole && ln.end == para::LineEnd::Para) bar = true;
            if (!bar) continue;
            // Line tops count from the start of the paragraph, but `l->y` is where the first line
            // of this piece stands. If the piece starts at a line with top 60 and is placed at
            // 100, a line with top 75 gets its bar at 115.
            float y0 = l->y + ln.top - top0;
            out.push_back(Line{std::nullopt, bx, y0, bx, y0 + ln.height, 0.75f, opacity, LineStyle::solid, colour});
        }
    }
}

}  // namespace

void item_in(const doc::Document& d, const Placed& item, const DisplayOptions& options, const geom::Spin& parent,
             float opacity, DrawList& out) {
    // Kinds without a branch below, such as `placed::Object` and `placed::Cell`, add no commands;
    // they are read elsewhere for their position and links to the document.
    item.visit([&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, placed::Lines>) {
            if (it.turn == doc::props::TextDirection::horizontal) {
                lines(d, it.story, it.path, *it.para, it.l0, it.x, it.y, opacity, it.l1, options, out,
                      !it.objects_placed);
                return;
            }
            DrawList local;
            // A turned line is laid out at the origin, because the `Turn` around it carries the
            // position.
            lines(d, it.story, it.path, *it.para, it.l0, 0, 0, opacity, it.l1, options, local, !it.objects_placed);
            // Links are dropped while the runs are still at the top level. After `upright` some of
            // them sit inside `Spun` commands, where this loop would not find them.
            for (auto& c : local)
                if (auto* g = std::get_if<Glyphs>(&c)) g->link.reset();
            const bool down = it.turn == doc::props::TextDirection::down;
            if (down) upright(local);
            out.push_back(Turn{std::move(local), it.x, it.y, std::uint8_t(down ? 1 : 2)});
        } else if constexpr (std::is_same_v<T, placed::Fill>) {
            out.push_back(Fill{it.rect, opacity, it.color, false});
        } else if constexpr (std::is_same_v<T, placed::Rule>) {
            out.push_back(Line{std::nullopt, it.x0, it.y0, it.x1, it.y1, border_width(it.border), opacity,
                               border_line_style(it.border.style), it.border.color.value_or(Rgb{0, 0, 0})});
        } else if constexpr (std::is_same_v<T, placed::Image>) {
            spun(it.spin, it.rect, {Image{*it.media, "", it.rect, it.crop, opacity}}, out);
        } else if constexpr (std::is_same_v<T, placed::Shape>) {
            DrawList local;
            // Shadow and gradient are corrected for the spin before drawing, as `spun` then turns
            // everything in `local`.
            shape_draws(it.rect, it.kind, it.fill, it.stroke, corrected(it.effects, parent, it.spin),
                        it.freeform ? &**it.freeform : nullptr, it.stroke_width, &it.extra, options.hide_ink, local,
                        gradient_on_page(it.gradient, combined_spin(parent, it.spin)));
            spun(it.spin, it.rect, std::move(local), out);
        } else if constexpr (std::is_same_v<T, placed::Graphic>) {
            DrawList local;
            graphic_draws(local, d.settings.minorFont, *it.graphic, it.rect, opacity);
            spun(it.spin, it.rect, std::move(local), out);
        } else if constexpr (std::is_same_v<T, placed::Clip>) {
            // The children's commands are turned by the `spun` call below. The combined spin is
            // handed down only so that shadows and gradients can be corrected for it; it does not
            // turn them a second time.
            const geom::Spin inner_spin = combined_spin(parent, it.spin);
            DrawList local;
            for (const auto& child : it.items) item_in(d, child, options, inner_spin, opacity, local);
            DrawList clipped;
            // The clip goes inside the spin, so its rectangle turns together with the children.
            clipped.push_back(Clip{std::move(local), it.rect});
            spun(it.spin, it.rect, std::move(clipped), out);
        }
    });
}

DrawList page_display(const doc::Document& d, const Page& page, const DisplayOptions& options) {
    DrawList out;
    const float hf = options.dim_header_footer ? 0.45f : 1.0f, body = options.dim_body ? 0.45f : 1.0f;
    list_display(d, page.header_items, options, hf, out);
    list_display(d, page.footer_items, options, hf, out);
    list_display(d, page.items, options, body, out);
    change_bars(d, page, options, body, out);
    return out;
}

// `rect` places only the object itself. Its text keeps the position it has on the page, so the two
// line up when `rect` is where the page has the object.
DrawList object_display(const doc::Document& d, const Page& page, const doc::para::InlineObject& object,
                        const Rect& rect, std::optional<std::uint32_t> text_box, const DisplayOptions& options) {
    DrawList out;
    object_draws(object, rect, {}, options.hide_ink, out, 1);
    if (!text_box) return out;
    const auto story = doc::StoryRef::Part(*text_box);
    // The text may stand in any of the three lists; the lists without it are skipped before warped
    // boxes are searched for.
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items}) {
        const bool any = std::any_of(list->begin(), list->end(), [&](const Placed& it) {
            const auto* l = it.get<placed::Lines>();
            return l && l->story == story;
        });
        if (!any) continue;
        // A box that bends its text shows it bent in the preview too.
        const auto warped = warped_boxes(d, *list);
        const auto w =
            std::find_if(warped.begin(), warped.end(), [&](const WarpedBox& b) { return b.story == *text_box; });
        if (w != warped.end()) {
            warped_text(d, story_lines(*list, story), w->rect, w->warp, options, 1, out);
            continue;
        }
        for (const auto& it : *list)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == story) item_in(d, it, options, {}, 1, out);
    }
    return out;
}

}  // namespace quirewell::layout::display
