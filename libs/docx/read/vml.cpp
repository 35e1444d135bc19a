// VML drawings of older documents ("w:pict", "w:object"): pictures, simple preset shapes, text
// boxes and text watermarks; the placement properties of the VML style attribute. Groups,
// polylines, curves, arcs and shapes drawn by paths of their own are not drawn: they are named
// among what the file loses.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "doc/drawing/connector_internal.hpp"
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
// written with "%"; 0, a missing or an unreadable value spans the whole width. Read because the
// rules are stored zero wide: without it drawing.docx's rules would not show at all.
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
    s = base::trim_white_space(s);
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
    auto junk = [](char32_t c) { return base::is_white_space(c) || c == '"' || c == '\''; };
    return story::cut_chars(std::string(base::trim_if(*ff, junk)), 100);
}

const El* textbox_below(const El& el, int level) {
    for (const El* c : el.els()) {
        if (c->name == "v:textbox" && c->child("w:txbxContent")) return c;
        if (level <= limits::kMaxTreeDepth)
            if (const El* found = textbox_below(*c, level + 1)) return found;
    }
    return nullptr;
}

// A VML fraction: a number, a percentage ("50%") or a number of 1/65,536 ("32768f"), white space
// around it ignored; nothing when it does not read.
std::optional<double> vml_fraction(std::string_view v) {
    v = base::trim_ascii_space(v);
    double scale = 1;
    if (!v.empty() && v.back() == '%')
        v.remove_suffix(1), scale = 0.01;
    else if (!v.empty() && v.back() == 'f')
        v.remove_suffix(1), scale = 1.0 / 65536.0;
    auto n = decimal_number(base::trim_ascii_space(v));
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return *n * scale;
}

