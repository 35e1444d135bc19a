// Drawings: DrawingML frames and their placement, pictures and the media they bring in.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/white_space.hpp"
#include "charts/drawingml/color.hpp"
#include "charts/drawingml/freeform.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/wrap.hpp"
#include "docx/common/embed.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::para::Anchor;
using doc::para::Float;
using doc::para::Wrap;
using doc::para::WrapText;

namespace {

// The first picture reference of a drawing's graphic data, depth first, leaving out the content
// of text boxes: a picture placed in a box's text belongs to that text, not to the box (taken as
// the drawing's picture, the box and all its text would be lost).
const El* own_blip(const El& e, int depth = 1) {
    if (depth > limits::kMaxTreeDepth + 1) return nullptr;
    for (const Node& n : e.nodes) {
        const El* c = n.el();
        if (!c || c->name == "wps:txbx") continue;
        if (c->name == "a:blip") return c;
        if (const El* f = own_blip(*c, depth + 1)) return f;
    }
    return nullptr;
}

// Strict files name shapes and groups in the drawing namespace ("wp:wsp", "wp:wgp" and their
// parts); the rest of the reader knows them by their transitional names ("wps:", "wpg:"). Only
// the shape and group structure is renamed: the content of text boxes keeps its own names.
void rename_shape(xml::El& wsp);
void rename_group(xml::El& group, int depth);

// Strict files hold a box's text in the Word 2006 namespace ("wne:txbxContent"), which no table
// names: it is the box content of the transitional vocabulary.
void rename_shape(xml::El& wsp) {
    wsp.name = "wps:wsp";
    for (xml::Node& n : wsp.nodes)
        if (xml::El* c = n.el(); c && c->name.starts_with("wp:")) {
            c->name = "wps:" + c->name.substr(3);
            if (c->name == "wps:txbx")
                for (xml::Node& m : c->nodes)
                    if (xml::El* t = m.el(); t && t->name == "?:txbxContent") t->name = "w:txbxContent";
        }
}

void rename_group(xml::El& group, int depth) {
    group.name = group.name == "wp:wgp" ? "wpg:wgp" : "wpg:grpSp";
    if (depth > limits::kMaxTreeDepth) return;
    for (xml::Node& n : group.nodes) {
        xml::El* c = n.el();
        if (!c || !c->name.starts_with("wp:")) continue;
        if (c->name == "wp:wsp")
            rename_shape(*c);
        else if (c->name == "wp:grpSp")
            rename_group(*c, depth + 1);
        else {
            c->name = "wpg:" + c->name.substr(3);
            if (c->name == "wpg:graphicFrame")
                for (xml::Node& m : c->nodes)
                    if (xml::El* g = m.el(); g && g->name.starts_with("wp:")) g->name = "wpg:" + g->name.substr(3);
        }
    }
}

// "45.5%" as "45500": Strict files give percentages with a sign, transitional ones in
// thousandths.
std::optional<std::string> thousandths(std::string_view v) {
    if (v.size() < 2 || v.size() > 40 || v.back() != '%') return std::nullopt;
    v.remove_suffix(1);
    double n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(n)) return std::nullopt;
    return std::to_string(std::llround(std::clamp(n * 1000.0, -2147483648.0, 2147483647.0)));
}

// Strict drawing markup in the forms a transitional package holds: shapes and groups under their
// transitional names and percentages in thousandths.
void transitional_markup(xml::El& el, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    for (Attr& a : el.attrs)
        if (auto t = thousandths(a.second)) a.second = std::move(*t);
    bool pct = el.name.starts_with("wp14:pct");
    for (xml::Node& n : el.nodes) {
        if (std::string* text = std::get_if<std::string>(&n.value)) {
            if (pct)
                if (auto t = thousandths(std::string(base::trim_white_space(*text)))) *text = std::move(*t);
            continue;
        }
        xml::El* c = n.el();
        if (el.name == "a:graphicData") {
            if (c->name == "wp:wsp")
                rename_shape(*c);
            else if (c->name == "wp:wgp")
                rename_group(*c, 0);
        }
        transitional_markup(*c, depth + 1);
    }
}

