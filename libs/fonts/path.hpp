#pragma once
// GlyphPath: a vector outline as a list of move, line, quadratic, cubic and close elements with
// 64-bit coordinates. Glyph outlines come in font units with y pointing down (page direction).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quirewell::fonts {

struct PathPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

struct PathElement {
    enum class Kind : uint8_t { move, line, quad, cubic, close };
    Kind kind = Kind::move;
    // move/line: p[0]; quad: p[0] control, p[1] end; cubic: p[0], p[1] controls, p[2] end.
    std::array<PathPoint, 3> p{};
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

using GlyphPath = std::vector<PathElement>;

struct PathBounds {
    double x_min, y_min, x_max, y_max;
};

// The tight bounding box of a path: segment end points and the extreme points of its curves
// (not their control points); nothing for a path without points.
std::optional<PathBounds> path_bounds(const GlyphPath& path);

}  // namespace quirewell::fonts
