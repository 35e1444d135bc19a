/*
 * Bounds the values of a gradient and gives the direction a linear one is drawn in; an absent
 * angle stays absent through `sanitized`, so it still draws as 90.
 */
#include "doc/drawing/gradient.hpp"

#include <algorithm>
#include <cmath>

#include "doc/drawing/effects_internal.hpp"

namespace quirewell::doc::fill {

namespace {

// An angle in [0, 360); `fallback` when not finite.
float reduced(float a, float fallback) {
    if (!std::isfinite(a)) return fallback;
    float v = std::fmod(std::clamp(a, -1000000.0f, 1000000.0f), 360.0f);
    if (v < 0) v += 360.0f;
    return v < 360.0f ? v : 0.0f;
}

}  // namespace

float Gradient::drawn_angle() const { return angle ? reduced(*angle, 90.0f) : 90.0f; }

std::optional<Gradient> Gradient::sanitized() const {
    Gradient g = *this;
    // Keeps the first ten in stored order, not the ten lowest positions, because the sort comes
    // later.
    if (g.stops.size() > kMaxStops) g.stops.resize(kMaxStops);
    if (g.stops.empty()) return std::nullopt;
    for (auto& s : g.stops) {
        s.pos = effects::clamp_or(s.pos, 0, 100, 0);
        s.alpha = effects::clamp_or(s.alpha, 0, 1, 1);
    }
    // Needs the clamped positions: a NaN would break the ordering the sort relies on.
    std::stable_sort(g.stops.begin(), g.stops.end(), [](const auto& a, const auto& b) { return a.pos < b.pos; });
    if (g.angle) g.angle = reduced(*g.angle, 0.0f);
    for (float& f : g.focus) f = effects::clamp_or(f, 0, 100, 50);
    if (g.tile) {
        for (float& f : *g.tile) f = effects::clamp_or(f, -1000, 100, 0);
        const auto& t = *g.tile;
        // Insets of 60 and 40 leave no room and drop the tile; −50 and 100 leave half the box
        // size.
        if (!(t[0] + t[2] < 100) || !(t[1] + t[3] < 100)) g.tile.reset();
    }
    return g;
}

}  // namespace quirewell::doc::fill