// The graphic data with Strict shapes in transitional form; nothing when it has none. Without it
// a shape or group in a Strict file matches no reader branch and is lost.
std::optional<xml::Tree> transitional_shapes(const El& data) {
    if (!data.child("wp:wsp") && !data.child("wp:wgp")) return std::nullopt;
    xml::El copy = data.to_el();
    transitional_markup(copy, 0);
    return xml::Tree::of(copy);
}

float emu(const El& el, std::string_view name, float lo, float hi) {
    auto v = el.attr(name);
    if (!v) return 0;
    return std::clamp(units::measure(*v, units::emus).value_or(0), lo, hi);
}

void read_position(const El& pos, bool horizontal, Float& f) {
    auto rel = pos.attr("relativeFrom").value_or("");
    Anchor a;
    if (rel == "page")
        a = Anchor::page;
    else if (rel == "margin")
        a = Anchor::margin;
    else if (rel == "insideMargin")
        a = Anchor::insideMargin;
    else if (rel == "outsideMargin")
        a = Anchor::outsideMargin;
    else if (horizontal) {
        a = rel == "character"     ? Anchor::character
            : rel == "leftMargin"  ? Anchor::leftMargin
            : rel == "rightMargin" ? Anchor::rightMargin
                                   : Anchor::column;
    } else {
        a = rel == "line"           ? Anchor::line
            : rel == "topMargin"    ? Anchor::topMargin
            : rel == "bottomMargin" ? Anchor::bottomMargin
                                    : Anchor::paragraph;
    }
    std::optional<doc::para::FloatAlign> align;
    if (const El* al = pos.child("wp:align"))
        align = props::float_align_from_ooxml(std::string(base::trim_white_space(al->text())));
    float off = 0;
    if (const El* o = pos.child("wp:posOffset")) off = units::measure(o->text(), units::emus).value_or(0);
    (horizontal ? f.hRel : f.vRel) = a;
    (horizontal ? f.hAlign : f.vAlign) = align;
    (horizontal ? f.x : f.y) = off;
}

// The polygon of a "wp:wrapPolygon"; nothing for the whole frame or fewer than 3 points.
std::optional<base::Shared<doc::wrap::WrapPolygon>> wrap_polygon(const El* poly) {
    if (!poly) return std::nullopt;
    std::vector<std::array<std::int64_t, 2>> pts;
    std::size_t seen = 0;
    for (const El* c : poly->els()) {
        if (c->name != "wp:start" && c->name != "wp:lineTo") continue;
        if (++seen > 1025) break;
        auto x = units::int_(c->attr("x").value_or(""));
        auto y = units::int_(c->attr("y").value_or(""));
        if (x && y) pts.push_back({*x, *y});
    }
    if (pts.size() > 3 && pts.front() == pts.back()) pts.pop_back();
    bool edited = story::drawing_on_off(poly->attr("edited"));
    if (pts.size() == 4 && !edited) {
        auto has = [&](std::int64_t x, std::int64_t y) {
            return std::find(pts.begin(), pts.end(), std::array<std::int64_t, 2>{x, y}) != pts.end();
        };
        if (has(0, 0) && has(0, 21600) && has(21600, 0) && has(21600, 21600)) return std::nullopt;
    }
    auto wp = doc::wrap::WrapPolygon::new_(pts, edited);
    if (!wp) return std::nullopt;
    return base::Shared<doc::wrap::WrapPolygon>(std::move(*wp));
}

WrapText wrap_text(const El& el) {
    auto v = el.attr("wrapText").value_or("");
    return v == "left"      ? WrapText::left
           : v == "right"   ? WrapText::right
           : v == "largest" ? WrapText::largest
                            : WrapText::bothSides;
}

}  // namespace

