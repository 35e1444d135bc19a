// VML drawings of older documents ("w:pict", "w:object"): pictures, simple preset shapes, text
// boxes and text watermarks; the placement properties of the VML style attribute.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "docx/common/kept_watermark.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"
#include "xml/view.hpp"

namespace quirewell::docx::read {

using doc::para::Anchor;
using doc::para::Float;
using doc::para::ShapeKind;
using doc::para::Wrap;
namespace obj = doc::para::obj;

namespace {

bool is_off(std::optional<std::string_view> v) { return v && (*v == "false" || *v == "0" || *v == "f"); }

// A horizontal rule (o:hr) spans o:hrpct tenths of a percent of the text width, or a percentage
// written with "%"; 0, a missing or an unreadable value spans the whole width.
std::optional<float> rule_percent(const El& shape) {
    auto hr = shape.attr("o:hr");
    if (!hr || is_off(hr)) return std::nullopt;
    std::string_view v = base::trim_ascii_space(shape.attr("o:hrpct").value_or(""));
    bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    auto n = units::decimal_number(v);
    float pct = n ? static_cast<float>(percent ? *n : *n / 10.0) : 0.0f;
    return pct > 0 ? std::min(pct, 100.0f) : 100.0f;
}

float normal_angle(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (!std::isfinite(a) || a < 0 || a >= 360.0f) a = 0;
    return a;
}

// An unsigned 32-bit decimal with surrounding white space and an optional "+".
std::optional<std::uint32_t> u32_text(std::string_view s) {
    s = base::trim_ascii_space(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// An attribute of the shape, else of its shape type.
std::optional<std::string_view> inherited(const El& shape, const El* type, std::string_view name) {
    if (auto v = shape.attr(name)) return v;
    return type ? type->attr(name) : std::nullopt;
}

// The font of a text path's own style, trimmed of white space and quotes and cut to 100
// characters; empty without one.
std::string path_font(const El& text_path) {
    auto ff = story::vml_style(text_path.attr("style").value_or(""), "font-family");
    if (!ff) return "";
    std::string_view f = *ff;
    auto junk = [](char c) { return is_ascii_space(c) || c == '"' || c == '\''; };
    while (!f.empty() && junk(f.front())) f.remove_prefix(1);
    while (!f.empty() && junk(f.back())) f.remove_suffix(1);
    return story::cut_chars(std::string(base::trim_white_space(f)), 100);
}

const El* textbox_below(const El& el, int level) {
    for (const El* c : el.els()) {
        if (c->name == "v:textbox" && c->child("w:txbxContent")) return c;
        if (level <= limits::kMaxTreeDepth)
            if (const El* found = textbox_below(*c, level + 1)) return found;
    }
    return nullptr;
}

}  // namespace

namespace story {

std::optional<std::string> vml_style(std::string_view style, std::string_view name) {
    std::vector<std::string_view> decls;
    std::size_t start = 0;
    while (true) {
        std::size_t semi = style.find(';', start);
        decls.push_back(style.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
    }
    for (auto it = decls.rbegin(); it != decls.rend(); ++it) {
        std::size_t colon = it->find(':');
        if (colon == std::string_view::npos) continue;
        if (ascii_iequals(std::string(base::trim_white_space(it->substr(0, colon))), name))
            return std::string(base::trim_white_space(it->substr(colon + 1)));
    }
    return std::nullopt;
}

Spin vml_spin(std::string_view style) {
    Spin s;
    if (auto r = vml_style(style, "rotation")) {
        std::string_view v = base::trim_ascii_space(*r);
        double scale = 1;
        if (v.size() >= 2 && v.substr(v.size() - 2) == "fd") {
            v = v.substr(0, v.size() - 2);
            scale = 1.0 / 65536.0;
        }
        if (auto n = decimal_number(v)) s.rot = static_cast<float>(*n * scale);
    }
    if (auto f = vml_style(style, "flip")) {
        s.flipH = f->find('x') != std::string::npos;
        s.flipV = f->find('y') != std::string::npos;
    }
    return s;
}

std::uint32_t vml_stacking(std::int64_t z_index) {
    // Word numbers the objects behind the text from 0x1E000000 down (z-index −251,650,048 goes
    // with relativeHeight 251,666,432), those in front from 0 up, so a larger z-index is drawn
    // over a smaller one in both layers; beyond the range the order is kept by clamping.
    constexpr std::int64_t kBehindBase = 0x1E000000;
    std::int64_t v = z_index < 0 ? z_index + kBehindBase : z_index;
    return std::uint32_t(std::clamp<std::int64_t>(v, 0, UINT32_MAX));
}

Float vml_float(const El& shape, std::string_view style) {
    Float f;
    auto get = [&](std::string_view name) { return vml_style(style, name); };
    auto iequals = [](const std::optional<std::string>& v, std::string_view w) { return v && ascii_iequals(*v, w); };
    f.hidden = iequals(get("visibility"), "hidden");
    if (iequals(get("position"), "absolute")) {
        auto z = get("z-index");
        auto zi = z ? units::int_(*z) : std::nullopt;
        f.wrap = zi && *zi < 0 ? Wrap::behindText : Wrap::inFrontOfText;
        if (zi) f.relativeHeight = vml_stacking(*zi);
        if (const El* w10 = shape.child("w10:wrap")) {
            auto t = w10->attr("type").value_or("");
            if (t == "square")
                f.wrap = Wrap::square;
            else if (t == "tight")
                f.wrap = Wrap::tight;
            else if (t == "through")
                f.wrap = Wrap::through;
            else if (t == "topAndBottom")
                f.wrap = Wrap::topAndBottom;
        }
        auto h = get("mso-position-horizontal-relative").value_or("");
        auto v = get("mso-position-vertical-relative").value_or("");
        f.hRel = h == "page"                ? Anchor::page
                 : h == "margin"            ? Anchor::margin
                 : h == "char"              ? Anchor::character
                 : h == "left-margin-area"  ? Anchor::leftMargin
                 : h == "right-margin-area" ? Anchor::rightMargin
                 : h == "inner-margin-area" ? Anchor::insideMargin
                 : h == "outer-margin-area" ? Anchor::outsideMargin
                                            : Anchor::column;
        f.vRel = v == "page"                 ? Anchor::page
                 : v == "margin"             ? Anchor::margin
                 : v == "line"               ? Anchor::line
                 : v == "top-margin-area"    ? Anchor::topMargin
                 : v == "bottom-margin-area" ? Anchor::bottomMargin
                 : v == "inner-margin-area"  ? Anchor::insideMargin
                 : v == "outer-margin-area"  ? Anchor::outsideMargin
                                             : Anchor::paragraph;
        auto len = [&](std::string_view name) {
            auto v = get(name);
            return v ? units::measure(*v, units::points).value_or(0) : 0.0f;
        };
        f.x = std::clamp(len("left") + len("margin-left"), -14400.0f, 14400.0f);
        f.y = std::clamp(len("top") + len("margin-top"), -14400.0f, 14400.0f);
        if (auto a = get("mso-position-horizontal")) f.hAlign = props::float_align(*a);
        if (auto a = get("mso-position-vertical")) f.vAlign = props::float_align(*a);
        auto dist = [&](std::string_view name) { return std::clamp(len(name), 0.0f, 1584.0f); };
        f.dist = std::max(dist("mso-wrap-distance-left"), dist("mso-wrap-distance-right"));
        f.distTop = dist("mso-wrap-distance-top");
        f.distBottom = dist("mso-wrap-distance-bottom");
    }
    auto spin = vml_spin(style);
    f.rot = normal_angle(spin.rot);
    f.flipH = spin.flipH;
    f.flipV = spin.flipV;
    return f;
}

std::optional<std::uint32_t> vml_spt(const El& shape, const El* type, std::string_view type_ref) {
    if (auto v = shape.attr("o:spt"))
        if (auto n = u32_text(*v)) return n;
    if (type)
        if (auto v = type->attr("o:spt"))
            if (auto n = u32_text(*v)) return n;
    if (type_ref.starts_with("_x0000_t")) return u32_text(type_ref.substr(8));
    return std::nullopt;
}

const El* vml_textbox(const El& el, int depth) { return textbox_below(el, depth); }

std::optional<doc::Watermark> vml_watermark(const El& shape) {
    const El* tp = shape.child("v:textpath");
    if (!tp || is_off(tp->attr("on"))) return std::nullopt;
    std::string style(shape.attr("style").value_or(""));
    auto is = [&](std::string_view name, std::string_view want) {
        auto v = vml_style(style, name);
        return v && ascii_iequals(*v, want);
    };
    bool placed = (is("position", "absolute") && is("mso-position-horizontal", "center") &&
                   is("mso-position-vertical", "center")) ||
                  shape.attr("id").value_or("").starts_with("PowerPlusWaterMarkObject");
    if (!placed) return std::nullopt;
    auto str = tp->attr("string");
    if (!str || std::string(base::trim_white_space(*str)).empty()) return std::nullopt;
    doc::Watermark wm;
    wm.text = cut_chars(*str, 200);
    wm.font = "Aptos";
    if (std::string font = path_font(*tp); !font.empty()) wm.font = std::move(font);
    auto fc = shape.attr("fillcolor");
    wm.color = (fc ? charts::shape_style::vml_color(*fc) : std::nullopt).value_or(doc::props::Rgb{0xC0, 0xC0, 0xC0});
    if (const El* fill = shape.child("v:fill"))
        if (auto op = fill->attr("opacity")) {
            std::string_view o = base::trim_ascii_space(*op);
            double scale = 1;
            if (!o.empty() && o.back() == '%')
                o.remove_suffix(1), scale = 0.01;
            else if (!o.empty() && o.back() == 'f')
                o.remove_suffix(1), scale = 1.0 / 65536.0;
            if (auto n = decimal_number(o)) wm.semitransparent = std::clamp(*n * scale, 0.0, 1.0) < 1;
        }
    wm.diagonal = vml_spin(style).rot != 0;
    auto length = [&](std::string_view name) -> std::optional<float> {
        auto v = vml_style(style, name);
        auto pt = v ? units::measure(*v, units::points) : std::nullopt;
        if (!pt || !std::isfinite(*pt) || *pt <= 0) return std::nullopt;
        return std::min(*pt, 2000.0f);
    };
    wm.width = length("width");
    wm.height = length("height");
    if (!wm.width || !wm.height) wm.width.reset(), wm.height.reset();
    return wm;
}

}  // namespace story

namespace {

// Whether the markup refers to another part of the package (a relationship id), which kept markup
// cannot carry on its own.
bool refers_to_parts(const El& el, int depth) {
    if (depth > limits::kMaxTreeDepth) return true;
    for (const auto& [name, value] : el.attrs)
        if (name.starts_with("r:")) return true;
    for (const El* c : el.els())
        if (refers_to_parts(*c, depth + 1)) return true;
    return false;
}

// The content of the text box that shows a VML text path: one centred paragraph of the text in
// the path's font and the shape's fill colour, at a size that lets it about fill the box (three
// quarters of its height, or less where letters of about seven tenths of the size would not fit
// across).
xml::El text_path_content(std::string_view text, std::string_view font, float width, float height,
                          doc::props::Rgb color) {
    auto hex = [](doc::props::Rgb c) {
        constexpr char digits[] = "0123456789ABCDEF";
        std::string out;
        for (std::uint8_t v : {c.r, c.g, c.b}) out += {digits[v >> 4], digits[v & 15]};
        return out;
    };
    xml::El rpr("w:rPr");
    if (!font.empty()) {
        std::string f(font);
        rpr.push(xml::El("w:rFonts", {{"w:ascii", f}, {"w:hAnsi", f}, {"w:eastAsia", f}, {"w:cs", f}}));
    }
    rpr.push(xml::El("w:color", {{"w:val", hex(color)}}));
    const float letters = static_cast<float>(std::max<std::size_t>(base::utf8::count_chars(text), 1));
    const float size = std::min(height * 0.75f, width / (0.7f * letters));
    const int half_points = static_cast<int>(std::clamp(std::round(size * 2), 2.0f, 3276.0f));
    rpr.push(xml::El("w:sz", {{"w:val", std::to_string(half_points)}}));
    xml::El ppr("w:pPr");
    ppr.push(xml::El("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", "240"}, {"w:lineRule", "auto"}}));
    ppr.push(xml::El("w:jc", {{"w:val", "center"}}));
    xml::El t("w:t", {{"xml:space", "preserve"}});
    t.push_text(text);
    xml::El run("w:r");
    run.push(std::move(rpr));
    run.push(std::move(t));
    xml::El para("w:p");
    para.push(std::move(ppr));
    para.push(std::move(run));
    xml::El content("w:txbxContent");
    content.push(std::move(para));
    return content;
}

}  // namespace

void Reader::keep_watermark_run(const doc::Watermark& watermark, const El& pict) {
    // Only the document's one watermark is kept, in the parts that draw that same watermark.
    if (story_part == 0 || !doc.settings.watermark || !(*doc.settings.watermark == watermark)) return;
    xml::El drawing = (alternate_el ? *alternate_el : pict).clone();
    if (refers_to_parts(xml::Tree::of(drawing), 0)) return;
    story::transitional_drawing(drawing);
    std::string run = "<w:r>";
    if (run_el)
        if (const El* rpr = run_el->child("w:rPr")) run += rpr->to_xml();
    run += drawing.to_xml();
    run += "</w:r>";
    watermark_runs[story_part] = std::move(run);
    std::string record = kept_watermark::record(watermark, watermark_runs);
    doc.passthrough[std::string(kept_watermark::kKey)] =
        doc::Bytes(std::vector<std::uint8_t>(record.begin(), record.end()));
}

std::optional<InlineObject> Reader::read_pict(StoryCtx& ctx, const El& el, const Rels& rels) {
    return read_vml(ctx.box_depth, ctx.header, el, rels);
}

std::optional<InlineObject> Reader::read_vml(std::uint32_t depth, bool header, const El& el, const Rels& rels) {
    const El* shape = nullptr;
    for (const El* c : el.els())
        if (c->name.starts_with("v:") && c->local() != "shapetype") {
            shape = c;
            break;
        }
    if (!shape) return std::nullopt;
    if (header)
        if (auto wm = story::vml_watermark(*shape)) {
            if (!doc.settings.watermark) doc.settings.watermark = *wm;
            keep_watermark_run(*wm, el);
            return std::nullopt;
        }
    std::string style(shape->attr("style").value_or(""));
    auto size = [&](std::string_view name) {
        auto v = story::vml_style(style, name);
        float f = v ? units::measure(*v, units::points).value_or(0) : 0.0f;
        return std::clamp(f, 0.0f, 14400.0f);
    };
    float w = size("width"), h = size("height");
    Float f = story::vml_float(*shape, style);

    if (const El* data = shape->find("v:imagedata")) {
        auto id = data->attr("r:id");
        if (!id) id = data->attr("r:pict");
        if (!id) return std::nullopt;
        auto media = media_for(rels, *id);
        if (!media) return std::nullopt;
        obj::Image img;
        img.media = *media;
        img.w = w;
        img.h = h;
        img.float_ = std::move(f);
        if (auto a = shape->attr("alt"))
            img.alt = std::string(*a);
        else
            img.alt = std::string(data->attr("o:title").value_or(""));
        return InlineObject(std::move(img));
    }

    // The shape type the shape refers to, among the element's children.
    std::string_view type_ref = base::trim_ascii_space(shape->attr("type").value_or(""));
    while (!type_ref.empty() && type_ref.front() == '#') type_ref.remove_prefix(1);
    const El* type = nullptr;
    if (!type_ref.empty())
        for (const El* t : el.children("v:shapetype"))
            if (t->attr("id") == std::optional<std::string_view>(type_ref)) {
                type = t;
                break;
            }

    // Text along a path (the shape types of the older text effects, 136 to 175): the text in a
    // box of the shape's size, set about as large as the box allows; the path's own curve is
    // not followed.
    if (const El* tp = shape->child("v:textpath"); tp && !is_off(tp->attr("on")) && depth < limits::kMaxBoxDepth) {
        auto spt = story::vml_spt(*shape, type, type_ref);
        std::string text = story::cut_chars(std::string(tp->attr("string").value_or("")), 200);
        if (spt && *spt >= 136 && *spt <= 175 && !std::string(base::trim_white_space(text)).empty()) {
            const std::string font = path_font(*tp);
            // A picture or pattern fill has no one colour: the text takes its own default.
            auto fc = inherited(*shape, type, "fillcolor");
            auto color = (fc ? charts::shape_style::vml_color(*fc) : std::nullopt).value_or(doc::props::Rgb{0, 0, 0});
            const xml::Tree content =
                xml::Tree::of(text_path_content(text, font, w > 0 ? w : 400, h > 0 ? h : 48, color));
            std::uint32_t id = read_textbox(depth, content, rels);
            if (auto it = doc.parts.find(id); id != 0 && it != doc.parts.end()) {
                doc::TextBody& body = it->second.body;
                body.inset = std::array<std::uint32_t, 4>{0, 0, 0, 0};
                body.anchor = doc::props::VAlign::center;
                body.noWrap = true;
                obj::Shape art;
                art.kind = ShapeKind::textBox;
                art.w = w;
                art.h = h;
                art.story = id;
                doc::wordart::TextWarp warp;
                warp.preset = "textPlain";
                art.look_mut().extra.warp = warp;
                art.float_ = std::move(f);
                return InlineObject(std::move(art));
            }
        }
    }

    obj::Shape s;
    s.w = w;
    s.h = h;
    if (!is_off(inherited(*shape, type, "stroked"))) {
        auto sc = inherited(*shape, type, "strokecolor");
        s.stroke = sc ? charts::shape_style::vml_color(*sc) : doc::props::Rgb{0, 0, 0};
        auto sw = inherited(*shape, type, "strokeweight");
        float width = sw ? units::measure(*sw, units::points).value_or(0.75f) : 0.75f;
        s.stroke_width = std::clamp(width, 0.0f, 100.0f);
    }
    if (!s.stroke) s.stroke_width = 0;
    if (!is_off(inherited(*shape, type, "filled"))) {
        auto fc = inherited(*shape, type, "fillcolor");
        s.fill = fc ? charts::shape_style::vml_color(*fc) : doc::props::Rgb{255, 255, 255};
    }

    std::string_view local = shape->local();
    std::optional<ShapeKind> kind;
    if (local == "rect")
        kind = ShapeKind::rectangle;
    else if (local == "roundrect")
        kind = ShapeKind::roundedRectangle;
    else if (local == "oval")
        kind = ShapeKind::ellipse;
    else if (local == "line")
        kind = ShapeKind::line;
    else if (local == "shape") {
        const El* path = shape->child("v:path");
        bool own_path = shape->attr("path") || (path && path->attr("v"));
        if (!own_path)
            if (auto spt = story::vml_spt(*shape, type, type_ref)) kind = charts::shape_style::vml_preset_kind(*spt);
    }

    if (const El* tb = story::vml_textbox(*shape, 0); tb && depth < limits::kMaxBoxDepth) {
        std::uint32_t id = read_textbox(depth, *tb->child("w:txbxContent"), rels);
        if (auto it = doc.parts.find(id); id != 0 && it != doc.parts.end()) {
            doc::TextBody& body = it->second.body;
            std::array<std::uint32_t, 4> inset{91440, 45720, 91440, 45720};
            const std::array<std::uint32_t, 4> defaults = inset;
            if (!ascii_iequals(tb->attr("o:insetmode").value_or(""), "auto"))
                if (auto v = tb->attr("inset")) {
                    std::string_view rest = *v;
                    for (int i = 0; i < 4; ++i) {
                        std::size_t comma = rest.find(',');
                        std::string_view item = rest.substr(0, comma);
                        if (auto pt = units::measure(item, units::emus)) {
                            double e = std::round(std::max(*pt, 0.0f) * 12700.0);
                            inset[i] = static_cast<std::uint32_t>(std::min(e, 20116800.0));
                        }
                        if (comma == std::string_view::npos) break;
                        rest = rest.substr(comma + 1);
                    }
                }
            if (inset == defaults)
                body.inset.reset();
            else
                body.inset = inset;
            auto fit = story::vml_style(tb->attr("style").value_or(""), "mso-fit-shape-to-text");
            body.autoFit = fit && (ascii_iequals(*fit, "t") || ascii_iequals(*fit, "true"));
            auto wrap = story::vml_style(style, "mso-wrap-style");
            body.noWrap = wrap && ascii_iequals(*wrap, "none");
            if (auto anchor = story::vml_style(style, "v-text-anchor")) {
                if (anchor->size() >= 6 && anchor->starts_with("middle"))
                    body.anchor = doc::props::VAlign::center;
                else if (anchor->starts_with("bottom"))
                    body.anchor = doc::props::VAlign::bottom;
                else
                    body.anchor = doc::props::VAlign::top;
            }
        }
        s.story = id != 0 ? std::optional<std::uint32_t>(id) : std::nullopt;
        bool plain =
            !kind || *kind == ShapeKind::rectangle || *kind == ShapeKind::line || doc::connector::is_connector(*kind);
        s.kind = plain ? ShapeKind::textBox : *kind;
        s.float_ = std::move(f);
        return InlineObject(std::move(s));
    }
    if (!kind) return std::nullopt;
    s.kind = *kind;
    if (local == "rect") s.look_mut().extra.rulePct = rule_percent(*shape);
    if (s.kind == ShapeKind::line) {
        if (const El* stroke = shape->child("v:stroke")) {
            auto arrow = [&](std::string_view name) {
                auto v = stroke->attr(name);
                return v && *v != "none";
            };
            s.look_mut().extra.arrowStart = arrow("startarrow");
            s.look_mut().extra.arrowEnd = arrow("endarrow");
        }
    }
    if (local == "line") {
        auto point = [](std::optional<std::string_view> v) {
            std::string_view t = v.value_or("0,0");
            std::size_t comma = t.find(',');
            float x = units::measure(t.substr(0, comma), units::points).value_or(0);
            float y =
                comma == std::string_view::npos ? 0 : units::measure(t.substr(comma + 1), units::points).value_or(0);
            return std::array<float, 2>{std::clamp(x, -14400.0f, 14400.0f), std::clamp(y, -14400.0f, 14400.0f)};
        };
        auto from = point(shape->attr("from"));
        auto to = point(shape->attr("to"));
        s.w = std::min(std::abs(to[0] - from[0]), 14400.0f);
        s.h = std::min(std::abs(to[1] - from[1]), 14400.0f);
        f.x = std::clamp(f.x + std::min(from[0], to[0]), -14400.0f, 14400.0f);
        f.y = std::clamp(f.y + std::min(from[1], to[1]), -14400.0f, 14400.0f);
        if (from[0] > to[0]) f.flipH = !f.flipH;
        if (from[1] > to[1]) f.flipV = !f.flipV;
    }
    if (!s.stroke && !s.fill) return std::nullopt;
    if (s.kind == ShapeKind::line) s.fill.reset();
    s.float_ = std::move(f);
    return InlineObject(std::move(s));
}

std::optional<InlineObject> Reader::read_object(StoryCtx& ctx, const El& el, const Rels& rels) {
    auto out = read_vml(ctx.box_depth, ctx.header, el, rels);
    if (!out) {
        const El* drawing = el.child("w:drawing");
        if (!drawing) return std::nullopt;
        out = read_drawing(ctx, *drawing, rels);
    }
    // An object that is the one choice of alternate content is kept with its fallback (a Strict
    // original gives the object again as a drawing with its embedding, for readers without VML).
    const El& source = alternate_el ? *alternate_el : el;
    if (out)
        if (auto* img = out->as<obj::Image>()) {
            // A preview shape without a size of its own shows the object at its original size.
            auto original = [&](std::string_view name, float& side) {
                if (side > 0) return;
                auto v = el.attr(name);
                auto pt = v ? units::measure(*v, units::twentieths) : std::nullopt;
                if (pt && std::isfinite(*pt)) side = std::clamp(*pt, 0.0f, 14400.0f);
            };
            original("w:dxaOrig", img->w);
            original("w:dyaOrig", img->h);
            if (auto kept = keep_embedded(source.to_el(), rels, {})) img->ole = std::move(*kept);
        }
    return out;
}

}  // namespace quirewell::docx::read
