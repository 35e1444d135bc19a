// Drawing objects in a run: shapes, drawing groups and canvases, and graphic frames (charts,
// SmartArt diagrams, ink and carried drawings), each inside one run with the run's properties.
#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/wrap.hpp"
#include "docx/common/embed.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace obj = doc::para::obj;
using doc::para::Wrap;

namespace {

constexpr std::size_t kMaxMembers = 1000;

// The shape's placement as its frame writes it: effect extents wide enough for its effects, and
// an outline to wrap against when it wraps tightly without a polygon of its own.
doc::para::Float shape_float(const obj::Shape& s) {
    doc::para::Float f = s.float_;
    auto reach = s.effects.extent();
    for (std::size_t i = 0; i < 4; ++i) {
        float own = std::isfinite(f.effect[i]) ? f.effect[i] : 0.0f;
        f.effect[i] = std::isnan(reach[i]) ? own : std::max(own, reach[i]);
    }
    if ((f.wrap == Wrap::tight || f.wrap == Wrap::through) && !f.wrapPolygon)
        if (auto outline = doc::wrap::shape_outline(s.kind, s.extra.corner, s.w, s.h))
            if (auto poly = doc::wrap::WrapPolygon::from_unit(*outline))
                f.wrapPolygon = base::Shared<doc::wrap::WrapPolygon>(std::move(*poly));
    return f;
}

std::string_view frame_end(const doc::para::Float& f) { return f.wrap != Wrap::inline_ ? "wp:anchor" : "wp:inline"; }

// Gives every drawing of kept markup the id, and marks its emptied text-box contents with
// `marker` and their number in markup order; the number of boxes marked.
std::size_t prepare_kept(El& el, std::string_view id, std::string_view marker, std::size_t boxes, int depth) {
    if (depth > limits::kMaxTreeDepth) return boxes;
    for (Node& n : el.nodes) {
        El* c = n.el();
        if (!c) continue;
        if (c->name == "w:txbxContent") {
            c->nodes.clear();
            c->attrs = {{std::string(marker), std::to_string(boxes)}};
            ++boxes;
            continue;
        }
        if (c->name == "wp:docPr")
            for (Attr& a : c->attrs)
                if (a.first == "id") a.second = std::string(id);
        boxes = prepare_kept(*c, id, marker, boxes, depth + 1);
    }
    return boxes;
}

}  // namespace

bool Writer::kept_media(El& el, PartRels& rels, int depth) {
    if (depth > limits::kMaxTreeDepth) return true;
    auto at = std::find_if(el.attrs.begin(), el.attrs.end(), [](const Attr& a) { return a.first == kKeptMediaAttr; });
    if (at != el.attrs.end()) {
        auto file = media_files.find(at->second);
        if (file == media_files.end()) return false;
        used_media.insert(at->second);
        at->first = "r:embed";
        at->second = rels.add(names::rel_image, "media/" + file->second);
    }
    for (Node& n : el.nodes)
        if (El* c = n.el(); c && !kept_media(*c, rels, depth + 1)) return false;
    return true;
}

// Unchanged shapes and groups go back as the markup they were read from: written afresh, with no
// fallback branch, the office suite draws a file's cover-page boxes (test_2006ml.docx) without
// their fill and text.
bool Writer::kept_drawing(W& w, const doc::graphic::Embedded& markup, const doc::para::Float& f, std::string_view id,
                          const std::vector<std::optional<std::uint32_t>>& stories, const doc::props::CharProps& props,
                          PartRels& rels, std::size_t depth) {
    for (const auto& story : stories)
        if (!story || text_box_chains.count(*story)) return false;
    // Markup naming media the document no longer has is not used.
    const std::string media_lead = fmt::format(" {}=\"", kKeptMediaAttr);
    for (std::size_t at = markup.xml.find(media_lead); at != std::string::npos;
         at = markup.xml.find(media_lead, at + 1)) {
        std::size_t from = at + media_lead.size();
        std::size_t to = markup.xml.find('"', from);
        if (to == std::string::npos || !media_files.count(markup.xml.substr(from, to - from))) return false;
    }
    auto tree = embedded_tree(markup, rels);
    if (!tree || !kept_media(*tree, rels, 0)) return false;
    // The kept frame has its own stacking order; later frames are numbered as if it were written.
    if (f.is_floating()) ++relative_height;
    constexpr std::string_view kMarker = "quirewell-box";
    std::size_t boxes = prepare_kept(*tree, id, kMarker, 0, 0);
    // With one story every box shows it (a shape's drawing and its fallback).
    if (boxes != stories.size() && stories.size() != 1) return false;
    std::vector<std::string> box_xml(std::min(boxes, stories.size()));
    for (std::size_t i = 0; i < box_xml.size(); ++i) {
        if (auto it = doc.parts.find(*stories[i]); it != doc.parts.end() && it->second.kind == doc::PartKind::textBox)
            if (box_budget.enter(*stories[i])) {
                // The box's paragraphs are written in the middle of the paragraph that holds the
                // shape, whose style later runs still resolve their sizes against.
                W inner;
                std::optional<std::string> outer_style = para_style;
                blocks(inner, it->second.blocks, rels, false, depth + 1);
                para_style = std::move(outer_style);
                box_xml[i] = "<w:txbxContent>" + inner.take() + "</w:txbxContent>";
                if (!box_budget.open.empty()) box_budget.open.pop_back();
            }
        if (box_xml[i].empty()) box_xml[i] = "<w:txbxContent><w:p/></w:txbxContent>";
    }
    std::string xml = tree->to_xml();
    std::string out;
    out.reserve(xml.size());
    const std::string lead = fmt::format("<w:txbxContent {}=\"", kMarker);
    for (std::size_t at = 0;;) {
        std::size_t hit = xml.find(lead, at);
        out.append(xml, at, hit == std::string::npos ? std::string::npos : hit - at);
        if (hit == std::string::npos) break;
        std::size_t num = hit + lead.size();
        std::size_t close = xml.find("\"/>", num);
        std::size_t i = 0;
        std::from_chars(xml.data() + num, xml.data() + close, i);
        if (box_xml.size() == 1) i = 0;
        if (i < box_xml.size()) out += box_xml[i];
        at = close + 3;
    }
    rev_open(w, props);
    w.open("w:r");
    rpr(w, props);
    w.raw(out);
    w.close("w:r");
    rev_close(w, props);
    return true;
}

