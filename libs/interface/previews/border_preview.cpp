/*
 * Computes the borders preview's geometry without drawing anything. `target_box` places a box in
 * the preview, `side_segment` gives the line of each of its sides, and `pick_side` measures a
 * click against those same lines, so picking and drawing agree. `side_strokes` then turns one
 * line, a border style and a stroke width into polylines. No state is kept, and widths and lengths
 * that are not finite are replaced before they reach a loop.
 */
#include "interface/previews/border_preview.hpp"
#include "interface/previews/border_preview_internal.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace quirewell::interface::dialogs_para {

using detail::zigzag_line;

namespace {

using doc::props::BorderStyle;
using geom::Point;

// The longest a pattern is walked: a side of the preview is far shorter.
constexpr float kMaxPatternLength = 2000;

// The point `t` units from `p` along `u`; distances come out true only when `u` has length 1.
Point along(Point p, Point u, float t) { return {p.x + u.x * t, p.y + u.y * t}; }

// Dashes following `pattern` (dash, gap, dash, gap…) from the segment's start to its end.
std::vector<Stroke> dashes(Point p1, Point u, float len, std::span<const float> pattern, float width) {
    std::vector<Stroke> out;
    float t = 0;
    // Even indexes are dashes and odd ones gaps, so a pattern needs an even count to keep
    // alternating when the index wraps, and a positive sum for `t` to reach `len`. With {4, 2}
    // over 9 points the dashes are 0 to 4 and 6 to 9, the last one cut at the end. A zero length
    // gives no dashes.
    for (std::size_t i = 0; t < len; i = (i + 1) % pattern.size()) {
        const float end = std::min(t + pattern[i], len);
        if (i % 2 == 0) out.push_back({{along(p1, u, t), along(p1, u, end)}, width});
        t += pattern[i];
    }
    return out;
}

}  // namespace

// For a 180 × 120 preview at the origin the paragraph box is 136 × 44 at (22, 22), the text box
// about 84 × 14 at the same corner, and the page box 160 × 100 at (10, 10).
geom::Rect target_box(geom::Rect r, PreviewTarget target) {
    switch (target) {
    case PreviewTarget::text:
        return {r.x + 22, r.y + 22, 0.62f * (r.w - 44), 14};
    case PreviewTarget::page:
        return {r.x + 10, r.y + 10, r.w - 20, r.h - 20};
    case PreviewTarget::paragraph:
        break;
    }
    return {r.x + 22, r.y + 22, r.w - 44, 44};
}

Segment side_segment(geom::Rect b, std::size_t side) {
    const float left = b.x, top = b.y, right = b.x + b.w, bottom = b.y + b.h;
    switch (side) {
    case 0:
        return {{left, top}, {right, top}};
    case 1:
        return {{left, bottom}, {right, bottom}};
    case 2:
        return {{left, top}, {left, bottom}};
    case 3:
        return {{right, top}, {right, bottom}};
    default:
        break;
    }
    const float middle = (top + bottom) / 2;
    return {{left, middle}, {right, middle}};
}

namespace {

// The distance from `at` to the nearest point of the segment (its start when it has no length).
float distance_to(Segment s, Point at) {
    const float dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
    const float len2 = dx * dx + dy * dy;
    float t = 0;
    // The projection is clamped to the segment, so a point beyond an end is measured to that end
    // and not to the endless line.
    if (len2 > 0) t = std::clamp(((at.x - s.from.x) * dx + (at.y - s.from.y) * dy) / len2, 0.0f, 1.0f);
    return std::hypot(at.x - (s.from.x + t * dx), at.y - (s.from.y + t * dy));
}

}  // namespace

std::optional<std::size_t> pick_side(geom::Rect box, PreviewTarget target, Point at) {
    // The between side has the last index, so stopping at `kBetween` leaves out just that one.
    const std::size_t candidates = target == PreviewTarget::paragraph ? kSides : kBetween;
    std::optional<std::size_t> best;
    float nearest = kPickDistance;
    for (std::size_t side = 0; side < candidates; ++side) {
        const float d = distance_to(side_segment(box, side), at);
        // The strict comparison keeps the earlier side on a tie and picks none at exactly 14
        // points.
        if (d < nearest) {
            nearest = d;
            best = side;
        }
    }
    return best;
}

