/*
 * Reads ink tool names, bounds drawings, and maps their polylines into a target box for drawing
 * and hit-testing. `placed` and `distance` have to share the same scaling and count limits, or
 * hits would no longer fall on the strokes as placed. Both apply those limits themselves instead
 * of relying on an earlier `sanitized` call, whereas `ink` returns an already sanitized drawing.
 */
#include "doc/drawing/freeform.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.hpp"
#include "doc/drawing/effects_internal.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::freeform {
namespace {

// A drawing 50 wide in a box 100 wide scales by 2. A flat drawing, such as a vertical line of
// width 0, keeps scale 1 instead of dividing by zero, and so does a quotient that overflows.
float axis_scale(float box, float own) {
    const float s = own > 0 ? box / own : 1.0f;
    return std::isfinite(s) ? s : 1.0f;
}

struct Vec {
    double x, y;
};

// Squared distances in double: placed coordinates are floats, so squares cannot overflow.
double squared(double x, double y) { return x * x + y * y; }

double segment_distance2(Vec p, Vec a, Vec b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = squared(dx, dy);
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    // Limits the projection to the segment, so points past an end measure to that end. For p (5,
    // 3) and a segment from (0, 0) to (4, 0), t = 1.25 becomes 1 and the squared distance is 10. A
    // segment of no length uses t = 0, its first point.
    t = std::clamp(t, 0.0, 1.0);
    return squared(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The opacity of a new stroke drawn with the tool.
float ink_tool_alpha(InkTool tool) {
    switch (tool) {
    case InkTool::pen:
        return 1.0f;
    case InkTool::pencil:
        return 0.85f;
    case InkTool::highlighter:
        return 0.5f;
    }
    return 1.0f;
}

}  // namespace

std::optional<InkTool> ink_tool_parse(std::string_view text) {
    for (std::size_t i = 0; i < keyword_count<InkTool>(); ++i)
        if (base::ascii_iequal(text, keyword(static_cast<InkTool>(i)))) return static_cast<InkTool>(i);
    return std::nullopt;
}

Freeform Freeform::sanitized() const {
    Freeform f = *this;
    f.w = effects::clamp_or(w, 0, kMaxSize, 0);
    f.h = effects::clamp_or(h, 0, kMaxSize, 0);
    f.alpha = effects::clamp_or(alpha, 0, 1, 1);
    auto& paths = f.paths;
    // Cut before empty paths are removed, so empty ones among the first 256 use up places.
    if (paths.size() > kMaxPaths) paths.resize(kMaxPaths);
    for (auto& path : paths) {
        // Runs before the cut, so dropped points do not count towards the limit, and before the
        // clamp, which would turn an infinity into a coordinate on the bound.
        std::erase_if(path.pts, [](const geom::Point& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
        if (path.pts.size() > kMaxPoints) path.pts.resize(kMaxPoints);
        for (auto& p : path.pts) {
            p.x = std::clamp(p.x, -kMaxSize, kMaxSize);
            p.y = std::clamp(p.y, -kMaxSize, kMaxSize);
        }
    }
    std::erase_if(paths, [](const FreePath& p) { return p.pts.empty(); });
    return f;
}

std::vector<FreePath> Freeform::placed(float x, float y, float bw, float bh) const {
    const float sx = axis_scale(bw, w), sy = axis_scale(bh, h);
    const std::size_t count = std::min(paths.size(), kMaxPaths);
    std::vector<FreePath> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& src = paths[i];
        FreePath p;
        p.closed = src.closed;
        const std::size_t n = std::min(src.pts.size(), kMaxPoints);
        p.pts.reserve(n);
        for (std::size_t k = 0; k < n; ++k) p.pts.push_back({x + src.pts[k].x * sx, y + src.pts[k].y * sy});
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<float> Freeform::distance(float x, float y, float bw, float bh, float px, float py) const {
    // Placed as `placed` does, point by point without building the placed copy.
    const float sx = axis_scale(bw, w), sy = axis_scale(bh, h);
    const Vec p{px, py};
    // Squared distances of candidates whose distance is a finite f32 (NaN fails the test).
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    std::optional<double> best;
    auto consider = [&](double d2) {
        if (d2 <= kLargest * kLargest && (!best || d2 < *best)) best = d2;
    };
    const std::size_t count = std::min(paths.size(), kMaxPaths);
    for (std::size_t k = 0; k < count; ++k) {
        const auto& path = paths[k];
        const std::size_t n = std::min(path.pts.size(), kMaxPoints);
        auto at = [&](std::size_t i) { return Vec{x + path.pts[i].x * sx, y + path.pts[i].y * sy}; };
        if (n == 1) {
            const Vec a = at(0);
            // A single point forms no segment, so a dot would otherwise be impossible to hit.
            consider(squared(p.x - a.x, p.y - a.y));
        }
        // Written as `i + 1 < n` because `n - 1` would wrap around for an empty path.
        for (std::size_t i = 0; i + 1 < n; ++i) consider(segment_distance2(p, at(i), at(i + 1)));
        // With two points the closing edge is the segment already measured.
        if (path.closed && n > 2) consider(segment_distance2(p, at(n - 1), at(0)));
    }
    if (!best) return std::nullopt;
    // `consider` admits only squares up to that of the largest float, so the root fits the cast.
    return static_cast<float>(std::sqrt(*best));
}

Freeform ink(InkTool tool, std::span<const geom::Point> points, float w, float h) {
    Freeform f;
    f.w = w;
    f.h = h;
    f.paths.push_back({{points.begin(), points.end()}, false});
    f.alpha = ink_tool_alpha(tool);
    f.ink = tool;
    // If no point is finite, the result has no paths but still carries the tool and its opacity.
    return f.sanitized();
}

}  // namespace quirewell::doc::freeform
