// DrawingML colours: the six colour elements with their modifiers, fills as one colour, scheme,
// preset and system colour names, and the hue-saturation-lightness conversions they use.
#include "charts/drawingml/color.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "charts/drawingml/units.hpp"
#include "charts/drawingml/units_internal.hpp"

namespace quirewell::charts::drawing_color {

using doc::props::Rgb;

namespace {

// Declared ahead because `base_color` calls it, while its definition has to follow the table it
// searches.
std::optional<Rgb> system_color(std::string_view name);

// A colour modifier's amount: its "val" as a fraction, limited to -10..10; 0 when unreadable.
double amount(const El& mod) {
    std::string_view text = mod.attr("val").value_or("");
    // Strict files write percentages as "15%", transitional ones in thousandths of a percent.
    if (text.ends_with('%')) {
        // "15%" and "15000" both come out as 0.15. The finite check comes before the clamp because
        // a NaN would pass through it.
        auto p = units::decimal_number(text.substr(0, text.size() - 1));
        if (!p || !std::isfinite(*p)) return 0;
        return std::clamp(*p / 100.0, -10.0, 10.0);
    }
    auto v = units::int_(text);
    if (!v) return 0;
    return static_cast<double>(std::clamp<std::int64_t>(*v, -1'000'000, 1'000'000)) / 100000.0;
}

// Clamping before the cast matters, as converting an out-of-range double to a byte is undefined
// behaviour.
std::uint8_t channel_byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); }

std::uint8_t byte_of(double fraction) { return channel_byte(fraction * 255.0); }

// The luminance, tint and shade modifiers among the children of a colour element, in order, each
// rounding to bytes; tint and shade work on the stored channels directly. Other modifiers
// (opacity, saturation, hue and the rest) are passed over.
Rgb apply_modifiers(Rgb c, const El& color) {
    // Order counts. From a lightness of 0.4, lumMod 75% then lumOff 25% gives 0.3 and then 0.55;
    // the other way round gives 0.65 and then about 0.49.
    for (const El* m : color.els()) {
        std::string_view n = m->name;
        if (n != "a:tint" && n != "a:shade" && n != "a:lumMod" && n != "a:lumOff") continue;
        double v = amount(*m);
        if (n == "a:tint") {
            // The amount is the share of the colour that is kept, the rest being white: a channel
            // of 100 at 0.4 becomes 40 + 153 = 193.
            auto f = [v](std::uint8_t x) { return channel_byte(x * v + (1 - v) * 255.0); };
            c = Rgb{f(c.r), f(c.g), f(c.b)};
        } else if (n == "a:shade") {
            // Here the rest is black, so a channel of 100 at 0.4 becomes 40.
            auto f = [v](std::uint8_t x) { return channel_byte(x * v); };
            c = Rgb{f(c.r), f(c.g), f(c.b)};
        } else {
            bool mul = n == "a:lumMod";
            // The lightness may leave 0..1 in the lambda, since `adjust_lum` limits it before
            // converting back.
            c = adjust_lum(c, [&](double l) { return mul ? l * v : l + v; });
        }
    }
    return c;
}

// The colour a colour element gives before its modifiers.
std::optional<Rgb> base_color(const El& c, const std::vector<Rgb>& theme) {
    std::string_view n = c.name;
    if (n == "a:srgbClr") return Rgb::parse(c.attr("val").value_or(""));
    if (n == "a:prstClr") return preset_color(c.attr("val").value_or(""));
    if (n == "a:schemeClr") {
        auto slot = scheme_slot(c.attr("val").value_or(""));
        // The theme list may be shorter than the slots `scheme_slot` can return, so the index is
        // checked before use.
        if (!slot || *slot >= theme.size()) return std::nullopt;
        return theme[*slot];
    }
    if (n == "a:sysClr") {
        // The colour stored in the file wins over the name; the fixed table is asked only when
        // "lastClr" cannot be read.
        if (auto last = Rgb::parse(c.attr("lastClr").value_or(""))) return last;
        return system_color(c.attr("val").value_or(""));
    }
    // An absent or unreadable number counts as 0, so these two forms give a colour even when
    // attributes are missing.
    auto num = [&](std::string_view a) { return static_cast<double>(units::int_(c.attr(a).value_or("")).value_or(0)); };
    if (n == "a:hslClr") {
        // Hue is in 1/60000 of a degree. std::fmod keeps the sign of its argument, so a hue of
        // -3600000 gives -60 and is turned to 300 below.
        double deg = std::fmod(num("hue") / 60000.0, 360.0);
        if (deg < 0) deg += 360;
        return from_hsl(deg / 360.0, std::clamp(num("sat") / 100000.0, 0.0, 1.0),
                        std::clamp(num("lum") / 100000.0, 0.0, 1.0));
    }
    if (n == "a:scrgbClr") {
        // Linear intensities, encoded with the sRGB transfer function.
        auto channel = [&](std::string_view a) {
            double x = std::clamp(num(a) / 100000.0, 0.0, 1.0);
            // The short linear piece near black avoids the steep start of the power curve. An
            // intensity of 50000 is 0.5, which encodes to about 0.735 and so to byte 188.
            return byte_of(x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055);
        };
        return Rgb{channel("r"), channel("g"), channel("b")};
    }
    return std::nullopt;
}

}  // namespace