namespace story {

void transitional_drawing(xml::El& markup) { transitional_markup(markup, 0); }

Float anchor_float(const El& anchor) {
    Float f;
    f.wrap = Wrap::square;
    Wrap none = drawing_on_off(anchor.attr("behindDoc")) ? Wrap::behindText : Wrap::inFrontOfText;
    std::vector<const El*> children;
    for (const El* c : anchor.els()) {
        if (c->name == "mc:AlternateContent") {
            if (const El* fb = c->child("mc:Fallback"))
                for (const El* x : fb->els()) children.push_back(x);
        } else {
            children.push_back(c);
        }
    }
    for (const El* c : children) {
        std::string_view n = c->name;
        if (n == "wp:positionH")
            read_position(*c, true, f);
        else if (n == "wp:positionV")
            read_position(*c, false, f);
        else if (n == "wp:wrapNone")
            f.wrap = none;
        else if (n == "wp:wrapSquare")
            f.wrap = Wrap::square, f.wrapText = wrap_text(*c);
        else if (n == "wp:wrapTight" || n == "wp:wrapThrough") {
            f.wrap = n == "wp:wrapTight" ? Wrap::tight : Wrap::through;
            f.wrapText = wrap_text(*c);
            f.wrapPolygon = wrap_polygon(c->child("wp:wrapPolygon"));
        } else if (n == "wp:wrapTopAndBottom")
            f.wrap = Wrap::topAndBottom;
    }
    f.dist = std::max(emu(anchor, "distL", 0, 1584), emu(anchor, "distR", 0, 1584));
    f.distTop = emu(anchor, "distT", 0, 1584);
    f.distBottom = emu(anchor, "distB", 0, 1584);
    // Read for the stacking of overlapping floats: without it a cover page's frame is drawn over
    // the boxes meant to lie on it, hiding their fill and text (test_2006ml.docx).
    if (auto a = anchor.attr("relativeHeight"))
        if (auto rh = units::int_(*a)) f.relativeHeight = std::uint32_t(std::clamp<std::int64_t>(*rh, 0, UINT32_MAX));
    return f;
}

}  // namespace story

std::optional<InlineObject> Reader::read_drawing(std::uint32_t depth, const El& el, const Rels& rels) {
    const El* frame = el.child("wp:inline");
    bool floating = false;
    if (!frame) {
        frame = el.child("wp:anchor");
        floating = true;
    }
    if (!frame) return std::nullopt;
    float w = 0, h = 0;
    if (const El* ext = frame->child("wp:extent")) {
        w = emu(*ext, "cx", 0, 14400);
        h = emu(*ext, "cy", 0, 14400);
    }
    const El* doc_pr = frame->child("wp:docPr");
    auto alt = story::nv_alt(doc_pr);
    Float f = floating ? story::anchor_float(*frame) : Float{};
    f.alt = alt.alt;
    f.hidden = doc_pr && story::drawing_on_off(doc_pr->attr("hidden"));
    if (const El* e = frame->child("wp:effectExtent")) {
        const char* sides[4] = {"l", "t", "r", "b"};
        for (int i = 0; i < 4; ++i) f.effect[i] = emu(*e, sides[i], -1584, 1584);
    }
    const El* graphic = frame->child("a:graphic");
    const El* data = graphic ? graphic->child("a:graphicData") : nullptr;
    if (!data) return std::nullopt;
    std::optional<xml::Tree> renamed = transitional_shapes(*data);
    if (renamed) data = &*renamed;
    std::string_view uri = data->attr("uri").value_or("");
    if (uri == names::uri_ink) return read_ink_frame(*frame, *data, rels, std::move(f), w, h, alt.descr);
    if (uri.ends_with("/chart"))
        return read_graphic_frame(doc::graphic::GraphicKind::chart, *frame, *data, rels, std::move(f), w, h, alt.descr);
    if (uri.ends_with("/diagram"))
        return read_graphic_frame(doc::graphic::GraphicKind::diagram, *frame, *data, rels, std::move(f), w, h,
                                  alt.descr);
    std::optional<InlineObject> obj;
    if (const El* canvas = data->child("wpc:wpc"))
        obj = read_canvas(depth, *canvas, rels, std::move(f), w, h);
    else if (const El* group = data->child("wpg:wgp"))
        obj = read_group(depth, *group, rels, std::move(f), w, h);
    else if (own_blip(*data))
        obj = read_pic(*data, rels, alt.descr, w, h, std::move(f));
    else if (const El* wsp = data->find("wps:wsp"))
        obj = read_wsp(depth, *wsp, rels, std::move(f), w, h);
    if (!obj) return std::nullopt;
    if (auto* shape = obj->as<doc::para::obj::Shape>()) {
        std::string_view name = doc_pr ? doc_pr->attr("name").value_or("") : "";
        if (shape->freeform)
            if (auto tool = charts::freeform::ink_tool(name)) {
                auto& ff = shape->freeform->make_mut();
                ff.ink = tool;
                ff.order = charts::freeform::ink_order(name);
            }
    }
    if (!alt.descr.empty()) obj->set_alt_text(alt.descr);
    if (auto* shape = obj->as<doc::para::obj::Shape>())
        if (auto id = units::int_(doc_pr ? doc_pr->attr("id").value_or("") : ""); id && *id > 0) {
            shape->extra.id = static_cast<std::uint32_t>(std::min<std::int64_t>(*id, 4294967295));
            shape_ids = true;
        }
    if (Float* of = obj->float_()) {
        auto [ph, pv] = of->spin_pad(std::clamp(w, 0.0f, 4000.0f), std::clamp(h, 0.0f, 4000.0f));
        of->effect[0] = std::clamp(of->effect[0] - ph, 0.0f, 1584.0f);
        of->effect[2] = std::clamp(of->effect[2] - ph, 0.0f, 1584.0f);
        of->effect[1] = std::clamp(of->effect[1] - pv, 0.0f, 1584.0f);
        of->effect[3] = std::clamp(of->effect[3] - pv, 0.0f, 1584.0f);
    }
    return obj;
}

