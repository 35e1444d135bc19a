// Shape kinds, colours, fills and outlines of DrawingML and VML shapes; custom geometry and ink.
#include "docx/read/shape_style.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/props.hpp"

namespace quirewell::docx::read::shape_style {

using doc::para::ShapeKind;
using doc::props::Rgb;

namespace {

struct NamedKind {
    std::string_view name;
    ShapeKind kind;
};

constexpr NamedKind kPresets[] = {
    {"rect", ShapeKind::rectangle},
    {"line", ShapeKind::line},
    {"ellipse", ShapeKind::ellipse},
    {"roundRect", ShapeKind::roundedRectangle},
    {"triangle", ShapeKind::triangle},
    {"rtTriangle", ShapeKind::rightTriangle},
    {"diamond", ShapeKind::diamond},
    {"heart", ShapeKind::heart},
    {"straightConnector1", ShapeKind::straightConnector},
    {"bentConnector2", ShapeKind::elbowConnector},
    {"bentConnector3", ShapeKind::elbowConnector},
    {"bentConnector4", ShapeKind::elbowConnector},
    {"bentConnector5", ShapeKind::elbowConnector},
    {"curvedConnector2", ShapeKind::curvedConnector},
    {"curvedConnector3", ShapeKind::curvedConnector},
    {"curvedConnector4", ShapeKind::curvedConnector},
    {"curvedConnector5", ShapeKind::curvedConnector},
    {"rightArrow", ShapeKind::arrow},
    {"leftArrow", ShapeKind::arrow},
    {"upArrow", ShapeKind::arrow},
    {"downArrow", ShapeKind::arrow},
    {"leftRightArrow", ShapeKind::arrow},
    {"upDownArrow", ShapeKind::arrow},
    {"quadArrow", ShapeKind::arrow},
    {"notchedRightArrow", ShapeKind::arrow},
    {"stripedRightArrow", ShapeKind::arrow},
    {"bentArrow", ShapeKind::arrow},
    {"uturnArrow", ShapeKind::arrow},
    {"leftUpArrow", ShapeKind::arrow},
    {"bentUpArrow", ShapeKind::arrow},
    {"curvedRightArrow", ShapeKind::arrow},
    {"curvedLeftArrow", ShapeKind::arrow},
    {"curvedUpArrow", ShapeKind::arrow},
    {"curvedDownArrow", ShapeKind::arrow},
    {"star4", ShapeKind::star},
    {"star5", ShapeKind::star},
    {"star6", ShapeKind::star},
    {"star7", ShapeKind::star},
    {"star8", ShapeKind::star},
    {"star10", ShapeKind::star},
    {"star12", ShapeKind::star},
    {"star16", ShapeKind::star},
    {"star24", ShapeKind::star},
    {"star32", ShapeKind::star},
    {"irregularSeal1", ShapeKind::star},
    {"irregularSeal2", ShapeKind::star},
    // Flowchart and callout shapes drawn as the nearest simple outline.
    {"flowChartProcess", ShapeKind::rectangle},
    {"flowChartAlternateProcess", ShapeKind::roundedRectangle},
    {"flowChartDecision", ShapeKind::diamond},
    {"flowChartConnector", ShapeKind::ellipse},
    {"flowChartExtract", ShapeKind::triangle},
    {"flowChartMerge", ShapeKind::triangle},
    {"flowChartTerminator", ShapeKind::roundedRectangle},
    {"wedgeRectCallout", ShapeKind::rectangle},
    {"wedgeRoundRectCallout", ShapeKind::roundedRectangle},
    {"wedgeEllipseCallout", ShapeKind::ellipse},
    {"cloudCallout", ShapeKind::ellipse},
};

// VML shape-type numbers and the preset geometry each one draws.
struct TypeName {
    std::uint32_t spt;
    std::string_view prst;
};

constexpr TypeName kVmlTypes[] = {
    {1, "rect"},
    {2, "roundRect"},
    {3, "ellipse"},
    {4, "diamond"},
    {5, "triangle"},
    {6, "rtTriangle"},
    {12, "star5"},
    {13, "rightArrow"},
    {20, "line"},
    {32, "line"},
    {33, "bentConnector2"},
    {34, "bentConnector3"},
    {35, "bentConnector4"},
    {36, "bentConnector5"},
    {37, "curvedConnector2"},
    {38, "curvedConnector3"},
    {39, "curvedConnector4"},
    {40, "curvedConnector5"},
    {58, "star8"},
    {59, "star16"},
    {60, "star32"},
    {61, "wedgeRectCallout"},
    {62, "wedgeRoundRectCallout"},
    {63, "wedgeEllipseCallout"},
    {66, "leftArrow"},
    {67, "downArrow"},
    {68, "upArrow"},
    {69, "leftRightArrow"},
    {70, "upDownArrow"},
    {71, "irregularSeal1"},
    {72, "irregularSeal2"},
    {74, "heart"},
    {76, "quadArrow"},
    {89, "leftUpArrow"},
    {90, "bentUpArrow"},
    {91, "bentArrow"},
    {92, "star24"},
    {93, "stripedRightArrow"},
    {94, "notchedRightArrow"},
    {101, "uturnArrow"},
    {102, "curvedRightArrow"},
    {103, "curvedLeftArrow"},
    {104, "curvedUpArrow"},
    {105, "curvedDownArrow"},
    {106, "cloudCallout"},
    {109, "flowChartProcess"},
    {110, "flowChartDecision"},
    {116, "flowChartTerminator"},
    {120, "flowChartConnector"},
    {127, "flowChartExtract"},
    {128, "flowChartMerge"},
    {176, "flowChartAlternateProcess"},
    {187, "star4"},
};

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// The preset colour names of DrawingML (the web colour names), as VML writes them too.
constexpr NamedColor kColors[] = {
    {"aliceBlue", 0xF0F8FF},
    {"antiqueWhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedAlmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueViolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlyWood", 0xDEB887},
    {"cadetBlue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerBlue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkBlue", 0x00008B},
    {"darkCyan", 0x008B8B},
    {"darkGoldenrod", 0xB8860B},
    {"darkGray", 0xA9A9A9},
    {"darkGrey", 0xA9A9A9},
    {"darkGreen", 0x006400},
    {"darkKhaki", 0xBDB76B},
    {"darkMagenta", 0x8B008B},
    {"darkOliveGreen", 0x556B2F},
    {"darkOrange", 0xFF8C00},
    {"darkOrchid", 0x9932CC},
    {"darkRed", 0x8B0000},
    {"darkSalmon", 0xE9967A},
    {"darkSeaGreen", 0x8FBC8F},
    {"darkSlateBlue", 0x483D8B},
    {"darkSlateGray", 0x2F4F4F},
    {"darkTurquoise", 0x00CED1},
    {"darkViolet", 0x9400D3},
    {"deepPink", 0xFF1493},
    {"deepSkyBlue", 0x00BFFF},
    {"dimGray", 0x696969},
    {"dodgerBlue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralWhite", 0xFFFAF0},
    {"forestGreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostWhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"grey", 0x808080},
    {"green", 0x008000},
    {"greenYellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotPink", 0xFF69B4},
    {"indianRed", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderBlush", 0xFFF0F5},
    {"lawnGreen", 0x7CFC00},
    {"lemonChiffon", 0xFFFACD},
    {"lightBlue", 0xADD8E6},
    {"lightCoral", 0xF08080},
    {"lightCyan", 0xE0FFFF},
    {"lightGoldenrodYellow", 0xFAFAD2},
    {"lightGray", 0xD3D3D3},
    {"lightGrey", 0xD3D3D3},
    {"lightGreen", 0x90EE90},
    {"lightPink", 0xFFB6C1},
    {"lightSalmon", 0xFFA07A},
    {"lightSeaGreen", 0x20B2AA},
    {"lightSkyBlue", 0x87CEFA},
    {"lightSlateGray", 0x778899},
    {"lightSteelBlue", 0xB0C4DE},
    {"lightYellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limeGreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumAquamarine", 0x66CDAA},
    {"mediumBlue", 0x0000CD},
    {"mediumOrchid", 0xBA55D3},
    {"mediumPurple", 0x9370DB},
    {"mediumSeaGreen", 0x3CB371},
    {"mediumSlateBlue", 0x7B68EE},
    {"mediumSpringGreen", 0x00FA9A},
    {"mediumTurquoise", 0x48D1CC},
    {"mediumVioletRed", 0xC71585},
    {"midnightBlue", 0x191970},
    {"mintCream", 0xF5FFFA},
    {"mistyRose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajoWhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldLace", 0xFDF5E6},
    {"olive", 0x808000},
    {"oliveDrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangeRed", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"paleGoldenrod", 0xEEE8AA},
    {"paleGreen", 0x98FB98},
    {"paleTurquoise", 0xAFEEEE},
    {"paleVioletRed", 0xDB7093},
    {"papayaWhip", 0xFFEFD5},
    {"peachPuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderBlue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosyBrown", 0xBC8F8F},
    {"royalBlue", 0x4169E1},
    {"saddleBrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandyBrown", 0xF4A460},
    {"seaGreen", 0x2E8B57},
    {"seaShell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyBlue", 0x87CEEB},
    {"slateBlue", 0x6A5ACD},
    {"slateGray", 0x708090},
    {"snow", 0xFFFAFA},
    {"springGreen", 0x00FF7F},
    {"steelBlue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whiteSmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowGreen", 0x9ACD32},
};

// The theme slot of a scheme colour name.
std::optional<std::size_t> scheme_slot(std::string_view n) {
    if (n == "dk1" || n == "tx1") return 0;
    if (n == "lt1" || n == "bg1") return 1;
    if (n == "dk2" || n == "tx2") return 2;
    if (n == "lt2" || n == "bg2") return 3;
    if (n.size() == 7 && n.substr(0, 6) == "accent" && n[6] >= '1' && n[6] <= '6')
        return static_cast<std::size_t>(4 + n[6] - '1');
    if (n == "hlink") return 10;
    if (n == "folHlink") return 11;
    return std::nullopt;
}

// The default theme, for documents whose theme lacks a slot.
constexpr std::uint32_t kDefaultTheme[12] = {0x000000, 0xFFFFFF, 0x0E2841, 0xE8E8E8, 0x156082, 0xE97132,
                                             0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};

std::optional<double> fraction(const El& mod) {
    std::string_view text = mod.attr("val").value_or("");
    // Strict files write percentages as "15%", transitional ones in thousandths of a percent.
    if (text.ends_with('%')) {
        auto p = decimal_number(text.substr(0, text.size() - 1));
        if (!p || !std::isfinite(*p)) return std::nullopt;
        return std::clamp(*p, -10'000.0, 10'000.0) / 100.0;
    }
    auto v = units::int_(text);
    if (!v) return std::nullopt;
    return static_cast<double>(std::clamp<std::int64_t>(*v, -10'000'000, 10'000'000)) / 100000.0;
}

Rgb apply_modifiers(Rgb c, const El& color) {
    auto hsl = drawing_color::to_hsl(c);
    bool changed = false;
    for (const El* m : color.els()) {
        auto f = fraction(*m);
        if (!f) continue;
        std::string_view n = m->name;
        if (n == "a:lumMod")
            hsl[2] *= *f, changed = true;
        else if (n == "a:lumOff")
            hsl[2] += *f, changed = true;
        else if (n == "a:tint")
            hsl[2] = hsl[2] * *f + (1 - *f), changed = true;
        else if (n == "a:shade")
            hsl[2] *= *f, changed = true;
        else if (n == "a:satMod")
            hsl[1] *= *f, changed = true;
        hsl[1] = std::clamp(hsl[1], 0.0, 1.0);
        hsl[2] = std::clamp(hsl[2], 0.0, 1.0);
    }
    return changed ? drawing_color::from_hsl(hsl[0], hsl[1], hsl[2]) : c;
}

std::optional<Rgb> fill_color(const El& fill_parent, const std::vector<Rgb>& theme, bool& decided) {
    decided = false;
    for (const El* f : fill_parent.els()) {
        std::string_view n = f->name;
        if (n == "a:noFill") {
            decided = true;
            return std::nullopt;
        }
        if (n == "a:solidFill") {
            decided = true;
            return color_of(*f, theme);
        }
        if (n == "a:gradFill") {
            decided = true;
            const El* lst = f->child("a:gsLst");
            const El* gs = lst ? lst->child("a:gs") : nullptr;
            return gs ? color_of(*gs, theme) : std::nullopt;
        }
        if (n == "a:pattFill") {
            decided = true;
            const El* fg = f->child("a:fgClr");
            return fg ? color_of(*fg, theme) : std::nullopt;
        }
        if (n == "a:blipFill" || n == "a:grpFill") {
            decided = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> ref_idx(const El& ref) { return units::int_(ref.attr("idx").value_or("")); }

}  // namespace

ShapeKind preset_kind(std::string_view prst) {
    for (const auto& p : kPresets)
        if (p.name == prst) return p.kind;
    return ShapeKind::rectangle;
}

std::optional<Rgb> color_of(const El& parent, const std::vector<Rgb>& theme) {
    for (const El* c : parent.els()) {
        std::string_view n = c->name;
        std::optional<Rgb> rgb;
        if (n == "a:srgbClr") {
            rgb = Rgb::parse(c->attr("val").value_or(""));
        } else if (n == "a:schemeClr") {
            auto slot = scheme_slot(c->attr("val").value_or(""));
            if (slot) rgb = *slot < theme.size() ? theme[*slot] : Rgb::from_u32(kDefaultTheme[*slot]);
        } else if (n == "a:sysClr") {
            rgb = Rgb::parse(c->attr("lastClr").value_or(""));
            if (!rgb) {
                auto v = c->attr("val").value_or("");
                if (v == "windowText")
                    rgb = Rgb{0, 0, 0};
                else if (v == "window")
                    rgb = Rgb{255, 255, 255};
            }
        } else if (n == "a:prstClr") {
            rgb = named_color(c->attr("val").value_or(""));
        } else if (n == "a:scrgbClr") {
            auto pct = [&](std::string_view a) {
                auto v = units::int_(c->attr(a).value_or("0")).value_or(0);
                return static_cast<std::uint8_t>(
                    std::lround(std::clamp<std::int64_t>(v, 0, 100000) * 255.0 / 100000.0));
            };
            rgb = Rgb{pct("r"), pct("g"), pct("b")};
        } else if (n == "a:hslClr") {
            auto num = [&](std::string_view a) {
                return static_cast<double>(units::int_(c->attr(a).value_or("0")).value_or(0));
            };
            double h = std::fmod(num("hue") / 21600000.0, 1.0);
            if (h < 0) h += 1;
            rgb = drawing_color::from_hsl(h, std::clamp(num("sat") / 100000.0, 0.0, 1.0),
                                          std::clamp(num("lum") / 100000.0, 0.0, 1.0));
        } else {
            continue;
        }
        if (!rgb) return std::nullopt;
        return apply_modifiers(*rgb, *c);
    }
    return std::nullopt;
}

Paint shape_paint(const El* sp_pr, const El* style, const std::vector<Rgb>& theme) {
    Paint p;
    bool fill_decided = false;
    if (sp_pr) p.fill = fill_color(*sp_pr, theme, fill_decided);
    if (!fill_decided && style)
        if (const El* ref = style->child("a:fillRef"); ref && ref_idx(*ref).value_or(0) > 0)
            p.fill = color_of(*ref, theme);

    const El* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    bool line_decided = false;
    if (ln) p.stroke = fill_color(*ln, theme, line_decided);
    std::optional<float> width;
    if (ln)
        if (auto w = ln->attr("w"))
            if (auto pt = units::measure(*w, units::emus)) width = std::clamp(*pt, 0.0f, 100.0f);
    std::int64_t line_idx = 0;
    if (!line_decided && style)
        if (const El* ref = style->child("a:lnRef")) {
            line_idx = ref_idx(*ref).value_or(0);
            if (line_idx > 0) p.stroke = color_of(*ref, theme);
        }
    if (width)
        p.stroke_width = *width;
    else if (line_idx > 0)
        p.stroke_width = 0.5f * static_cast<float>(std::min<std::int64_t>(line_idx, 3)) + 0.25f;
    else if (p.stroke)
        p.stroke_width = 0.75f;
    if (!p.stroke) p.stroke_width = 0;
    return p;
}

std::optional<ShapeKind> vml_preset_kind(std::uint32_t spt) {
    if (spt == 0 || spt == 75 || spt == 201 || (spt >= 24 && spt <= 31) || (spt >= 136 && spt <= 175) || spt > 202)
        return std::nullopt;
    if (spt == 202) return ShapeKind::textBox;
    for (const auto& t : kVmlTypes)
        if (t.spt == spt) return preset_kind(t.prst);
    return ShapeKind::rectangle;
}

std::optional<Rgb> named_color(std::string_view name) {
    for (const auto& c : kColors)
        if (ascii_iequals(c.name, name)) return Rgb::from_u32(c.rgb);
    return std::nullopt;
}

std::optional<Rgb> vml_color(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_ascii_space(text[j])) ++j;
    std::string_view word = text.substr(i, j - i);
    if (word.empty()) return std::nullopt;
    if (word.front() == '#') {
        std::string_view hex = word.substr(1);
        auto all_hex =
            std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!all_hex) return std::nullopt;
        if (hex.size() == 6) return Rgb::parse(hex);
        if (hex.size() == 3) return Rgb::parse(std::string{hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]});
        return std::nullopt;
    }
    return named_color(word);
}

}  // namespace quirewell::docx::read::shape_style

namespace quirewell::docx::read::freeform {

using doc::freeform::Freeform;
using doc::freeform::FreePath;

namespace {

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_ascii_space(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !is_ascii_space(s[j])) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

double coord(const El& pt, std::string_view name) {
    auto v = units::int_(pt.attr(name).value_or(""));
    return v ? static_cast<double>(*v) : 0.0;
}

}  // namespace

std::optional<doc::freeform::InkTool> ink_tool(std::string_view name) {
    auto w = words(name);
    if (w.size() < 2 || w[0] != "Ink") return std::nullopt;
    return doc::freeform::ink_tool_parse(w[1]);
}

std::optional<std::uint32_t> ink_order(std::string_view name) {
    auto w = words(name);
    for (std::size_t i = 3; i < w.size(); ++i) {
        std::string_view s = w[i];
        if (s.empty() || s.front() != '#') continue;
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::uint32_t v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size()) return v;
    }
    return std::nullopt;
}

std::optional<Freeform> cust_geom(const El& sp_pr, float w, float h) {
    const El* geom = sp_pr.child("a:custGeom");
    const El* lst = geom ? geom->child("a:pathLst") : nullptr;
    if (!lst) return std::nullopt;
    Freeform ff;
    ff.w = std::isfinite(w) ? std::max(w, 0.0f) : 0;
    ff.h = std::isfinite(h) ? std::max(h, 0.0f) : 0;
    for (const El* path : lst->children("a:path")) {
        if (ff.paths.size() >= Freeform::kMaxPaths) break;
        double pw = coord(*path, "w"), ph = coord(*path, "h");
        // Without a path box the coordinates are EMU of the shape's own box.
        double sx = pw > 0 ? ff.w / pw : 1.0 / 12700.0;
        double sy = ph > 0 ? ff.h / ph : 1.0 / 12700.0;
        FreePath cur;
        geom::Point last{0, 0};
        auto flush = [&] {
            if (!cur.pts.empty()) ff.paths.push_back(std::move(cur));
            cur = FreePath{};
        };
        auto map = [&](const El& pt) {
            return geom::Point{static_cast<float>(coord(pt, "x") * sx), static_cast<float>(coord(pt, "y") * sy)};
        };
        for (const El* seg : path->els()) {
            if (cur.pts.size() >= Freeform::kMaxPoints) break;
            std::string_view n = seg->name;
            auto pts = seg->children("a:pt");
            if (n == "a:moveTo") {
                flush();
                if (!pts.empty()) cur.pts.push_back(last = map(*pts[0]));
            } else if (n == "a:lnTo") {
                if (!pts.empty()) cur.pts.push_back(last = map(*pts[0]));
            } else if (n == "a:cubicBezTo" || n == "a:quadBezTo") {
                std::vector<geom::Point> c{last};
                for (const El* p : pts) c.push_back(map(*p));
                if (c.size() < 3) continue;
                // Flattened into eight chords.
                for (int k = 1; k <= 8; ++k) {
                    float t = static_cast<float>(k) / 8, u = 1 - t;
                    geom::Point q;
                    if (c.size() >= 4) {
                        q.x = u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x;
                        q.y = u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y;
                    } else {
                        q.x = u * u * c[0].x + 2 * u * t * c[1].x + t * t * c[2].x;
                        q.y = u * u * c[0].y + 2 * u * t * c[1].y + t * t * c[2].y;
                    }
                    cur.pts.push_back(q);
                }
                last = cur.pts.back();
            } else if (n == "a:close") {
                cur.closed = true;
                flush();
            }
        }
        flush();
    }
    ff.sanitize();
    if (ff.paths.empty()) return std::nullopt;
    return ff;
}

float line_alpha(const El* ln) {
    if (!ln) return 1;
    const El* fill = ln->child("a:solidFill");
    if (!fill) return 1;
    for (const El* c : fill->els()) {
        const El* a = c->child("a:alpha");
        if (!a) return 1;
        auto v = units::int_(a->attr("val").value_or(""));
        if (!v) return 1;
        return static_cast<float>(std::clamp<std::int64_t>(*v, 0, 100000)) / 100000.0f;
    }
    return 1;
}

}  // namespace quirewell::docx::read::freeform
