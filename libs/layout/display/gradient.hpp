#pragma once
// Where a shape's gradient fill lies in the shape's box, for the consumers that paint it: the
// line a linear gradient runs along, and the rectangle a path gradient spreads out from.
//
//   auto [p0, p1] = linear_ends(gradient, box);   // offset 0 at p0, 1 at p1
//   auto focus = focus_rect(gradient, box);       // offset 0 in here, 1 at the box's edges
#include <array>
#include <optional>
#include <utility>

#include "doc/drawing/gradient.hpp"

namespace quirewell::layout::display {

// x0, y0, x1, y1 in page points.
using Box = std::array<double, 4>;
using Point2 = std::array<double, 2>;

// The rectangle the gradient spans: the box, or its tile rectangle when it has one. The
// operations below take the box and work in this rectangle.
Box tile_box(const doc::fill::Gradient& gradient, const Box& box);

// The ends of a linear gradient across the box: the line through the box's centre in the
// gradient's direction, just long enough that the colours of its ends reach the farthest
// corners. A scaled gradient takes its angle in the box squashed to a square.
std::pair<Point2, Point2> linear_ends(const doc::fill::Gradient& gradient, const Box& box);

// The focus rectangle of a path gradient: the box inset by the focus percentages (an inverted
// inset pair meets in the middle).
Box focus_rect(const doc::fill::Gradient& gradient, const Box& box);

// A path gradient drawn as rings about the focus's centre: an ellipse of radii (rx, ry) through
// the box's farthest corner is offset 1, and offset 0 is the ellipse r0 times as large that
// holds the focus rectangle; nothing when the box has no area.
struct GradientEllipse {
    double cx = 0, cy = 0, rx = 0, ry = 0, r0 = 0;
};
std::optional<GradientEllipse> gradient_ellipse(const doc::fill::Gradient& gradient, const Box& box);

// The colour and opacity of the gradient at an offset from 0 to 1, between its stops.
struct GradientColour {
    doc::props::Rgb color;
    float alpha = 1;
};
GradientColour colour_at(const doc::fill::Gradient& gradient, double offset);

}  // namespace quirewell::layout::display