// Hue is a fraction of a full turn, not degrees. `q` and `p` are the highest and lowest channel
// levels, and each channel reads the same curve a third of a turn apart.
Rgb from_hsl(double h, double s, double l) {
    auto channel = [](double v) {
        double x = std::round(v * 255.0);
        return static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0));
    };
    // Without saturation the hue has no effect, and all three channels equal the lightness.
    if (s == 0) return {channel(l), channel(l), channel(l)};
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    auto hue = [&](double t) {
        // The shifts by a third can leave 0..1, so the position is wrapped first. For hue 0,
        // saturation 1 and lightness 0.5, `q` is 1 and `p` is 0: red reads the curve at 1/3 and
        // gets 1, while green at 0 and blue at 2/3 get 0.
        t = std::fmod(t, 1.0);
        if (t < 0) t += 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {channel(hue(h + 1.0 / 3)), channel(hue(h)), channel(hue(h - 1.0 / 3))};
}

// All three results are fractions, the form `from_hsl` takes, so a colour can go there and back
// with only its lightness changed.
std::array<double, 3> to_hsl(Rgb c) {
    double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2;
    // Greys leave here because `d` would be 0 and the hue a division by zero. This also covers
    // black and white, where a saturation divisor would be 0.
    if (mx == mn) return {0, 0, l};
    double d = mx - mn;
    double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The largest channel picks the third of the circle and the other two the place within it.
    // With red largest and blue above green the result would be negative, so 6 sixths are added:
    // (255, 0, 128) gives about 0.916.
    double h;
    if (mx == r)
        h = ((g - b) / d + (g < b ? 6 : 0)) / 6;
    else if (mx == g)
        h = ((b - r) / d + 2) / 6;
    else
        h = ((r - g) / d + 4) / 6;
    return {h, s, l};
}

bool is_color(std::string_view name) {
    return name == "a:srgbClr" || name == "a:schemeClr" || name == "a:prstClr" || name == "a:sysClr" ||
           name == "a:hslClr" || name == "a:scrgbClr";
}

// The first colour element found is final: if its base colour cannot be read the result is empty,
// and later siblings are not tried.
std::optional<Rgb> color(const El& el, const std::vector<Rgb>& theme) {
    const El* c = is_color(el.name) ? &el : nullptr;
    if (!c)
        for (const El* k : el.els())
            if (is_color(k->name)) {
                c = k;
                break;
            }
    if (!c) return std::nullopt;
    auto rgb = base_color(*c, theme);
    if (!rgb) return std::nullopt;
    return apply_modifiers(*rgb, *c);
}

// Only the first "a:gs" of a gradient is asked for its colour, so a first stop that cannot be read
// gives nothing even when later stops could.
std::optional<Rgb> paint(const El& el, const std::vector<Rgb>& theme) {
    std::string_view n = el.name;
    if (n == "a:noFill" || n == "a:blipFill") return std::nullopt;
    if (n == "a:gradFill") {
        const El* lst = el.child("a:gsLst");
        const El* gs = lst ? lst->child("a:gs") : nullptr;
        return gs ? color(*gs, theme) : std::nullopt;
    }
    if (n == "a:pattFill") {
        // A pattern stands for its foreground colour.
        const El* fg = el.child("a:fgClr");
        return fg ? color(*fg, theme) : std::nullopt;
    }
    return color(el, theme);
}

