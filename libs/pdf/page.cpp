// The page writer: page colour, page picture, watermark, header and footer items, then the body
// items, each placed item turned into its display list and drawn; in a tagged export, the
// artifacts, the paragraph and heading elements with their text, and the figures.
#include <algorithm>
#include <cmath>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/resolve.hpp"
#include "layout/display/page.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"
#include "pdf/exporter.hpp"
#include "picture/picture.hpp"

namespace quirewell::pdf {

namespace ld = layout::display;
namespace lp = layout::placed;

namespace {

std::string alt_or(std::string_view text, std::string_view fallback) {
    return base::trim_white_space(text).empty() ? std::string(fallback) : std::string(text);
}

// A picture's own alternative text stands as the author gave it unless there is none.
std::string picture_alt(std::string_view text) { return text.empty() ? std::string("picture") : std::string(text); }

// The alternative text of a picture or drawing graphic.
std::optional<std::string> object_alt(const doc::para::InlineObject& o) {
    if (const auto* i = std::get_if<doc::para::obj::Image>(&o.v)) return i->alt;
    if (const auto* g = std::get_if<doc::para::obj::Graphic>(&o.v)) return g->alt;
    return std::nullopt;
}

const char* graphic_default(doc::graphic::GraphicKind k) {
    switch (k) {
    case doc::graphic::GraphicKind::chart:
        return "chart";
    case doc::graphic::GraphicKind::diagram:
        return "diagram";
    case doc::graphic::GraphicKind::ink:
        return "ink";
    }
    return "chart";
}

// A printed page shows no spelling or grammar marks. A layout made for the window holds them
// (they move nothing on its pages): its paragraphs are drawn here from copies without them.
void leave_marks_out(layout::Placed& item) {
    if (auto* lines = item.get<lp::Lines>()) {
        if (!lines->para->issues.empty()) lines->para.make_mut().issues = {};
    } else if (auto* clip = item.get<lp::Clip>()) {
        for (auto& child : clip->items) leave_marks_out(child);
    }
}

}  // namespace

ld::DrawList Exporter::draws(const layout::Page& page, const layout::Placed& item, const ld::DisplayOptions& o,
                             const std::vector<const layout::Placed*>& clip_cells) const {
    // A page of its own for the item, with the page's size and frame; lines take every clipping
    // table cell of the page along so that text inside one is clipped as on the page.
    layout::Page one;
    one.w = page.w;
    one.h = page.h;
    one.markup_w = page.markup_w;
    one.body = page.body;
    one.section = page.section;
    one.number = page.number;
    one.items.push_back(item);
    leave_marks_out(one.items.back());
    if (item.get<lp::Lines>())
        for (const auto* cell : clip_cells) one.items.push_back(*cell);
    return ld::page_display(doc, one, o);
}

std::size_t Exporter::paragraph_entry(const lp::Lines& lines) {
    auto place = std::make_pair(lines.story, lines.path);
    if (auto it = para_tags.find(place); it != para_tags.end()) return it->second;
    const std::size_t entry = tag_elements.size();
    writer::FlatTagTree::Element e;
    if (const doc::para::Paragraph* p = doc.para(lines.story, lines.path)) {
        auto rp = doc.styles.resolve_para_in(p->props);
        if (rp.outlineLevel && *rp.outlineLevel < 6) {
            e.kind = writer::TagElement::Kind::H;
            e.level = std::uint8_t(*rp.outlineLevel + 1);
            std::string t = heading_title(title_text(*p, lines.para->extras().left_out));
            if (!t.empty()) tag_titles.push_back({std::uint32_t(entry), std::move(t)});
        }
    }
    tag_elements.push_back(e);
    para_tags.emplace(std::move(place), entry);
    return entry;
}

void Exporter::page(writer::Surface& s, const layout::Page& pg, float w, float h) {
    ld::DisplayOptions o;
    o.markup = options.markup;
    o.markup_options.balloons = ld::BalloonMode::commentsAndFormatting;
    // The clipping table cells of the page, in header, footer and body order. Each item's display
    // list is made just before it is drawn and let go after it.
    std::vector<const layout::Placed*> clip_cells;
    for (const auto* list : {&pg.header_items, &pg.footer_items, &pg.items})
        for (const auto& other : *list)
            if (const auto* cell = other.get<lp::Cell>(); cell && cell->clip) clip_cells.push_back(&other);
    const bool tagged = options.tagged;
    auto artifact = [&](bool on) {
        if (!tagged) return;
        if (on)
            s.begin_tagged({writer::ContentKind::Kind::artifact});
        else
            s.end_tagged();
    };

    // (a) page colour
    if (doc.settings.pageColor) {
        if (auto p = rect_path({0, 0, w, h})) {
            artifact(true);
            const auto& c = *doc.settings.pageColor;
            s.set_stroke(std::nullopt);
            s.set_fill(writer::Fill{writer::Rgb{c.r, c.g, c.b}, 1, writer::FillRule::nonZero});
            s.draw_path(*p);
            s.set_fill(std::nullopt);
            artifact(false);
        }
    }
    // (b) page picture
    if (const auto& pp = doc.settings.pagePicture; pp && std::isfinite(w) && w > 0 && std::isfinite(h) && h > 0) {
        artifact(true);
        bool tiled = false;
        if (base::ascii_iequal(pp->fill_type, "tile"))
            if (auto it = doc.media.find(pp->media); it != doc.media.end())
                if (auto info = picture::info(*it->second)) {
                    const float tw = float(info->width) * 0.75f, th = float(info->height) * 0.75f;
                    if (tw >= 1 && th >= 1 && std::ceil(h / th) * std::ceil(w / tw) <= 4096) {
                        for (float y = 0; y < h; y += th)
                            for (float x = 0; x < w; x += tw) picture(s, {x, y, tw, th}, pp->media, {0, 0, 0, 0}, 1);
                        tiled = true;
                    }
                }
        if (!tiled) picture(s, {0, 0, w, h}, pp->media, {0, 0, 0, 0}, 1);
        artifact(false);
    }
    // (c) watermark
    if (const auto& wm = doc.settings.watermark;
        wm && !base::trim_white_space(wm->text).empty() && wm->shown_with(pg.header, pg.footer)) {
        if (tagged) s.begin_tagged({writer::ContentKind::Kind::watermark});
        watermark(s, *wm, w, h);
        if (tagged) s.end_tagged();
    }
    // (d) header and footer
    for (const auto* list : {&pg.header_items, &pg.footer_items})
        for (const auto& item : *list) {
            const ld::DrawList cmds = draws(pg, item, o, clip_cells);
            if (cmds.empty()) continue;
            artifact(true);
            for (const auto& c : cmds) draw(s, c);
            artifact(false);
        }
    // (e) body
    for (const layout::Placed& item : pg.items) {
        const ld::DrawList cmds = draws(pg, item, o, clip_cells);
        // An item that draws nothing (the line of an empty paragraph, say) gets no tagged content
        // and makes no entry: a figure or a marked content of nothing would stand in the
        // structure for something that is not on the page.
        if (cmds.empty()) continue;
        if (!tagged) {
            for (const auto& c : cmds) draw(s, c);
            continue;
        }
        auto figure = [&](std::string alt, auto&& body) {
            s.begin_tagged({writer::ContentKind::Kind::other});
            body();
            auto id = s.end_tagged();
            const auto div = std::uint32_t(tag_elements.size());
            tag_elements.emplace_back().kind = writer::TagElement::Kind::Div;
            auto& fig = tag_elements.emplace_back();
            fig.kind = writer::TagElement::Kind::Figure;
            fig.parent = div;
            tag_alts.push_back({div + 1, std::move(alt)});
            if (id) tag_spans.add(div + 1, std::uint32_t(id->page), id->id);
        };
        if (const auto* lines = item.get<lp::Lines>()) {
            std::size_t entry = paragraph_entry(*lines);
            for (const auto& c : cmds) {
                // Each glyph run and turned group is one marked-content span of the paragraph's
                // element. So is the text of a table cell that clips it: an artifact would leave
                // that text out of the document's structure.
                if (std::holds_alternative<ld::Glyphs>(c) || std::holds_alternative<ld::Turn>(c) ||
                    std::holds_alternative<ld::Clip>(c)) {
                    s.begin_tagged({writer::ContentKind::Kind::span});
                    draw(s, c);
                    if (auto id = s.end_tagged()) tag_spans.add(std::uint32_t(entry), std::uint32_t(id->page), id->id);
                    continue;
                }
                if (const auto* img = std::get_if<ld::Image>(&c)) {
                    figure(picture_alt(img->alt), [&] { draw(s, c); });
                } else if (const auto* g = std::get_if<ld::Graphic>(&c)) {
                    figure(alt_or(g->alt, graphic_default(g->kind)), [&] { draw(s, c); });
                } else if (const auto* sp = std::get_if<ld::Spun>(&c);
                           sp && std::any_of(sp->items.begin(), sp->items.end(),
                                             [](const ld::Draw& d) { return std::holds_alternative<ld::Image>(d); })) {
                    const auto* first = std::get_if<ld::Image>(
                        &*std::find_if(sp->items.begin(), sp->items.end(),
                                       [](const ld::Draw& d) { return std::holds_alternative<ld::Image>(d); }));
                    figure(picture_alt(first->alt), [&] { draw(s, c); });
                } else {
                    s.begin_tagged({writer::ContentKind::Kind::artifact});
                    draw(s, c);
                    s.end_tagged();
                }
            }
        } else if (const auto* im = item.get<lp::Image>()) {
            std::string alt = "picture";
            if (const auto* p = doc.para(im->story, im->path))
                if (const auto* obj = p->object_at(im->off))
                    if (auto text = object_alt(*obj); text && !text->empty()) alt = *text;
            figure(alt, [&] {
                for (const auto& c : cmds) draw(s, c);
            });
        } else if (const auto* gr = item.get<lp::Graphic>()) {
            std::string alt = graphic_default(gr->graphic->kind);
            if (const auto* p = doc.para(gr->story, gr->path))
                if (const auto* obj = p->object_at(gr->off))
                    if (auto text = object_alt(*obj); text && !base::trim_white_space(*text).empty()) alt = *text;
            figure(alt, [&] {
                for (const auto& c : cmds) draw(s, c);
            });
        } else {
            artifact(true);
            for (const auto& c : cmds) draw(s, c);
            artifact(false);
        }
    }
}

}  // namespace quirewell::pdf
