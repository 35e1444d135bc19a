/*
 * Computes and stores the outlines that text wraps around, either from a shape's geometry or from
 * the solid cells of an image. Outlines are built as fractions of the shape's box, with y growing
 * downwards, while a `WrapPolygon` stores them as integers at 21600 units per box side. Image
 * outlines go through three steps: cell corners are collected, wrapped in a convex hull, and
 * thinned to a small number of points. The hull and the thinning share one exact integer area
 * test, so rounding cannot upset their decisions.
 */
#include "doc/drawing/wrap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "doc/drawing/effects_internal.hpp"

namespace quirewell::doc::wrap {
namespace {

constexpr std::int32_t kUnit = 21600;   // box-space units across the box
// Four box sides, as 4 × 21600 = 86400, so points may lie well outside the box.
constexpr std::int32_t kLimit = 86400;  // largest coordinate magnitude
constexpr std::size_t kMaxPoints = 1024;

// Products of differences of 32-bit coordinates reach 2^66: in 64 bits they overflow and turn the
// hull of far-apart points inside out; 128 bits keep the turn test and the area keys exact.
using Wide = __int128;

// Takes 64 bits so that the value is limited before it is narrowed; narrowing first could wrap a
// large coordinate into a plausible wrong one.
std::int32_t clamp_coord(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kLimit, kLimit));
}

// Rounds half away from zero and saturates at the 64-bit range.
std::int64_t round_saturating(float v) {
    // The limits are tested before the cast because converting a float outside the integer's range
    // is undefined. The constant rounds to exactly 2^63 as a float, and infinities are caught too.
    // NaN would pass both tests, so callers must exclude it.
    const float r = std::round(v);
    if (r >= 9.2233720e18f) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720e18f) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Twice the signed area of the triangle a, b, p: positive when p lies to the turning side.
Wide cross(const BoxPoint& a, const BoxPoint& b, const BoxPoint& p) {
    // Each operand is widened before the subtraction, since the difference of two 32-bit values
    // may not fit in 32 bits.
    return Wide(Wide(b[0]) - a[0]) * (Wide(p[1]) - a[1]) - Wide(Wide(p[0]) - a[0]) * (Wide(b[1]) - a[1]);
}

// Dropping the sign makes the key independent of the direction in which the polygon runs.
Wide area_key(const BoxPoint& prev, const BoxPoint& cur, const BoxPoint& next) {
    const Wide k = cross(prev, cur, next);
    return k < 0 ? -k : k;
}

// Rounded-rectangle corner angles (radians) and the bases of the four corners.
constexpr std::array<float, 7> kArcSteps{0.0f, 0.2617994f, 0.5235988f, 0.7853982f, 1.0471976f, 1.308997f, 1.5707964f};
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalvesPi = 4.712389f;

// The radius is a share of the shorter side, at most half of it, and 0.16 when no adjustment is
// given. For a 200 by 100 box without one it is 16, giving `rx` 0.08 and `ry` 0.16; the two differ
// so that the corners are circular once scaled to the box.
std::vector<geom::Point> rounded_rectangle(std::optional<std::uint32_t> adj, float w, float h) {
    const float a = adj ? static_cast<float>(std::min<std::uint32_t>(*adj, 50000)) / 100000.0f : 0.16f;
    const float r = std::max(std::min(w, h), 0.0f) * a;
    float rx = 0, ry = 0;
    // A box without width or height keeps zero radii, which avoids dividing by zero and puts each
    // arc's points on its corner.
    if (w > 0 && h > 0) {
        rx = r / w;
        ry = r / h;
    }
    struct Corner {
        float cx, cy, base;
    };
    // The order is bottom right, bottom left, top left, top right. Each arc starts a quarter turn
    // after the previous one, so consecutive arcs join along the straight sides.
    const Corner corners[] = {
        {1 - rx, 1 - ry, 0.0f}, {rx, 1 - ry, kHalfPi}, {rx, ry, kPi}, {1 - rx, ry, kThreeHalvesPi}};
    std::vector<geom::Point> out;
    out.reserve(28);
    for (const auto& c : corners)
        for (float step : kArcSteps) {
            const float t = c.base + step;
            out.push_back({c.cx + rx * std::cos(t), c.cy + ry * std::sin(t)});
        }
    return out;
}

