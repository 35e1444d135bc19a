// Edits of carried markup: relationship ids in element trees and in serialised parts, extents,
// single attributes and the VML style of a moved or resized shape.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/embed.hpp"

namespace quirewell::docx::write::embed {

namespace {

// Matches "r:id", "r:embed" and "o:relid", but not a bare "relId"; that one is handled on
// serialised bytes by patch_rel_ids.
bool is_rel_ref(std::string_view name) { return (name.size() >= 2 && name.starts_with("r:")) || name == "o:relid"; }

}  // namespace

// An element's own attributes come before those of its children. Subtrees below the depth limit
// add nothing, and set_rel_ids stops at the same depth, so both walks cover the same elements.
void rel_attr_values(const El& element, std::vector<std::string>& values, std::size_t depth) {
    if (depth > limits::kMaxTreeDepth) return;
    for (const auto& [name, value] : element.attrs)
        if (is_rel_ref(name) && std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    for (const Node& n : element.nodes)
        if (const El* c = n.el()) rel_attr_values(*c, values, depth + 1);
}

// Each attribute is looked up once by its old value, so a map that swaps two ids works: with rId1
// to rId2 and rId2 to rId1, neither is replaced twice. Values not in the map stay as they are.
void set_rel_ids(El& element, const std::unordered_map<std::string, std::string>& ids, std::size_t depth) {
    if (depth > limits::kMaxTreeDepth) return;
    for (auto& [name, value] : element.attrs)
        if (is_rel_ref(name))
            if (auto it = ids.find(value); it != ids.end()) value = it->second;
    for (Node& n : element.nodes)
        if (El* c = n.el()) set_rel_ids(*c, ids, depth + 1);
}

// Works on the text without parsing it, so everything outside the matched values is copied byte
// for byte. With rId5 mapped to rId9, relId="rId5" becomes relId="rId9".
std::string patch_rel_ids(std::string_view bytes, const std::unordered_map<std::string, std::string>& ids) {
    constexpr std::string_view pattern = "relId=\"";
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (true) {
        std::size_t hit = bytes.find(pattern, at);
        if (hit == std::string_view::npos) break;
        std::size_t start = hit + pattern.size();
        out.append(bytes.substr(at, start - at));
        std::size_t end = bytes.find('"', start);
        // A value with no closing quote runs to the end of the bytes; the next search then finds
        // nothing and the loop ends.
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view value = bytes.substr(start, end - start);
        // A value that is not valid UTF-8 is not looked up and is copied unchanged.
        auto it = base::utf8::valid(value) ? ids.find(std::string(value)) : ids.end();
        out.append(it != ids.end() ? std::string_view(it->second) : value);
        // Resumes at the closing quote, which the next append copies; the new value itself is
        // never searched.
        at = end;
    }
    out.append(bytes.substr(at));
    return out;
}

void set_size_attrs(El& element, float width, float height) {
    auto emu = [](float v) {
        if (!(v >= 0)) v = 0;  // negative or not a number
        // The cap of 14,400 points gives 182,880,000 EMU, more than a float holds exactly, hence
        // the product in double. One inch, 72 points, gives 914400.
        v = std::min(v, 14'400.0f);
        return std::to_string(std::llround(static_cast<double>(v) * 12'700.0));
    };
    for (auto& [name, value] : element.attrs) {
        if (name == "cx")
            value = emu(width);
        else if (name == "cy")
            value = emu(height);
    }
}

void set_attr(El& element, std::string_view name, std::string_view value) {
    for (auto& [n, v] : element.attrs)
        if (n == name) {
            // An attribute already present takes an empty value too; it is not removed.
            v = std::string(value);
            return;
        }
    if (!value.empty()) element.attrs.emplace_back(std::string(name), std::string(value));
}

std::string pt(float value) {
    // Must come before the clamp, which would let a NaN through.
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, -14'400.0f, 14'400.0f);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    // There are always two decimals, so stripping zeros stops at the point at the latest: "100.00"
    // becomes "100." and then "100", and "12.50" becomes "12.5".
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// For a frame at 20, 30 and a size of 100 by 50, "position:absolute;left:5pt;width:10pt;z-index:1"
// becomes "position:absolute;z-index:1;margin-left:20pt;margin-top:30pt;width:100pt;height:50pt".
// Declarations that are kept hold their order and spelling.
std::string vml_style_with(std::string_view style, const doc::para::Float& frame, float width, float height) {
    // The views point into the style passed in, so a Decl must not outlive it.
    struct Decl {
        std::string_view text;
        std::string name;  // lower case
        std::string_view value;
    };
    std::vector<Decl> decls;
    // Running up to and including the size takes in the last declaration, which may have no
    // semicolon. Empty pieces are dropped later.
    for (std::size_t at = 0; at <= style.size();) {
        std::size_t semi = style.find(';', at);
        if (semi == std::string_view::npos) semi = style.size();
        std::string_view text = base::trim_white_space(style.substr(at, semi - at));
        std::size_t colon = text.find(':');
        Decl d{text, {}, {}};
        if (colon != std::string_view::npos) {
            d.name = ascii_lower(base::trim_white_space(text.substr(0, colon)));
            d.value = base::trim_white_space(text.substr(colon + 1));
        }
        decls.push_back(d);
        at = semi + 1;
    }
    // Settled over the whole list first, since the position may be declared after the offsets it
    // decides about. A shape that is not absolute keeps its own offsets.
    bool absolute = std::any_of(decls.begin(), decls.end(), [](const Decl& d) {
        return d.name == "position" && ascii_iequals(d.value, "absolute");
    });
    std::vector<std::string> out;
    for (const Decl& d : decls) {
        if (d.text.empty()) continue;
        if (d.name == "width" || d.name == "height" || d.name == "rotation" || d.name == "flip") continue;
        if (absolute && (d.name == "left" || d.name == "top" || d.name == "margin-left" || d.name == "margin-top"))
            continue;
        out.emplace_back(d.text);
    }
    if (absolute) {
        out.push_back("margin-left:" + pt(frame.x) + "pt");
        out.push_back("margin-top:" + pt(frame.y) + "pt");
    }
    auto size = [](float v) { return v >= 0 ? v : 0.0f; };  // negative or not a number: 0
    out.push_back("width:" + pt(size(width)) + "pt");
    out.push_back("height:" + pt(size(height)) + "pt");
    if (std::isfinite(frame.rot)) {
        // fmod keeps the sign, so -90 becomes 270. A tiny negative angle can round to exactly 360
        // when 360 is added; the range test turns that into 0, and no rotation is written.
        float r = std::fmod(frame.rot, 360.0f);
        if (r < 0) r += 360.0f;
        if (!(r >= 0 && r < 360.0f)) r = 0;
        if (r != 0) out.push_back("rotation:" + pt(r));
    }
    if (frame.flipH || frame.flipV) {
        std::string flip = "flip:";
        if (frame.flipH) flip += "x";
        if (frame.flipH && frame.flipV) flip += " ";
        if (frame.flipV) flip += "y";
        out.push_back(std::move(flip));
    }
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i) joined += ';';
        joined += out[i];
    }
    return joined;
}

}  // namespace quirewell::docx::write::embed