// Other children, "a:noFill" and "a:blipFill" among them, are passed over here, whereas
// `fill_gradient` stops at them.
std::optional<Rgb> fill_colour(const El& sp_pr, const std::vector<Rgb>& theme) {
    for (const El* c : sp_pr.els())
        if (c->name == "a:solidFill" || c->name == "a:gradFill" || c->name == "a:pattFill") return paint(*c, theme);
    return std::nullopt;
}

// Picks the colour element the same way as `color`, so both describe the same one. The base colour
// is not read, so an element whose colour is unknown still has an opacity.
float alpha(const El& el) {
    const El* c = is_color(el.name) ? &el : nullptr;
    if (!c)
        for (const El* k : el.els())
            if (is_color(k->name)) {
                c = k;
                break;
            }
    if (!c) return 1;
    float a = 1;
    for (const El* m : c->els()) {
        auto v = units::int_(m->attr("val").value_or(""));
        if (!v) continue;
        float f = static_cast<float>(std::clamp<std::int64_t>(*v, -10000000, 10000000)) / 100000.0f;
        if (m->name == "a:alpha")
            a = f;
        else if (m->name == "a:alphaMod")
            a *= f;
        else if (m->name == "a:alphaOff")
            a += f;
        // Limiting after every step makes order matter: from 1, an alphaMod of 200% stays at 1 and
        // an alphaOff of -30% then gives 0.7, where one limit at the end would give 1.
        a = std::clamp(a, 0.0f, 1.0f);
    }
    return a;
}

// Collects stops, direction, tile and rotation separately and leaves the final decision to
// `sanitized`, whose result is returned as it is.
std::optional<doc::fill::Gradient> gradient(const El& grad_fill, const std::vector<Rgb>& theme) {
    using doc::fill::GradientPath;
    doc::fill::Gradient g;
    if (const El* lst = grad_fill.child("a:gsLst"))
        for (const El* gs : lst->children("a:gs")) {
            // The limit counts stored stops, so stops without a colour do not use up places.
            if (g.stops.size() >= doc::fill::Gradient::kMaxStops) break;
            auto c = color(*gs, theme);
            if (!c) continue;
            auto pos = units::int_(gs->attr("pos").value_or(""));
            // Positions are stored as percentages: 50000 becomes 50. A missing position counts as
            // 0.
            float at = static_cast<float>(std::clamp<std::int64_t>(pos.value_or(0), 0, 100000)) / 1000.0f;
            g.stops.push_back({at, *c, alpha(*gs)});
        }
    if (const El* lin = grad_fill.child("a:lin")) {
        auto ang = units::int_(lin->attr("ang").value_or(""));
        // The remainder of a negative number is negative in C++, so a full turn is added before
        // the second one. An angle of -5400000 becomes 16200000, which is 270 degrees.
        g.angle = ang ? static_cast<float>(((*ang % 21600000) + 21600000) % 21600000) / 60000.0f : 0.0f;
        auto scaled = lin->attr("scaled");
        g.scaled = scaled == std::optional<std::string_view>("1") || scaled == std::optional<std::string_view>("true");
    } else if (const El* path = grad_fill.child("a:path")) {
        auto kind = path->attr("path").value_or("");
        g.path = kind == "circle" ? GradientPath::circle : kind == "rect" ? GradientPath::rect : GradientPath::shape;
        if (const El* to = path->child("a:fillToRect")) {
            // Insets of the focus rectangle; DrawingML gives them in thousandths of a percent,
            // an absent one is 0 (the rectangle reaches that edge).
            static constexpr const char* sides[4] = {"l", "t", "r", "b"};
            for (int i = 0; i < 4; ++i) {
                auto v = units::int_(to->attr(sides[i]).value_or("0"));
                g.focus[i] = static_cast<float>(std::clamp<std::int64_t>(v.value_or(0), 0, 100000)) / 1000.0f;
            }
        }
    }
    if (const El* tile = grad_fill.child("a:tileRect")) {
        // Insets in thousandths of a percent, negative beyond the box; an absent one is 0.
        static constexpr const char* sides[4] = {"l", "t", "r", "b"};
        std::array<float, 4> t{};
        for (int i = 0; i < 4; ++i) {
            auto v = units::int_(tile->attr(sides[i]).value_or("0"));
            // Unlike the focus insets these may be negative, down to -1000 percent, so the tile
            // can reach beyond the box.
            t[std::size_t(i)] = static_cast<float>(std::clamp<std::int64_t>(v.value_or(0), -1000000, 100000)) / 1000.0f;
        }
        // Four zero insets mean the tile is the box itself, so `tile` is left as it was.
        if (t != std::array<float, 4>{}) g.tile = t;
    }
    // Without the attribute the default of the gradient type stays; any value other than "0" or
    // "false" turns it on.
    if (auto rot = grad_fill.attr("rotWithShape")) g.rotWithShape = !(*rot == "0" || *rot == "false");
    return g.sanitized();
}