// A colour of a fill: a colour of its own, or the shape's fill colour made darker or lighter
// ("fill darken(118)", "fill lighten(51)": each channel taken that many 255ths of the way to black,
// or kept that many 255ths from white).
std::optional<doc::props::Rgb> fill_colour(std::string_view text, doc::props::Rgb fill) {
    std::string_view t = base::trim_ascii_space(text);
    if (!t.starts_with("fill")) return charts::shape_style::vml_color(t);
    t = base::trim_ascii_space(t.substr(4));
    const bool darken = t.starts_with("darken("), lighten = t.starts_with("lighten(");
    if (!darken && !lighten) return fill;
    t = t.substr(t.find('(') + 1);
    auto n = decimal_number(base::trim_ascii_space(t.substr(0, t.find(')'))));
    if (!n || !std::isfinite(*n)) return fill;
    const double k = std::clamp(*n, 0.0, 255.0) / 255.0;
    auto channel = [&](std::uint8_t c) {
        double v = darken ? c * k : 255 - (255 - c) * k;
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    return doc::props::Rgb{channel(fill.r), channel(fill.g), channel(fill.b)};
}

// The gradient of a VML fill ("v:fill" of type "gradient" or "gradientRadial"), whose first
// colour is `color` unless the fill names its own; nothing for another kind of fill.
//
// The colours blend from "color" to "color2" (or through the stops of "colors", fractions of the
// way with a colour each) along a direction pointing up the shape, turned counter-clockwise by
// "angle" degrees; a radial fill blends from the shape's edges to the rectangle "focusposition"
// and "focussize" give. "focus" moves where the blend ends: at 50% the colours run there and
// back (the first colour at both ends, the second in the middle), at -50% the other way round,
// and at 100% or -100% the blend is reversed. "opacity" is the first colour's, "o:opacity2" the
// second's. The blending curve ("method") is drawn evenly.
std::optional<doc::fill::Gradient> vml_gradient(const El& fill, doc::props::Rgb color) {
    using doc::fill::GradientPath;
    using doc::fill::GradientStop;
    const std::string_view type = base::trim_ascii_space(fill.attr("type").value_or(""));
    const bool radial = ascii_iequals(type, "gradientRadial");
    if (!radial && !ascii_iequals(type, "gradient")) return std::nullopt;
    if (auto c = fill.attr("color"))
        if (auto own = charts::shape_style::vml_color(*c)) color = *own;
    auto color2 = fill.attr("color2");
    const doc::props::Rgb second =
        (color2 ? fill_colour(*color2, color) : std::nullopt).value_or(doc::props::Rgb{255, 255, 255});
    auto opacity = [&](std::string_view name) {
        auto v = fill.attr(name);
        return static_cast<float>(std::clamp((v ? vml_fraction(*v) : std::nullopt).value_or(1.0), 0.0, 1.0));
    };
    const float alpha = opacity("opacity"), alpha2 = opacity("o:opacity2");

    // The blend from the first colour (0) to the last (1).
    std::vector<GradientStop> blend;
    if (auto colors = fill.attr("colors")) {
        std::string_view rest = *colors;
        while (!rest.empty() && blend.size() < 64) {
            const std::size_t semi = rest.find(';');
            std::string_view item = base::trim_ascii_space(rest.substr(0, semi));
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            std::size_t sp = 0;
            while (sp < item.size() && !is_ascii_space(item[sp])) ++sp;
            auto at = vml_fraction(item.substr(0, sp));
            auto c = fill_colour(item.substr(sp), color);
            if (!at || !c || base::trim_ascii_space(item.substr(sp)).empty()) continue;
            blend.push_back(GradientStop{static_cast<float>(std::clamp(*at, 0.0, 1.0)), *c, 1});
        }
        std::stable_sort(blend.begin(), blend.end(), [](const auto& a, const auto& b) { return a.pos < b.pos; });
    }
    if (blend.empty() || blend.front().pos > 0) blend.insert(blend.begin(), GradientStop{0, color, 1});
    if (blend.back().pos < 1) blend.push_back(GradientStop{1, second, 1});
    for (auto& s : blend) s.alpha = alpha + (alpha2 - alpha) * s.pos;

    auto focus_attr = fill.attr("focus");
    double focus = std::clamp((focus_attr ? vml_fraction(*focus_attr) : std::nullopt).value_or(0.0), -1.0, 1.0);
    // At a whole turn of the focus the blend runs the other way.
    const bool reversed = std::abs(focus) >= 1;
    if (reversed) focus = 0;
    // Positions 0 to 1 along the direction of the blend: the blend and, past the focus, the same
    // blend back again.
    std::vector<GradientStop> along;
    auto add = [&](const GradientStop& s, double pos) {
        GradientStop out = s;
        out.pos = static_cast<float>(pos);
        along.push_back(out);
    };
    // More stops than the fill holds (half as many when the blend comes back): the ends and
    // stops evenly spread between them are kept.
    const std::size_t limit = doc::fill::Gradient::kMaxStops / (focus != 0 ? 2 : 1);
    if (blend.size() > limit) {
        std::vector<GradientStop> fewer;
        for (std::size_t i = 0; i < limit; ++i)
            fewer.push_back(blend[(i * (blend.size() - 1) + (limit - 1) / 2) / (limit - 1)]);
        blend = std::move(fewer);
    }
    if (focus >= 0) {
        // The first colour at the start, the last at 1 − focus, the first again at the end.
        for (const auto& s : blend) add(s, s.pos * (1 - focus));
        if (focus > 0)
            for (auto it = blend.rbegin() + 1; it != blend.rend(); ++it) add(*it, 1 - it->pos * focus);
    } else {
        // The last colour at the start, the first at −focus, the last again at the end.
        const double g = -focus;
        for (auto it = blend.rbegin(); it + 1 != blend.rend(); ++it) add(*it, (1 - it->pos) * g);
        for (const auto& s : blend) add(s, g + s.pos * (1 - g));
    }

    doc::fill::Gradient g;
    if (!radial) {
        // Up the shape is 270 degrees clockwise from the +x axis; VML turns counter-clockwise.
        auto a = fill.attr("angle");
        auto deg = a ? decimal_number(base::trim_ascii_space(*a)) : std::nullopt;
        double angle = deg && std::isfinite(*deg) ? std::clamp(*deg, -1e6, 1e6) : 0.0;
        angle = std::fmod(270.0 - angle + (reversed ? 180.0 : 0.0), 360.0);
        if (angle < 0) angle += 360;
        g.angle = static_cast<float>(angle);
        g.scaled = true;
        if (const El* ext = fill.child("o:fill"))
            if (ascii_iequals(base::trim_ascii_space(ext->attr("type").value_or("")), "gradientUnscaled"))
                g.scaled = false;
        for (const auto& s : along) g.stops.push_back(GradientStop{s.pos * 100, s.color, s.alpha});
    } else {
        // From the edges (0) to the focus rectangle (1), a rectangle's bands about it; the model
        // counts from the focus outward.
        g.path = GradientPath::rect;
        auto pair = [&](std::string_view name) {
            std::array<double, 2> out{0, 0};
            std::string_view v = fill.attr(name).value_or("");
            const std::size_t comma = v.find(',');
            if (auto x = vml_fraction(v.substr(0, comma))) out[0] = std::clamp(*x, 0.0, 1.0);
            if (comma != std::string_view::npos)
                if (auto y = vml_fraction(v.substr(comma + 1))) out[1] = std::clamp(*y, 0.0, 1.0);
            return out;
        };
        const auto at = pair("focusposition"), size = pair("focussize");
        g.focus = {static_cast<float>(at[0] * 100), static_cast<float>(at[1] * 100),
                   static_cast<float>(std::clamp(100 - (at[0] + size[0]) * 100, 0.0, 100.0)),
                   static_cast<float>(std::clamp(100 - (at[1] + size[1]) * 100, 0.0, 100.0))};
        for (auto it = along.rbegin(); it != along.rend(); ++it) {
            const double pos = reversed ? it->pos : 1 - it->pos;
            g.stops.push_back(GradientStop{static_cast<float>(pos * 100), it->color, it->alpha});
        }
        if (reversed) std::reverse(g.stops.begin(), g.stops.end());
    }
    auto rotate = fill.attr("rotate");
    g.rotWithShape = rotate && (*rotate == "t" || *rotate == "true" || *rotate == "1");
    return g.sanitized();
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
        std::string_view v = base::trim_white_space(*r);
        double scale = 1;
        if (v.size() >= 2 && v.substr(v.size() - 2) == "fd") {
            v = v.substr(0, v.size() - 2);
            scale = 1.0 / 65536.0;
        }
        if (auto n = decimal_number(base::trim_white_space(v))) s.rot = static_cast<float>(*n * scale);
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
        if (auto a = get("mso-position-horizontal")) f.hAlign = props::float_align_from_ooxml(*a);
        if (auto a = get("mso-position-vertical")) f.vAlign = props::float_align_from_ooxml(*a);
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
    if (!str) return std::nullopt;
    doc::Watermark wm;
    wm.text = cut_chars(*str, 200);
    if (base::trim_white_space(wm.text).empty()) return std::nullopt;
    wm.font = "Aptos";
    if (std::string font = path_font(*tp); !font.empty()) wm.font = std::move(font);
    auto fc = shape.attr("fillcolor");
    wm.color = (fc ? charts::shape_style::vml_color(*fc) : std::nullopt).value_or(doc::props::Rgb{0xC0, 0xC0, 0xC0});
    if (const El* fill = shape.child("v:fill"))
        if (auto op = fill->attr("opacity")) {
            std::string_view o = base::trim_white_space(*op);
            double scale = 1;
            if (!o.empty() && o.back() == '%')
                o.remove_suffix(1), scale = 0.01;
            else if (!o.empty() && o.back() == 'f')
                o.remove_suffix(1), scale = 1.0 / 65536.0;
            if (auto n = decimal_number(base::trim_white_space(o)))
                wm.semitransparent = std::clamp(*n * scale, 0.0, 1.0) < 1;
        }
    wm.diagonal = vml_spin(style).rot != 0;
    return wm;
}

}  // namespace story

