/*
 * Works out where a gradient's offsets fall on the page and which colour belongs to an offset. The
 * geometry functions first narrow the box to the gradient's tile rectangle, so callers pass the
 * whole box and must not apply the tile themselves. The ellipse builds on the focus rectangle, and
 * the colour lookup is independent of both.
 */
#include "layout/display/gradient.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::layout::display {

Box tile_box(const doc::fill::Gradient& gradient, const Box& box) {
    if (!gradient.tile) return box;
    const double w = box[2] - box[0], h = box[3] - box[1];
    // Percent to fraction. A negative inset moves the edge outwards, at most ten times the side;
    // one that is not finite counts as 0.
    auto inset = [](float v) { return std::isfinite(v) ? std::clamp(double(v), -1000.0, 100.0) / 100 : 0.0; };
    const auto& t = *gradient.tile;
    Box b{box[0] + w * inset(t[0]), box[1] + h * inset(t[1]), box[2] - w * inset(t[2]), box[3] - h * inset(t[3])};
    // Insets that meet or cross leave no area, so the whole box is used.
    if (!(b[0] < b[2]) || !(b[1] < b[3])) return box;
    return b;
}

std::pair<Point2, Point2> linear_ends(const doc::fill::Gradient& gradient, const Box& whole) {
    const Box box = tile_box(gradient, whole);
    const double w = box[2] - box[0], h = box[3] - box[1];
    const double cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    const double a = double(gradient.drawn_angle()) * 3.14159265358979323846 / 180;
    double nx = std::cos(a), ny = std::sin(a);
    // In the squashed square the colour lines stand square to the direction; stretched back to
    // the box they tilt, and the direction across them becomes (cos / w, sin / h).
    if (gradient.scaled && std::abs(w) > 1e-9 && std::abs(h) > 1e-9) {
        // For a box of 200 by 100 at 45 degrees, the direction becomes about (0.45, 0.89) after
        // normalising.
        nx /= std::abs(w), ny /= std::abs(h);
        const double n = std::hypot(nx, ny);
        nx /= n, ny /= n;
    }
    // Half the box's extent along the direction: a box of 200 by 100 gives 100 at 0 degrees and 50
    // at 90.
    double half = std::abs(w) / 2 * std::abs(nx) + std::abs(h) / 2 * std::abs(ny);
    if (!std::isfinite(half)) half = 0;
    return {Point2{cx - nx * half, cy - ny * half}, Point2{cx + nx * half, cy + ny * half}};
}

Box focus_rect(const doc::fill::Gradient& gradient, const Box& whole) {
    const Box box = tile_box(gradient, whole);
    const double w = box[2] - box[0], h = box[3] - box[1];
    auto inset = [](float v) { return std::isfinite(v) ? std::clamp(double(v), 0.0, 100.0) / 100 : 0.5; };
    double l = box[0] + w * inset(gradient.focus[0]), r = box[2] - w * inset(gradient.focus[2]);
    double t = box[1] + h * inset(gradient.focus[1]), b = box[3] - h * inset(gradient.focus[3]);
    // Insets of 70 and 70 on a side from 0 to 100 give l = 70 and r = 30, and both become 50.
    if (l > r) l = r = (l + r) / 2;
    if (t > b) t = b = (t + b) / 2;
    return {l, t, r, b};
}

std::optional<GradientEllipse> gradient_ellipse(const doc::fill::Gradient& gradient, const Box& whole) {
    const auto f = focus_rect(gradient, whole);
    const Box box = tile_box(gradient, whole);
    GradientEllipse e;
    e.cx = (f[0] + f[2]) / 2, e.cy = (f[1] + f[3]) / 2;
    // With a centred focus, the factor of root 2 makes the ellipse pass through the corners.
    e.rx = std::max(e.cx - box[0], box[2] - e.cx) * std::sqrt(2.0);
    e.ry = std::max(e.cy - box[1], box[3] - e.cy) * std::sqrt(2.0);
    if (!(e.rx > 1e-9 && e.ry > 1e-9 && std::isfinite(e.rx + e.ry))) return std::nullopt;
    e.r0 = std::min(std::max((f[2] - f[0]) / 2 / e.rx, (f[3] - f[1]) / 2 / e.ry), 1.0);
    return e;
}

GradientColour colour_at(const doc::fill::Gradient& gradient, double offset) {
    const auto& stops = gradient.stops;
    if (stops.empty()) return {};
    // Stop positions are percentages, so offset 0.25 looks up 25.
    const double at = std::isfinite(offset) ? std::clamp(offset, 0.0, 1.0) * 100 : 0;
    if (at <= stops.front().pos) return {stops.front().color, stops.front().alpha};
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const auto& a = stops[i - 1];
        const auto& b = stops[i];
        // The first stop at or past the position ends the search. Two stops at 50 thus make a hard
        // edge: 50 itself takes the first one's colour.
        if (at > b.pos) continue;
        const double span = b.pos - a.pos, k = span > 0 ? (at - a.pos) / span : 1;
        auto mix = [k](std::uint8_t p, std::uint8_t q) {
            return std::uint8_t(std::clamp(std::lround(p + (q - p) * k), 0L, 255L));
        };
        return {{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b)},
                float(a.alpha + (b.alpha - a.alpha) * k)};
    }
    return {stops.back().color, stops.back().alpha};
}

}  // namespace quirewell::layout::display