// The first fill element decides, so a gradient after a solid fill is ignored. Only direct
// children count, which keeps out the gradient of an outline nested in "a:ln".
std::optional<doc::fill::Gradient> fill_gradient(const El& sp_pr, const std::vector<Rgb>& theme) {
    for (const El* c : sp_pr.els()) {
        if (c->name == "a:gradFill") return gradient(*c, theme);
        if (c->name == "a:solidFill" || c->name == "a:pattFill" || c->name == "a:noFill" || c->name == "a:blipFill" ||
            c->name == "a:grpFill")
            return std::nullopt;
    }
    return std::nullopt;
}

// The text and background names share slots with the dark and light ones, a fixed mapping. Any
// other name gives nothing, and `base_color` then reports no colour.
std::optional<std::size_t> scheme_slot(std::string_view n) {
    if (n == "dk1" || n == "tx1") return 0;
    if (n == "lt1" || n == "bg1") return 1;
    if (n == "dk2" || n == "tx2") return 2;
    if (n == "lt2" || n == "bg2") return 3;
    // The length and digit checks keep the sum in range: "accent1" gives 4 and "accent6" gives 9,
    // just below the hyperlink slots.
    if (n.size() == 7 && n.substr(0, 6) == "accent" && n[6] >= '1' && n[6] <= '6')
        return static_cast<std::size_t>(4 + n[6] - '1');
    if (n == "hlink") return 10;
    if (n == "folHlink") return 11;
    return std::nullopt;
}

namespace {

struct NamedRgb {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr NamedRgb kPresetColors[] = {
    {"black", 0x000000},   {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"lime", 0x00FF00},   {"green", 0x008000},
    {"blue", 0x0000FF},    {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
    {"fuchsia", 0xFF00FF}, {"gray", 0x808080},   {"grey", 0x808080},   {"silver", 0xC0C0C0}, {"ltGray", 0xD3D3D3},
    {"ltGrey", 0xD3D3D3},  {"dkGray", 0xA9A9A9}, {"dkGrey", 0xA9A9A9}, {"navy", 0x000080},   {"teal", 0x008080},
    {"olive", 0x808000},   {"maroon", 0x800000}, {"purple", 0x800080}, {"orange", 0xFFA500}, {"brown", 0xA52A2A},
    {"pink", 0xFFC0CB},
};

constexpr NamedRgb kSystemColors[] = {
    {"window", 0xFFFFFF},    {"menu", 0xFFFFFF},     {"highlightText", 0xFFFFFF}, {"windowText", 0x000000},
    {"menuText", 0x000000},  {"infoText", 0x000000}, {"btnText", 0x000000},       {"captionText", 0x000000},
    {"btnFace", 0xF0F0F0},   {"3dLight", 0xF0F0F0},  {"grayText", 0xA0A0A0},      {"btnShadow", 0xA0A0A0},
    {"highlight", 0x0078D7},
};

// Names are compared exactly, case included, and the first match wins.
std::optional<Rgb> lookup(std::span<const NamedRgb> table, std::string_view name) {
    for (const NamedRgb& c : table)
        if (c.name == name) return Rgb::from_u32(c.rgb);
    return std::nullopt;
}

// A system colour name, for a system colour without a stored last colour.
std::optional<Rgb> system_color(std::string_view name) { return lookup(kSystemColors, name); }

}  // namespace

std::optional<Rgb> preset_color(std::string_view name) { return lookup(kPresetColors, name); }

}  // namespace quirewell::charts::drawing_color
