// Carried drawing markup brought to the object's current frame: transforms, extents, VML
// styles, drawing ids, descriptions and the room a rotated object needs around its box.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "docx/text_util.hpp"
#include "docx/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace {

constexpr std::size_t kMaxTreeDepth = 256;

std::string emu_size(float points) {
    if (!(points >= 0)) points = 0;
    double v = static_cast<double>(std::min(points, 14400.0f)) * 12700.0;
    return std::to_string(static_cast<long long>(std::llround(v)));
}

// "cx" and "cy" of the element itself, when it has them.
void set_size_attrs(El& el, float width, float height) {
    for (Attr& a : el.attrs) {
        if (a.first == "cx") a.second = emu_size(width);
        if (a.first == "cy") a.second = emu_size(height);
    }
}

// The first attribute of the name gets the value; a missing one is added unless the value is empty.
void set_attr(El& el, std::string_view name, std::string_view value) {
    for (Attr& a : el.attrs)
        if (a.first == name) {
            a.second = std::string(value);
            return;
        }
    if (!value.empty()) el.attrs.emplace_back(std::string(name), std::string(value));
}

// A length as VML style text: two decimals at most, trailing zeros and point removed.
std::string pt(float v) {
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -14400.0f, 14400.0f);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

// The VML style rebuilt for the frame and size: position, size, rotation and flips replaced.
std::string vml_style_with(std::string_view style, const doc::para::Float& f, float width, float height) {
    struct Decl {
        std::string_view text, name, value;
    };
    std::vector<Decl> decls;
    for (std::size_t start = 0; start <= style.size();) {
        std::size_t end = style.find(';', start);
        if (end == std::string_view::npos) end = style.size();
        std::string_view d = style.substr(start, end - start);
        std::size_t colon = d.find(':');
        decls.push_back({trim_ascii(d), colon == std::string_view::npos ? std::string_view() : trim_ascii(d.substr(0, colon)),
                         colon == std::string_view::npos ? std::string_view() : trim_ascii(d.substr(colon + 1))});
        start = end + 1;
    }
    bool absolute = std::any_of(decls.begin(), decls.end(), [](const Decl& d) {
        return ascii_iequals(d.name, "position") && ascii_iequals(d.value, "absolute");
    });
    std::vector<std::string> out;
    for (const Decl& d : decls) {
        if (d.text.empty()) continue;
        std::string name = ascii_lower(d.name);
        if (name == "width" || name == "height" || name == "rotation" || name == "flip") continue;
        if (absolute && (name == "left" || name == "top" || name == "margin-left" || name == "margin-top")) continue;
        out.emplace_back(d.text);
    }
    if (absolute) {
        out.push_back("margin-left:" + pt(f.x) + "pt");
        out.push_back("margin-top:" + pt(f.y) + "pt");
    }
    out.push_back("width:" + pt(width >= 0 ? width : 0) + "pt");
    out.push_back("height:" + pt(height >= 0 ? height : 0) + "pt");
    if (std::isfinite(f.rot)) {
        float r = norm_degrees(f.rot);
        if (r != 0) out.push_back("rotation:" + pt(r));
    }
    if (f.flipH || f.flipV) out.push_back(std::string("flip:") + (f.flipH ? "x" : "") + (f.flipH && f.flipV ? " " : "") +
                                          (f.flipV ? "y" : ""));
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) joined += (i ? ";" : "") + out[i];
    return joined;
}

}  // namespace

void Writer::resize_object(El& el, const doc::para::Float& f, std::string_view descr, std::size_t depth, float width,
                           float height) {
    if (depth > kMaxTreeDepth) return;
    float rot = norm_degrees(f.rot);
    if (el.name == "a:xfrm") {
        replace_spin(el, rot, f.flipH, f.flipV);
        for (Node& n : el.nodes)
            if (El* c = n.el(); c && c->name == "a:ext") set_size_attrs(*c, width, height);
        return;
    }
    if (el.name == "v:shape") {
        for (Attr& a : el.attrs)
            if (a.first == "style") {
                a.second = vml_style_with(a.second, f, width, height);
                break;
            }
        set_attr(el, "alt", descr);
    } else if (el.name == "wp:docPr") {
        std::string id = next_docpr();
        for (Attr& a : el.attrs)
            if (a.first == "id") {
                a.second = id;
                break;
            }
        set_attr(el, "descr", descr);
    } else if (el.name == "wp:extent") {
        set_size_attrs(el, width, height);
    } else if (el.name == "wp:inline" || el.name == "wp:anchor") {
        bool has = std::any_of(el.nodes.begin(), el.nodes.end(), [](const Node& n) {
            return n.el() && n.el()->name == "wp:effectExtent";
        });
        if (!has && rot > 0 && rot < 360) {
            auto extent = std::find_if(el.nodes.begin(), el.nodes.end(),
                                       [](const Node& n) { return n.el() && n.el()->name == "wp:extent"; });
            if (extent != el.nodes.end()) el.nodes.insert(extent + 1, Node(El(std::string("wp:effectExtent"))));
        }
    } else if (el.name == "wp:effectExtent") {
        auto effect = f.effect_extent();
        auto [pad_x, pad_y] = f.spin_pad(width, height);
        std::erase_if(el.attrs, [](const Attr& a) { return a.first == "l" || a.first == "t" || a.first == "r" || a.first == "b"; });
        el.attrs.emplace_back("l", units::emu(effect[0] + pad_x));
        el.attrs.emplace_back("t", units::emu(effect[1] + pad_y));
        el.attrs.emplace_back("r", units::emu(effect[2] + pad_x));
        el.attrs.emplace_back("b", units::emu(effect[3] + pad_y));
    }
    for (Node& n : el.nodes)
        if (El* c = n.el()) resize_object(*c, f, descr, depth + 1, width, height);
}

}  // namespace quirewell::docx::write