// A width of 0.5 gives 0.6, raised to 1; 2 gives 2.4; 10 gives 12, cut to 6.
float stroke_width(float width) { return std::isfinite(width) ? std::clamp(1.2f * width, 1.0f, 6.0f) : 1.0f; }

std::vector<Stroke> side_strokes(Segment s, BorderStyle style, float stroke) {
    const Point p1 = s.from, p2 = s.to;
    const Point d{p2.x - p1.x, p2.y - p1.y};
    float len = std::hypot(d.x, d.y);
    if (!std::isfinite(len)) len = 0;
    // Limits only the dash patterns; plain and parallel lines run to the real end points.
    len = std::min(len, kMaxPatternLength);
    // A side without length keeps the zero vector, which avoids a division by zero.
    const Point u = len > 0 ? Point{d.x / len, d.y / len} : d;
    // The direction turned by a quarter: (1, 0) gives (0, -1) and (0, 1) gives (1, 0). Parallel
    // lines are shifted along it.
    const Point n{u.y, -u.x};
    const float w = std::isfinite(stroke) ? std::clamp(stroke, 1.0f, 6.0f) : 1.0f;
    auto parallel = [&](std::initializer_list<float> offsets) {
        std::vector<Stroke> out;
        for (float o : offsets) out.push_back({{along(p1, n, o), along(p2, n, o)}, 1});
        return out;
    };
    switch (style) {
    case BorderStyle::none:
        return {};
    case BorderStyle::single:
        return {{{p1, p2}, w}};
    case BorderStyle::thick:
        // A stroke of 2 becomes 3, and from 4 upward the result stays at 6.
        return {{{p1, p2}, std::min(1.5f * w, 6.0f)}};
    case BorderStyle::double_:
        return parallel({-1.5f, 1.5f});
    case BorderStyle::triple:
        return parallel({-3.0f, 0.0f, 3.0f});
    // The patterns scale with the stroke: at `w` = 2 a dot is 2 long with a gap of 3, and a dash
    // is 8 long with a gap of 4. As `w` is at least 1, the walk always advances.
    case BorderStyle::dotted: {
        const float pattern[] = {w, 1.5f * w};
        return dashes(p1, u, len, pattern, w);
    }
    case BorderStyle::dashed: {
        const float pattern[] = {4 * w, 2 * w};
        return dashes(p1, u, len, pattern, w);
    }
    case BorderStyle::dotDash: {
        const float pattern[] = {4 * w, 2 * w, w, 2 * w};
        return dashes(p1, u, len, pattern, w);
    }
    case BorderStyle::wave: {
        // The zigzag walks the whole side with unit vectors: its segment count is bounded.
        const float full = std::isfinite(std::hypot(d.x, d.y)) ? std::hypot(d.x, d.y) : 0.0f;
        const Point along_side = full > 0 ? Point{d.x / full, d.y / full} : d;
        return {{zigzag_line(p1, along_side, Point{along_side.y, -along_side.x}, full), 1}};
    }
    }
    return {};
}

std::vector<Point> detail::zigzag_line(Point start, Point direction, Point normal, float length) {
    constexpr int max_segments = 400;
    constexpr float swing = 1.5f;
    const float len = std::isfinite(length) && length > 0 ? length : 0.0f;
    // A length of 10 gives 3 segments, hence 4 points, at 0, 3.33, 6.67 and 10. Past 1600 the
    // count stays at 400 and the segments grow longer instead.
    const int n = static_cast<int>(std::clamp(std::ceil(len * 0.25f), 1.0f, static_cast<float>(max_segments)));
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float off = static_cast<float>(i) * len / static_cast<float>(n);
        const float swing_off = i % 2 == 0 ? -swing : swing;
        points.push_back(
            {start.x + direction.x * off + normal.x * swing_off, start.y + direction.y * off + normal.y * swing_off});
    }
    return points;
}

}  // namespace quirewell::interface::dialogs_para
