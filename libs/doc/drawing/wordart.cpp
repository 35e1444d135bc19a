/*
 * Cleans, merges and looks up the effects and warps applied to the glyphs of decorative text.
 * Sanitizing builds a new value and leaves the original as it was, dropping what cannot be used
 * and clamping numbers to their ranges. Each effect is optional, and an unset one differs from one
 * set to "none": when effects are overlaid, an unset member lets the lower one show through. The
 * preset styles produce the same `TextEffects` values, with colours taken from the theme where it
 * has them.
 */
#include "doc/drawing/wordart.hpp"

#include <algorithm>
#include <cmath>

#include "doc/drawing/effects_internal.hpp"

namespace quirewell::doc::wordart {

using effects::clamp_or;

// Warp names are matched against this list exactly, including letter case. The `extern`
// declaration in the header gives this constant external linkage, which a namespace-scope `const`
// would not otherwise have.
const std::array<std::string_view, 41> kWarpPresets{"textNoShape",
                                                    "textPlain",
                                                    "textStop",
                                                    "textTriangle",
                                                    "textTriangleInverted",
                                                    "textChevron",
                                                    "textChevronInverted",
                                                    "textRingInside",
                                                    "textRingOutside",
                                                    "textArchUp",
                                                    "textArchDown",
                                                    "textCircle",
                                                    "textButton",
                                                    "textArchUpPour",
                                                    "textArchDownPour",
                                                    "textCirclePour",
                                                    "textButtonPour",
                                                    "textCurveUp",
                                                    "textCurveDown",
                                                    "textCanUp",
                                                    "textCanDown",
                                                    "textWave1",
                                                    "textWave2",
                                                    "textDoubleWave1",
                                                    "textWave4",
                                                    "textInflate",
                                                    "textDeflate",
                                                    "textInflateBottom",
                                                    "textDeflateBottom",
                                                    "textInflateTop",
                                                    "textDeflateTop",
                                                    "textDeflateInflate",
                                                    "textDeflateInflateDeflate",
                                                    "textFadeRight",
                                                    "textFadeLeft",
                                                    "textFadeUp",
                                                    "textFadeDown",
                                                    "textSlantUp",
                                                    "textSlantDown",
                                                    "textCascadeUp",
                                                    "textCascadeDown"};

namespace {

// The IEEE total order key of a float, as a signed integer.
std::int32_t total_order_key(float f) {
    std::int32_t i;
    static_assert(sizeof i == sizeof f);
    __builtin_memcpy(&i, &f, sizeof i);
    // For a negative float the shifted mask is 0x7FFFFFFF, so every bit but the sign is flipped
    // and larger magnitudes sort lower; for a positive one the mask is 0. Thus -0.0 gets the key
    // -1, just below the key 0 of +0.0.
    return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
}

// `fmod` keeps the sign of its first argument, so a negative remainder needs one more turn: -90
// stays -90 and then becomes 270, while 450 becomes 90.
float normalize_gradient_angle(float a) {
    float v = clamp_or(a, -1000000, 1000000, 0);
    v = std::fmod(v, 360.0f);
    if (v < 0) v += 360.0f;
    return v;
}

}  // namespace

// An empty result means the fill is unusable, which is not the same as a valid fill of kind none.
std::optional<TextFill> TextFill::sanitized() const {
    if (const auto* s = as<Solid>()) return TextFill{Solid{s->color, clamp_or(s->transparency, 0, 100, 0)}};
    if (const auto* g = as<Gradient>()) {
        Gradient f = *g;
        // The cut comes before the sort, so the first ten stops in list order are kept, whatever
        // their positions.
        if (f.stops.size() > 10) f.stops.resize(10);
        if (f.stops.empty()) return std::nullopt;
        // Positions are clamped before sorting so that the order follows the final values. Stops
        // listed at 150 and 120 both become 100 and keep their list order, whereas sorting first
        // would swap them.
        for (auto& st : f.stops) {
            st.pos = clamp_or(st.pos, 0, 100, 0);
            st.transparency = clamp_or(st.transparency, 0, 100, 0);
        }
        // A stable sort is needed because two stops at one position form a hard colour edge, and
        // their order decides which colour lies on which side. Comparing integer keys gives a
        // consistent order for any bit pattern of a float.
        std::stable_sort(f.stops.begin(), f.stops.end(), [](const GradStop& x, const GradStop& y) {
            return total_order_key(x.pos) < total_order_key(y.pos);
        });
        f.angle = normalize_gradient_angle(g->angle);
        return TextFill{std::move(f)};
    }
    // The remaining kind is none, which has nothing to clamp and is returned as a set value.
    return TextFill{};
}

// Members are replaced whole, not merged: a new outline that has only a width also removes the
// earlier outline's colour. A fill explicitly set to none counts as set and hides the earlier
// fill.
void TextEffects::overlay(const TextEffects& o) {
    if (o.fill) fill = o.fill;
    if (o.outline) outline = o.outline;
    if (o.shadow) shadow = o.shadow;
    if (o.glow) glow = o.glow;
    if (o.reflection) reflection = o.reflection;
}

bool TextEffects::operator==(const TextEffects& o) const {
    return fill == o.fill && outline == o.outline && shadow == o.shadow && glow == o.glow && reflection == o.reflection;
}

TextEffects TextEffects::sanitized() const {
    TextEffects r;
    // A gradient without stops yields nothing here, so the fill ends up unset rather than
    // explicitly none.
    if (fill) r.fill = fill->sanitized();
    if (outline) {
        TextOutline o = *outline;
        o.width = clamp_or(o.width, 0, 20, 0.75f);
        o.transparency = clamp_or(o.transparency, 0, 100, 0);
        r.outline = o;
    }
    if (shadow) r.shadow = effects::sanitized_shadow(*shadow);
    if (glow) r.glow = effects::sanitized_glow(*glow);
    if (reflection) {
        Reflection x = *reflection;
        x.transparency = clamp_or(x.transparency, 0, 100, 50);
        x.size = clamp_or(x.size, 0, 100, 50);
        x.distance = clamp_or(x.distance, 0, 100, 0);
        x.blur = clamp_or(x.blur, 0, 100, 0);
        r.reflection = x;
    }
    return r;
}

// The name must be 1 to 16 ASCII letters or digits, otherwise the call changes nothing. Values are
// limited to plus or minus 100,000,000.
void TextWarp::set_adj(std::string_view name, std::int64_t value) {
    if (name.empty() || name.size() > 16) return;
    for (char c : name) {
        // The ranges are spelled out because `std::isalnum` depends on the locale and is undefined
        // for negative `char` values.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return;
    }
    value = std::max<std::int64_t>(-100000000, std::min<std::int64_t>(100000000, value));
    for (auto& [n, v] : adj) {
        if (n == name) {
            v = value;
            return;
        }
    }
    // The limit is tested after the search for an existing name, so a full list of eight can still
    // have its values changed.
    if (adj.size() >= 8) return;
    adj.emplace_back(std::string(name), value);
}

std::optional<std::int64_t> TextWarp::adj_value(std::string_view name) const {
    for (const auto& [n, v] : adj)
        if (n == name) return v;
    return std::nullopt;
}

// Adjustments are passed through `set_adj` again, so bad names vanish and values are clamped. A
// repeated name keeps its first place but takes the last value.
std::optional<TextWarp> TextWarp::sanitized() const {
    if (std::find(kWarpPresets.begin(), kWarpPresets.end(), std::string_view(preset)) == kWarpPresets.end())
        return std::nullopt;
    TextWarp w;
    w.preset = preset;
    for (const auto& [n, v] : adj) w.set_adj(n, v);
    return w;
}

// Style names match exactly, including letter case; an unknown one gives nothing rather than an
// empty set of effects.
std::optional<TextEffects> art_style(std::string_view style, const std::vector<props::Rgb>& theme) {
    static constexpr std::uint32_t kBuiltin[12] = {0x000000, 0xFFFFFF, 0x0E2841, 0xE8E8E8, 0x156082, 0xE97132,
                                                   0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
    // The fallback works per colour, not per theme: with three theme colours, indexes 0 to 2 come
    // from the theme and 3 onwards from the built-in table.
    auto c = [&](std::size_t i) { return theme.size() > i ? theme[i] : props::Rgb::from_u32(kBuiltin[i]); };
    const props::Rgb dark2 = c(2), light1 = c(1), accent1 = c(4), accent2 = c(5), accent4 = c(7), accent5 = c(8);
    auto outline = [](props::Rgb col, float w) {
        TextOutline o;
        o.color = col;
        o.width = w;
        return o;
    };
    TextEffects e;
    if (style == "solid") {
        e.fill = TextFill::Solid{accent1};
    } else if (style == "outlined") {
        e.fill = TextFill::Solid{light1};
        e.outline = outline(accent1, 1);
    } else if (style == "hollow") {
        // The fill is set to none instead of being left unset, so that overlaying this style
        // removes a fill already present.
        e.fill = TextFill{};
        e.outline = outline(dark2, 1);
    } else if (style == "gradient") {
        e.fill = TextFill::Gradient{{{0, accent1, 0}, {100, accent4, 0}}, 90};
    } else if (style == "shadowed") {
        e.fill = TextFill::Solid{dark2};
        effects::Shadow s;
        s.color = props::Rgb{0, 0, 0};
        s.transparency = 55;
        s.blur = 3;
        s.distance = 3;
        s.angle = 45;
        s.rotWithShape = false;
        e.shadow = s;
    } else if (style == "glowing") {
        e.fill = TextFill::Solid{light1};
        e.outline = outline(accent1, 0.5f);
        e.glow = effects::Glow{accent1, 6, 55};
    } else if (style == "reflected") {
        e.fill = TextFill::Solid{accent1};
        e.reflection = Reflection{50, 50, 0, 0.5f};
    } else if (style == "sunset") {
        e.fill = TextFill::Gradient{{{0, accent2, 0}, {100, accent5, 0}}, 90};
        e.outline = outline(dark2, 0.5f);
    } else {
        return std::nullopt;
    }
    return e;
}

}  // namespace quirewell::doc::wordart
