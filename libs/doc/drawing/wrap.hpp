#pragma once
// Wrap polygons: the outline that text flows against around a tightly or through-wrapped
// floating object, its stored integer form and unit-box form, the default outline of each
// preset shape kind, the hull and reduction used to derive an outline from points, and the
// outline traced from a grid of opaque cells (a picture's transparency).
//
// Stored points are integers in a box space where 21,600 units span the object's box on each
// axis ((0, 0) top-left, y downward), within ±86,400. Unit-box points are floats where (0, 0)
// is the top-left and (1, 1) the bottom-right corner.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/shared.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/function_ref.hpp"
#include "geom/geometry.hpp"

namespace quirewell::doc::wrap {

// A point of the stored box space (x, y).
using BoxPoint = std::array<std::int32_t, 2>;

struct WrapPolygon {
    bool edited = false;           // edited by hand, not derived from an outline
    std::vector<BoxPoint> points;  // vertices in order; the last joins the first

    bool operator==(const WrapPolygon&) const = default;

    // The first 1,024 points with every coordinate clamped to ±86,400; nothing when fewer
    // than 3 points remain.
    static std::optional<WrapPolygon> new_(std::span<const std::array<std::int64_t, 2>> points, bool edited);
    // Unit-box points scaled to the box space: non-finite points dropped, coordinates rounded
    // half away from zero; then as `new_` with `edited` false.
    static std::optional<WrapPolygon> from_unit(std::span<const geom::Point> points);
    // The first 1,024 points in unit-box coordinates.
    std::vector<geom::Point> unit() const;
};

}  // namespace quirewell::doc::wrap

// A wrap polygon holds integers alone, so one held twice equals itself without a look at its
// points.
template <>
inline constexpr bool quirewell::base::equals_itself<quirewell::doc::wrap::WrapPolygon> = true;

namespace quirewell::doc::wrap {

// The convex hull (monotone chain): starts at the smallest (x, y) point, every three
// consecutive vertices turn the same way, collinear points are dropped. Fewer than 2 points
// come back unchanged; all-collinear input gives its two extreme points.
std::vector<BoxPoint> convex_hull(std::vector<BoxPoint> points);

// Removes the vertex that spans the smallest triangle with its neighbours (lowest index on
// ties) until at most max(max, 3) vertices remain; the rest keep their order.
std::vector<BoxPoint> simplify_convex(std::vector<BoxPoint> polygon, std::size_t max);

// The default wrap outline of a preset shape of size w × h (points) in unit-box coordinates;
// `adj` is the shape's first adjustment value in 1/100,000. Nothing for kinds that wrap as
// their box. Rotation and flips are the caller's.
std::optional<std::vector<geom::Point>> shape_outline(para::ShapeKind kind, std::optional<std::uint32_t> adj, float w,
                                                      float h);

// The outline of the solid cells of a grid (columns × rows, each clamped to 1..1024; `solid`
// is asked with column and row): the convex hull of each row's span from its leftmost to its
// rightmost solid cell, reduced to at most 64 vertices, as fractions of the grid. Nothing when
// no cell is solid, when every row is solid at both ends, or when fewer than 3 vertices remain.
std::optional<std::vector<geom::Point>> alpha_outline(std::size_t columns, std::size_t rows,
                                                      doc::FunctionRef<bool(std::size_t, std::size_t)> solid);

}  // namespace quirewell::doc::wrap