std::vector<geom::Point> ellipse() {
    std::vector<geom::Point> out;
    out.reserve(48);
    // One point every 7.5 degrees. The full turn is left out because it would repeat the first
    // point.
    for (int k = 0; k < 48; ++k) {
        const float t = static_cast<float>(k) * 6.2831855f / 48.0f;
        out.push_back({0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
    }
    return out;
}

std::vector<geom::Point> heart() {
    static constexpr std::array<std::array<geom::Point, 4>, 4> kSegments{{
        {{{0.5f, 0.3f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.3f}}},
        {{{0.0f, 0.3f}, {0.0f, 0.6f}, {0.4f, 0.75f}, {0.5f, 1.0f}}},
        {{{0.5f, 1.0f}, {0.6f, 0.75f}, {1.0f, 0.6f}, {1.0f, 0.3f}}},
        {{{1.0f, 0.3f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.3f}}},
    }};
    std::vector<geom::Point> out;
    out.reserve(40);
    for (const auto& s : kSegments)
        for (int i = 0; i < 10; ++i) {
            const float t = static_cast<float>(i) / 10.0f;
            const float u = 1 - t;
            const float b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
            out.push_back({b0 * s[0].x + b1 * s[1].x + b2 * s[2].x + b3 * s[3].x,
                           b0 * s[0].y + b1 * s[1].y + b2 * s[2].y + b3 * s[3].y});
        }
    return out;
}

}  // namespace

// Only the first 1024 points are used, and fewer than three give nothing. Coordinates out of range
// are clamped, not rejected.
std::optional<WrapPolygon> WrapPolygon::new_(std::span<const std::array<std::int64_t, 2>> points, bool edited) {
    const std::size_t n = std::min(points.size(), kMaxPoints);
    if (n < 3) return std::nullopt;
    WrapPolygon p;
    p.edited = edited;
    p.points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) p.points.push_back({clamp_coord(points[i][0]), clamp_coord(points[i][1])});
    return p;
}

std::optional<WrapPolygon> WrapPolygon::from_unit(std::span<const geom::Point> points) {
    std::vector<std::array<std::int64_t, 2>> scaled;
    scaled.reserve(std::min(points.size(), kMaxPoints));
    for (const auto& pt : points) {
        if (scaled.size() == kMaxPoints) break;
        // Non-finite points are skipped without counting towards the limit, and this also keeps
        // NaN away from `round_saturating`.
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
        // A fraction of 0.5 becomes 10800. A fraction of 5 becomes 108000, which `new_` then
        // clamps to 86400.
        scaled.push_back(
            {round_saturating(pt.x * static_cast<float>(kUnit)), round_saturating(pt.y * static_cast<float>(kUnit))});
    }
    return new_(scaled, false);
}

std::vector<geom::Point> WrapPolygon::unit() const {
    const std::size_t n = std::min(points.size(), kMaxPoints);
    std::vector<geom::Point> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({static_cast<float>(points[i][0]) / static_cast<float>(kUnit),
                       static_cast<float>(points[i][1]) / static_cast<float>(kUnit)});
    return out;
}

// Builds the hull as two chains over the sorted points, one in each direction. Points on a
// straight edge are dropped, so points that all lie on one line leave just the two ends; callers
// must expect fewer than three points.
std::vector<BoxPoint> convex_hull(std::vector<BoxPoint> points) {
    if (points.size() < 2) return points;
    std::sort(points.begin(), points.end());
    // Duplicates are adjacent after sorting, which `std::unique` relies on.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;

    std::vector<BoxPoint> hull;
    hull.reserve(points.size() + 1);
    // `floor` is the size left by the earlier chain, so the second pass cannot remove points from
    // the first. The last point of each pass is popped because the other pass begins with it.
    auto pass = [&](auto first, auto last, std::size_t floor) {
        for (auto it = first; it != last; ++it) {
            while (hull.size() >= floor + 2 && cross(hull[hull.size() - 2], hull.back(), *it) <= 0) hull.pop_back();
            hull.push_back(*it);
        }
        hull.pop_back();
    };
    pass(points.begin(), points.end(), 0);
    pass(points.rbegin(), points.rend(), hull.size());
    return hull;
}

// Repeatedly removes the corner whose triangle with its neighbours is smallest, so each step loses
// the least area. Equal areas remove the earliest corner. The result stays convex but lies
// slightly inside the original, and never goes below three points unless the input had fewer.
std::vector<BoxPoint> simplify_convex(std::vector<BoxPoint> polygon, std::size_t max) {
    const std::size_t limit = std::max<std::size_t>(max, 3);
    while (polygon.size() > limit) {
        const std::size_t n = polygon.size();
        std::size_t smallest = 0;
        Wide smallest_key = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Adding `n` before subtracting 1 keeps the unsigned index from wrapping at the first
            // corner.
            const Wide k = area_key(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n]);
            if (i == 0 || k < smallest_key) {
                smallest = i;
                smallest_key = k;
            }
        }
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(smallest));
    }
    return polygon;
}

