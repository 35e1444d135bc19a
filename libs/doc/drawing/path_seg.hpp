#pragma once
// The segments of a vector path, in points: moves, lines, cubics through two control points to
// their end point, and closes.
#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

#include "doc/keywords.hpp"

namespace quirewell::doc::graphic {

struct PathMove {
    float x = 0, y = 0;
    bool operator==(const PathMove&) const = default;
};
struct PathLine {
    float x = 0, y = 0;
    bool operator==(const PathLine&) const = default;
};
struct PathCubic {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
    bool operator==(const PathCubic&) const = default;
};
struct PathClose {
    bool operator==(const PathClose&) const = default;
};
using PathSeg = std::variant<PathMove, PathLine, PathCubic, PathClose>;

// The tags of the segment variants, in variant order.
enum class PathSegKind : std::uint8_t { move, line, cubic, close };
inline PathSegKind kind_of(const PathSeg& s) { return static_cast<PathSegKind>(s.index()); }

}  // namespace quirewell::doc::graphic

namespace quirewell::doc {
template <>
struct Keywords<graphic::PathSegKind> {
    static constexpr std::array<std::string_view, 4> names{"move", "line", "cubic", "close"};
};
}  // namespace quirewell::doc