namespace {

// Whether the markup refers to another part of the package (a relationship id), which kept markup
// cannot carry on its own.
bool refers_to_parts(const El& el, int depth) {
    if (depth > limits::kMaxTreeDepth) return true;
    for (const auto& [name, value] : el.attrs)
        if (name.starts_with("r:") || name == "o:relid") return true;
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
        rpr.nodes.emplace_back(xml::El("w:rFonts", {{"w:ascii", f}, {"w:hAnsi", f}, {"w:eastAsia", f}, {"w:cs", f}}));
    }
    rpr.nodes.emplace_back(xml::El("w:color", {{"w:val", hex(color)}}));
    const float letters = static_cast<float>(std::max<std::size_t>(base::utf8::count_chars(text), 1));
    const float size = std::min(height * 0.75f, width / (0.7f * letters));
    const int half_points = static_cast<int>(std::clamp(std::round(size * 2), 2.0f, 3276.0f));
    rpr.nodes.emplace_back(xml::El("w:sz", {{"w:val", std::to_string(half_points)}}));
    xml::El ppr("w:pPr");
    ppr.nodes.emplace_back(
        xml::El("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", "240"}, {"w:lineRule", "auto"}}));
    ppr.nodes.emplace_back(xml::El("w:jc", {{"w:val", "center"}}));
    xml::El t("w:t", {{"xml:space", "preserve"}});
    push_text(t, text);
    xml::El run("w:r");
    run.nodes.emplace_back(std::move(rpr));
    run.nodes.emplace_back(std::move(t));
    xml::El para("w:p");
    para.nodes.emplace_back(std::move(ppr));
    para.nodes.emplace_back(std::move(run));
    xml::El content("w:txbxContent");
    content.nodes.emplace_back(std::move(para));
    return content;
}

// The shape type a shape refers to by its "type" attribute, among the "v:shapetype" children of
// the elements given, nearest first.
const El* shape_type(std::string_view ref, std::span<const El* const> scopes) {
    if (ref.empty()) return nullptr;
    for (const El* scope : scopes)
        for (const El* t : scope->children("v:shapetype"))
            if (t->attr("id") == std::optional<std::string_view>(ref)) return t;
    return nullptr;
}

}  // namespace