bool Writer::kept_shape(W& w, const obj::Shape& s, const doc::props::CharProps& props, PartRels& rels,
                        std::size_t depth) {
    if (!s.source || !(*s.source)->matches(s)) return false;
    std::vector<std::optional<std::uint32_t>> stories;
    if (s.story) stories.push_back(s.story);
    KeptAttempt attempt(*this);
    if (kept_drawing(w, *(*s.source)->markup, s.float_, attempt.shape_id(s.extra.id), stories, props, rels, depth))
        return true;
    attempt.give_back();
    return false;
}

void Writer::shape_object(W& w, const doc::para::InlineObject& o, const doc::props::CharProps& props, PartRels& rels,
                          std::size_t depth) {
    const auto* s = o.as<obj::Shape>();
    if (!s || kept_shape(w, *s, props, rels, depth)) return;
    std::string id = shape_docpr(s->extra.id);
    std::string name = shape_name(s->kind, s->freeform ? &**s->freeform : nullptr, id);
    doc::para::Float f = shape_float(*s);
    rev_open(w, props);
    w.open("w:r");
    rpr(w, props);
    w.open("w:drawing");
    drawing_open(w, f, id, name, s->w, s->h, f.alt.text);
    w.empty("wp:cNvGraphicFramePr");
    w.open("a:graphic").open("a:graphicData", {{"uri", names::uri_shape}});
    wsp(w, o, std::nullopt, 0, 0, rels, depth);
    w.close("a:graphicData").close("a:graphic").close(frame_end(f)).close("w:drawing");
    w.close("w:r");
    rev_close(w, props);
}

void Writer::group_object(W& w, const obj::Group& g, const doc::props::CharProps& props, PartRels& rels,
                          std::size_t depth) {
    std::string id = next_docpr();
    bool canvas = g.canvas.has_value();
    const doc::para::Float& f = g.float_;
    rev_open(w, props);
    w.open("w:r");
    rpr(w, props);
    w.open("w:drawing");
    drawing_open(w, f, id, (canvas ? "Canvas " : "Group ") + id, g.w, g.h, f.alt.text);
    w.empty("wp:cNvGraphicFramePr");
    w.open("a:graphic");
    float rot = norm_degrees(f.rot);
    if (canvas) {
        const doc::para::CanvasStyle& c = *g.canvas;
        w.open("a:graphicData", {{"uri", names::uri_canvas}}).open("wpc:wpc");
        w.open("wpc:bg");
        solid_fill(w, c.fill);
        w.close("wpc:bg");
        w.open("wpc:whole");
        if (c.stroke)
            w.open("a:ln", {{"w", emu_in(c.strokeWidth, 0, 100)}});
        else
            w.open("a:ln");
        solid_fill(w, c.stroke);
        w.close("a:ln").close("wpc:whole");
    } else {
        w.open("a:graphicData", {{"uri", names::uri_group}}).open("wpg:wgp");
        w.empty("wpg:cNvGrpSpPr");
        w.open("wpg:grpSpPr").open("a:xfrm", spin_attrs(rot, f.flipH, f.flipV));
        w.empty("a:off", {{"x", "0"}, {"y", "0"}});
        w.empty("a:ext", {{"cx", emu_in(g.w, 0, 14400)}, {"cy", emu_in(g.h, 0, 14400)}});
        w.empty("a:chOff", {{"x", "0"}, {"y", "0"}});
        w.empty("a:chExt", {{"cx", emu_in(g.ch_w, 0, 14400)}, {"cy", emu_in(g.ch_h, 0, 14400)}});
        w.close("a:xfrm").close("wpg:grpSpPr");
    }
    std::size_t n = std::min(g.children.size(), kMaxMembers);
    for (std::size_t i = 0; i < n; ++i) {
        const doc::para::GroupChild& child = g.children[i];
        if (const auto* image = child.obj.as<obj::Image>()) {
            if (auto file = media_files.find(image->media); file != media_files.end())
                pic(w, child.obj, file->second, rels, child.x, child.y);
        } else if (const auto* shape = child.obj.as<obj::Shape>()) {
            wsp(w, child.obj, shape_docpr(shape->extra.id), child.x, child.y, rels, depth);
        }
    }
    if (canvas) {
        if (rot != 0 || f.flipH || f.flipV) {
            w.open("wpc:extLst").open("a:ext", {{"uri", canvas_xfrm_ext}});
            xfrm_spin_only(w, rot, f.flipH, f.flipV);
            w.close("a:ext").close("wpc:extLst");
        }
        w.close("wpc:wpc");
    } else {
        w.close("wpg:wgp");
    }
    w.close("a:graphicData").close("a:graphic").close(frame_end(f)).close("w:drawing");
    w.close("w:r");
    rev_close(w, props);
}

}  // namespace quirewell::docx::write