std::optional<std::vector<geom::Point>> shape_outline(para::ShapeKind kind, std::optional<std::uint32_t> adj, float w,
                                                      float h) {
    w = effects::clamp_or(w, 0, 1000000, 0);
    h = effects::clamp_or(h, 0, 1000000, 0);
    using K = para::ShapeKind;
    switch (kind) {
    case K::roundedRectangle:
        return rounded_rectangle(adj, w, h);
    case K::ellipse:
        return ellipse();
    case K::triangle:
        return std::vector<geom::Point>{{0.5f, 0}, {1, 1}, {0, 1}};
    case K::rightTriangle:
        return std::vector<geom::Point>{{0, 0}, {1, 1}, {0, 1}};
    case K::diamond:
        return std::vector<geom::Point>{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    // `e` is where the head begins: for 200 by 100 it is 1 - 50 / 200 = 0.75. For 100 by 300 the
    // head's share is capped at 1, so `e` is 0 and the shaft vanishes.
    case K::arrow: {
        // A right-pointing block arrow whose head is half the shape's height long.
        const float e = w > 0 ? 1 - std::min(h * 0.5f / w, 1.0f) : 0.5f;
        return std::vector<geom::Point>{{0, 0.3f}, {e, 0.3f}, {e, 0}, {1, 0.5f}, {e, 1}, {e, 0.7f}, {0, 0.7f}};
    }
    case K::star:
        // Five points: radius 0.5 and 0.2 about the centre alternately, from the top, clockwise.
        return std::vector<geom::Point>{{0.49999997f, 0.0f},          {0.617557049f, 0.338196576f},
                                        {0.97552824f, 0.345491499f},  {0.690211296f, 0.561803401f},
                                        {0.793892622f, 0.904508471f}, {0.5f, 0.7f},
                                        {0.206107408f, 0.904508471f}, {0.309788674f, 0.561803341f},
                                        {0.02447173f, 0.345491529f},  {0.382442921f, 0.338196635f}};
    case K::heart:
        return heart();
    // Listing these kinds instead of using `default` lets a compiler's switch warning point out a
    // newly added kind.
    case K::rectangle:
    case K::line:
    case K::textBox:
    case K::freeform:
    case K::straightConnector:
    case K::elbowConnector:
    case K::curvedConnector:
        break;
    }
    return std::nullopt;
}

// Only the outermost solid cells of each row can affect a convex hull, so the rest need not be
// examined. The grid is clamped to 1 to 1024 cells each way, and `solid` is asked about cells of
// that clamped grid.
std::optional<std::vector<geom::Point>> alpha_outline(std::size_t columns, std::size_t rows,
                                                      doc::FunctionRef<bool(std::size_t, std::size_t)> solid) {
    columns = std::clamp<std::size_t>(columns, 1, 1024);
    rows = std::clamp<std::size_t>(rows, 1, 1024);
    std::vector<BoxPoint> corners;
    bool any = false, all_full = true;
    for (std::size_t r = 0; r < rows; ++r) {
        std::size_t left = 0;
        while (left < columns && !solid(left, r)) ++left;
        if (left == columns) {
            all_full = false;
            continue;
        }
        // The search from the right stops at `left`, which is already known to be solid.
        std::size_t right = columns - 1;
        while (right > left && !solid(right, r)) --right;
        any = true;
        if (left != 0 || right != columns - 1) all_full = false;
        auto l = static_cast<std::int32_t>(left), rr = static_cast<std::int32_t>(r);
        // Cells have extent, so the right edge is one past the last solid column: with columns 1
        // and 2 of 4 solid, the corners lie at 1 and 3, or 0.25 and 0.75 of the width.
        auto x1 = static_cast<std::int32_t>(right + 1);
        corners.push_back({l, rr});
        corners.push_back({l, rr + 1});
        corners.push_back({x1, rr});
        corners.push_back({x1, rr + 1});
    }
    // There is no outline if nothing is solid, or if every row reaches both edges, because the
    // hull would then be the whole box. Holes inside a row do not matter.
    if (!any || all_full) return std::nullopt;
    auto hull = simplify_convex(convex_hull(std::move(corners)), 64);
    if (hull.size() < 3) return std::nullopt;
    std::vector<geom::Point> out;
    out.reserve(hull.size());
    for (const BoxPoint& p : hull)
        out.push_back({static_cast<float>(p[0]) / static_cast<float>(columns),
                       static_cast<float>(p[1]) / static_cast<float>(rows)});
    return out;
}

}  // namespace quirewell::doc::wrap