void Reader::keep_watermark_run(const doc::Watermark& watermark, const El& pict) {
    // Only the document's one watermark is kept, in the parts that draw that same watermark; the
    // watermark is drawn on the pages that show one of those parts.
    if (story_part == 0 || !doc.settings.watermark || !(*doc.settings.watermark == watermark)) return;
    doc::Watermark& kept = *doc.settings.watermark;
    if (std::find(kept.parts.begin(), kept.parts.end(), story_part) == kept.parts.end())
        kept.parts.push_back(story_part);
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

std::vector<InlineObject> Reader::read_pict(StoryCtx& ctx, const El& el, const Rels& rels) {
    std::vector<InlineObject> out;
    auto o = read_vml(ctx.box_depth, ctx.header, el, rels);
    if (!o && vml_lost) losses.leave_out(*vml_lost);
    if (o) {
        keep_source(*o, el, rels);
        out.push_back(std::move(*o));
    }
    // Only the first shape is read; the others are named as left out.
    std::size_t shapes = 0;
    for (const El* c : el.els())
        if (c->name.starts_with("v:") && c->local() != "shapetype") ++shapes;
    if (shapes > 1) losses.leave_out(doc::LeftOut::drawing, shapes - 1);
    return out;
}

std::optional<InlineObject> Reader::read_vml(std::uint32_t depth, bool header, const El& el, const Rels& rels) {
    vml_lost.reset();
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
    const El* scopes[] = {&el};
    return read_vml_shape(depth, *shape, scopes, rels, w, h, std::move(f));
}

std::optional<InlineObject> Reader::read_vml_shape(std::uint32_t depth, const El& shape_el,
                                                   std::span<const El* const> scopes, const Rels& rels, float w,
                                                   float h, Float f) {
    const El* shape = &shape_el;
    std::string style(shape->attr("style").value_or(""));
    if (const El* data = shape->find("v:imagedata")) {
        auto id = data->attr("r:id");
        if (!id) id = data->attr("r:pict");
        auto media = id ? media_for(rels, *id) : std::nullopt;
        if (!media) {
            vml_lost = doc::LeftOut::picture;
            return std::nullopt;
        }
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
    std::string_view type_ref = base::trim_white_space(shape->attr("type").value_or(""));
    while (!type_ref.empty() && type_ref.front() == '#') type_ref.remove_prefix(1);
    const El* type = shape_type(type_ref, scopes);

    // Text along a path (the shape types of the older text effects, 136 to 175): the text in a
    // box of the shape's size, set about as large as the box allows; the path's own curve is
    // not followed. Kept, though such paths could be left out: the text would be lost from the
    // page (test2003's "MyTextHere" word art).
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
                art.extra.warp = warp;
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
        // A gradient fill (the shape's, else its type's) is painted in place of the colour, which
        // becomes its first. Read, though a plain colour could stand for it: test_2003ml's cover
        // backdrop, a page-high rectangle shaded from light to darker blue, would be flat.
        const El* fill = shape->child("v:fill");
        if (!fill && type) fill = type->child("v:fill");
        if (fill && s.fill)
            if (auto g = vml_gradient(*fill, *s.fill)) {
                s.fill = g->stops.front().color;
                s.gradient = base::Shared<doc::fill::Gradient>(std::move(*g));
            }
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

    const El* tb = story::vml_textbox(*shape, 0);
    if (tb && depth >= limits::kMaxBoxDepth) losses.leave_out(doc::LeftOut::textBox);
    if (tb && depth < limits::kMaxBoxDepth) {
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
    if (!kind) {
        vml_lost = doc::LeftOut::drawing;
        return std::nullopt;
    }
    s.kind = *kind;
    if (local == "rect") s.extra.rulePct = rule_percent(*shape);
    if (s.kind == ShapeKind::line) {
        if (const El* stroke = shape->child("v:stroke")) {
            auto arrow = [&](std::string_view name) {
                auto v = stroke->attr(name);
                return v && *v != "none";
            };
            s.extra.arrowStart = arrow("startarrow");
            s.extra.arrowEnd = arrow("endarrow");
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
    if (s.kind == ShapeKind::line) {
        s.fill.reset();
        if (s.gradient) s.gradient.reset();
    }
    s.float_ = std::move(f);
    return InlineObject(std::move(s));
}

std::optional<InlineObject> Reader::read_object(std::uint32_t depth, bool header, const El& el, const Rels& rels) {
    auto out = read_vml(depth, header, el, rels);
    if (!out) {
        const El* drawing = el.child("w:drawing");
        if (!drawing) return std::nullopt;
        out = read_drawing(depth, *drawing, rels);
    }
    // An object that is the one choice of alternate content is kept with its fallback (a Strict
    // original gives the object again as a drawing with its embedding, for readers without VML).
    const El& source = alternate_el ? *alternate_el : el;
    if (out)
        if (auto* img = out->as<obj::Image>()) {
            // A preview shape without a size of its own shows the object at its original size:
            // sized from the VML style alone, such an object would be 0 by 0 and never be seen.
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
