#pragma once
// Ink to Shape: which simple figure a hand-drawn stroke resembles — a straight line, an arrow,
// a rectangle or square, an ellipse or circle, or a polygon of three to eight corners. A pure
// classifier over the points of one stroke (points, y growing downward); it keeps no state.
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "geom/geometry.hpp"

namespace quirewell::engine::cmd::ink_shape {

struct Line {
    geom::Point from, to;
    bool operator==(const Line&) const = default;
};
// `from` is the tail and `to` the tip; the recogniser puts a head at the tip only.
struct Arrow {
    bool head_end = true;
    bool head_start = false;
    geom::Point from, to;
    bool operator==(const Arrow&) const = default;
};
struct Rectangle {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rectangle&) const = default;
};
struct Ellipse {
    float x = 0, y = 0, w = 0, h = 0;  // the bounding box
    bool operator==(const Ellipse&) const = default;
};
// The corners in stroke order, the first not repeated (3 to 8).
struct Polygon {
    std::vector<geom::Point> pts;
    bool operator==(const Polygon&) const = default;
};

using InkShape = std::variant<Line, Arrow, Rectangle, Ellipse, Polygon>;

// "line", "arrow", "square", "rectangle", "circle", "ellipse", "triangle" or "polygon".
std::string_view name(const InkShape& shape);
// The box the shape spans (a line's or arrow's side may be 0).
geom::Rect bounds(const InkShape& shape);

// The figure the stroke resembles, or none.
std::optional<InkShape> recognise(std::span<const geom::Point> points);

// The steps of the recogniser.
// An arrow drawn from points[0] (the tail): shaft first, then both barbs in one go.
std::optional<InkShape> arrow(std::span<const geom::Point> points);
// Candidate corners of a closed stroke whose bounding box has the given diagonal.
std::vector<geom::Point> corners(std::span<const geom::Point> points, float diagonal);
// Ramer–Douglas–Peucker simplification: the points farther than `tolerance` from the chords.
std::vector<geom::Point> rdp(std::span<const geom::Point> points, float tolerance);
// Whether the closed outline's edges run alternately horizontal and vertical (within 15°).
bool upright(std::span<const geom::Point> corners);

}  // namespace quirewell::engine::cmd::ink_shape