namespace {

// Empties the text-box contents of kept markup (the box's story is written fresh) and tells
// whether a box is part of a chain (chains are numbered when saving) and how many boxes it has.
void empty_boxes(xml::El& el, std::size_t& boxes, bool& chained, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    for (xml::Node& n : el.nodes) {
        xml::El* c = n.el();
        if (!c) continue;
        if (c->name == "w:txbxContent") {
            c->nodes.clear();
            ++boxes;
            continue;
        }
        if (c->name == "wps:linkedTxbx" || (c->name == "wps:txbx" && c->attr("id"))) chained = true;
        empty_boxes(*c, boxes, chained, depth + 1);
    }
}

// The markup `markup` kept as the source of shape `o`, with the shape as it was read.
void keep_as_shape(InlineObject& o, base::Shared<doc::graphic::Embedded> markup) {
    auto* x = o.as<doc::para::obj::Shape>();
    doc::para::ShapeSource src;
    src.markup = std::move(markup);
    src.object = *x;
    x->source = base::Shared<doc::para::ShapeSource>(std::move(src));
}

}  // namespace

void Reader::blip_media(xml::El& el, const Rels& rels, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    if (el.name == "a:blip")
        if (auto id = el.attr("r:embed"))
            if (auto media = media_for(rels, *id)) {
                std::erase_if(el.attrs, [](const Attr& a) { return a.first == "r:embed"; });
                el.attrs.emplace_back(std::string(kKeptMediaAttr), std::move(*media));
            }
    for (xml::Node& n : el.nodes)
        if (xml::El* c = n.el()) blip_media(*c, rels, depth + 1);
}

void Reader::keep_source(InlineObject& o, const El& markup, const Rels& rels) {
    const auto* shape = o.as<doc::para::obj::Shape>();
    if (!shape) return;
    xml::El kept = markup.clone();
    if (markup.find("wp:wsp")) transitional_markup(kept, 0);
    std::size_t boxes = 0;
    bool chained = false;
    empty_boxes(kept, boxes, chained, 0);
    // Each emptied box takes the text of the shape's one box story: its drawing and the drawing
    // older readers show all take it.
    if (chained || (boxes != 0 && !shape->story)) return;
    // Pictures filling the shape are related to the document's own media when saving.
    blip_media(kept, rels, 0);
    auto source = keep_embedded(kept, rels);
    if (!source) return;
    keep_as_shape(o, std::move(*source));
}

