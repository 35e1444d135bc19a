/*
 * Limits the values of shadows, glows and soft edges, and derives the shadow offset, the room
 * around the box and the bands of a fade. `offset` clamps its own inputs and `extent` works on a
 * sanitized copy, so both accept raw records. Nothing is modified in place; each result is a new
 * value.
 */
#include "doc/drawing/effects.hpp"
#include "doc/drawing/effects_internal.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::doc::effects {

float clamp_or(float v, float lo, float hi, float d) {
    // Tested first because `std::min(hi, NaN)` returns `hi`, which would turn a NaN into the upper
    // bound. Infinities also give `d`, not a bound.
    if (!std::isfinite(v)) return d;
    return std::max(lo, std::min(hi, v));
}

namespace {

// An angle in [0, 360): 45 when not finite, else limited, reduced by 360 and made non-negative.
float normalize_angle(float a) {
    if (!std::isfinite(a)) return 45;
    float v = std::max(-1000000.0f, std::min(1000000.0f, a));
    v = std::fmod(v, 360.0f);
    if (v < 0) v += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which is outside the
    // half-open range, so it becomes 0.
    if (!std::isfinite(v) || !(v < 360.0f)) return 0;
    return v;
}

}  // namespace

Shadow sanitized_shadow(const Shadow& s) {
    Shadow r = s;
    r.transparency = clamp_or(s.transparency, 0, 100, 60);
    // A blur or distance that is not finite becomes 0, not the default of a new shadow.
    r.blur = clamp_or(s.blur, 0, 100, 0);
    r.distance = clamp_or(s.distance, 0, 200, 0);
    r.angle = normalize_angle(s.angle);
    return r;
}

std::optional<Glow> sanitized_glow(const Glow& g) {
    Glow r = g;
    r.size = clamp_or(g.size, 0, 150, 0);
    r.transparency = clamp_or(g.transparency, 0, 100, 60);
    if (!(r.size > 0)) return std::nullopt;
    return r;
}

std::pair<float, float> Shadow::offset() const {
    float d = clamp_or(distance, 0, 200, 0);
    float t = normalize_angle(angle) * 0.017453292f;
    return {d * std::cos(t), d * std::sin(t)};
}

std::optional<Shadow> Shadow::preset(std::string_view name) {
    struct P {
        std::string_view name;
        float angle, distance, blur;
    };
    static constexpr P kPresets[] = {
        {"offsetBottomRight", 45, 3, 4}, {"offsetBottom", 90, 3, 4}, {"offsetBottomLeft", 135, 3, 4},
        {"offsetRight", 0, 3, 4},        {"offsetCenter", 45, 0, 5}, {"offsetLeft", 180, 3, 4},
        {"offsetTopRight", 315, 3, 4},   {"offsetTop", 270, 3, 4},   {"offsetTopLeft", 225, 3, 4}};
    for (const P& p : kPresets) {
        // The name must match exactly, including case. Colour, transparency and `rotWithShape`
        // keep their defaults.
        if (p.name != name) continue;
        Shadow s;
        s.angle = p.angle;
        s.distance = p.distance;
        s.blur = p.blur;
        return s;
    }
    return std::nullopt;
}

ShapeEffects ShapeEffects::sanitized() const {
    ShapeEffects r;
    if (shadow) r.shadow = sanitized_shadow(*shadow);
    if (glow) r.glow = sanitized_glow(*glow);
    if (softEdge) {
        float v = clamp_or(*softEdge, 0, 100, 0);
        if (v > 0) r.softEdge = v;
    }
    return r;
}

namespace {

float round_hundredths(float v) { return std::round(v * 100.0f) / 100.0f; }

}  // namespace

std::array<float, 4> ShapeEffects::extent() const {
    ShapeEffects s = sanitized();
    float g = s.glow ? s.glow->size : 0.0f;
    std::array<float, 4> e{g, g, g, g};
    if (s.shadow) {
        float h = s.shadow->blur / 2;
        auto [dx, dy] = s.shadow->offset();
        // The blur spreads half its size to each side of the displaced shadow. With blur 4,
        // distance 3 and angle 45 the offset is about 2.12 on both axes, so the reach is 0 at the
        // left and top and 4.12 at the right and bottom.
        const float reach[4] = {std::max(0.0f, h - dx), std::max(0.0f, h - dy), std::max(0.0f, h + dx),
                                std::max(0.0f, h + dy)};
        for (int i = 0; i < 4; ++i)
            if (!std::isnan(reach[i])) e[i] = std::max(e[i], reach[i]);
    }
    for (auto& v : e) v = round_hundredths(v);
    return e;
}

std::vector<Band> bands(float inner, float outer, float opacity) {
    inner = clamp_or(inner, -1000, 1000, 0);
    outer = clamp_or(outer, -1000, 1000, 0);
    if (!std::isfinite(opacity)) return {};
    float o = std::min(1.0f, std::max(0.0f, opacity));
    if (o == 0) return {};
    float span = std::max(0.0f, outer - inner);
    // Also taken when `inner` lies beyond `outer`, as the span is then 0.
    if (span < 0.25f) return {Band{(inner + outer) / 2, o}};
    int n = static_cast<int>(std::ceil(span / 1.5f));
    // About one band per 1.5 pt: a span of 6 gives 4 bands, while spans above 18 get wider bands
    // instead of more.
    n = std::max(3, std::min(12, n));
    std::vector<Band> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        float fk = static_cast<float>(k), fn = static_cast<float>(n);
        float off = outer - (fk - 0.5f) * span / fn;
        float g = 1 - (fk - 1) * o / fn;
        // Chosen so that k stacked bands together reach opacity o × k / n; `g` is what the earlier
        // bands let through. With o = 1 and n = 4 the alphas are 0.25, 0.33, 0.5 and 1, adding up
        // to 0.25, 0.5, 0.75 and 1.
        float a = g > 0 ? 1 - (1 - o * fk / fn) / g : 1;
        out.push_back({off, std::max(0.0f, std::min(1.0f, a))});
    }
    return out;
}

}  // namespace quirewell::doc::effects