std::optional<InlineObject> Reader::read_canvas(std::uint32_t depth, const El& canvas, const Rels& rels, Float f,
                                                float w, float h) {
    f.rot = 0;
    f.flipH = f.flipV = false;
    if (const El* ext_lst = canvas.child("wpc:extLst"))
        for (const El* ext : ext_lst->children("a:ext"))
            if (ext->attr("uri") == std::optional<std::string_view>("urn:quirewell:canvas-xfrm")) {
                auto spin = story::xfrm_spin(ext);
                float r = std::fmod(spin.rot, 360.0f);
                if (!(r >= 0 && r < 360)) r = 0;
                f.rot = r;
                f.flipH = spin.flipH;
                f.flipV = spin.flipV;
                break;
            }
    doc::para::CanvasStyle style;
    // Theme and preset colours count as well as plain ones: a canvas filled or outlined in a theme
    // colour would otherwise lose its background and outline.
    if (const El* bg = canvas.child("wpc:bg"))
        style.fill = charts::drawing_color::fill_colour(bg->to_el(), pc.theme_colors);
    if (const El* whole = canvas.child("wpc:whole"))
        if (const El* ln = whole->child("a:ln")) {
            style.stroke = charts::drawing_color::fill_colour(ln->to_el(), pc.theme_colors);
            style.strokeWidth = emu(*ln, "w", 0, 100);
        }
    std::vector<doc::para::GroupChild> members;
    group_members(depth, canvas, rels, GroupMap{}, 0, members);
    doc::para::obj::Group g;
    g.w = w;
    g.h = h;
    g.float_ = std::move(f);
    g.ch_w = std::max(w, 1.0f);
    g.ch_h = std::max(h, 1.0f);
    g.children = std::move(members);
    g.canvas = style;
    return InlineObject(std::move(g));
}

std::optional<InlineObject> Reader::read_pic(const El& data, const Rels& rels, const std::string& descr, float w,
                                             float h, Float f) {
    const El* blip = own_blip(data);
    if (!blip) return std::nullopt;
    auto spin = story::xfrm_spin(data.find("pic:spPr"));
    f.rot = spin.rot;
    f.flipH = spin.flipH;
    f.flipV = spin.flipV;
    auto id = blip->attr("r:embed");
    if (!id) return std::nullopt;
    auto media = media_for(rels, *id);
    if (!media) {
        // Its data is unreadable or missing (a part that failed its checksum, relationships that
        // could not be read): a picture that could not be read, as an older drawing's is.
        losses.leave_out(doc::LeftOut::picture);
        return std::nullopt;
    }
    doc::para::obj::Image img;
    img.media = *media;
    img.w = w;
    img.h = h;
    img.alt = descr;
    img.float_ = f;
    if (const El* src = data.find("a:srcRect")) {
        const char* sides[4] = {"l", "t", "r", "b"};
        for (int i = 0; i < 4; ++i)
            if (auto v = src->attr(sides[i]))
                if (auto n = units::int_(*v))
                    img.crop[i] = static_cast<float>(std::clamp<std::int64_t>(*n, 0, 100000)) / 100000.0f;
    }
    return InlineObject(std::move(img));
}

std::optional<std::string> Reader::media_for(const Rels& rels, std::string_view id) {
    const Rel* rel = rels.by_id(id);
    if (!rel || rel->external) return std::nullopt;
    if (auto it = media_names.find(rel->target); it != media_names.end()) return it->second;
    const std::string* bytes = pkg.get(rel->target);
    if (!bytes) return std::nullopt;
    std::string_view file = rel->target;
    if (auto slash = file.rfind('/'); slash != std::string_view::npos) file = file.substr(slash + 1);
    std::string base;
    for (char c : file)
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            base += c;
        else if (c == '-' || c == '.' || c == '_')
            base += c;
    if (base.empty() || base.front() == '.') base = "image" + base;
    std::string name = base;
    for (std::uint32_t n = 2; doc.media.count(name); ++n) {
        auto dot = base.rfind('.');
        name = dot == std::string::npos ? base + "_" + std::to_string(n)
                                        : base.substr(0, dot) + "_" + std::to_string(n) + base.substr(dot);
    }
    doc.media.emplace(name, doc::Bytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
    media_names[rel->target] = name;
    return name;
}

}  // namespace quirewell::docx::read
