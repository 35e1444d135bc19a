#pragma once
// The geometry of the borders preview, which only the Borders and Shading dialog and the tests
// use: the box its sides are drawn around, where each side lies, which side a click picks, and
// the lines each border style is drawn with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/props/border.hpp"
#include "geom/geometry.hpp"
#include "interface/previews/border_preview.hpp"

namespace quirewell::interface::dialogs_para {

// The preview box is 180 × 120 points; a click farther than this from every side picks none.
inline constexpr float kPreviewWidth = 180;
inline constexpr float kPreviewHeight = 120;
inline constexpr float kPickDistance = 14;

// The box the sides lie on inside the preview rectangle `r`: the paragraph from 22 points in to
// 66 points below the top, a line of text 14 points high and 62 % of the inner width, or the page
// 10 points in from every edge.
geom::Rect target_box(geom::Rect r, PreviewTarget target);

struct Segment {
    geom::Point from, to;
};
// Where side `side` of the box lies: its top, bottom, left or right edge, or across its middle
// for the between side.
Segment side_segment(geom::Rect box, std::size_t side);

// The side a click at `at` picks on `box`: the nearest one closer than 14 points among top,
// bottom, left, right and, on a paragraph, between; the earlier one in that order on equal
// distances; none when every side is farther.
std::optional<std::size_t> pick_side(geom::Rect box, PreviewTarget target, geom::Point at);

// One stroke of a side: a polyline of `width` points.
struct Stroke {
    std::vector<geom::Point> points;
    float width = 1;
};
// The width a side of effective width `width` points is stroked with: 1.2 times it, kept to
// 1 .. 6 points (1 for a width that is no number).
float stroke_width(float width);
// The strokes that draw a side along `s` in `style` with stroke width `stroke`: one line (wider
// for thick), two or three thin parallel lines, dashes of the dotted, dashed and dot-dash
// patterns, or a zig-zag; none for no line.
std::vector<Stroke> side_strokes(Segment s, doc::props::BorderStyle style, float stroke);

}  // namespace quirewell::interface::dialogs_para

namespace quirewell::interface::dialogs_para::detail {

// The zig-zag line of a wavy border side: `length` points from `start` along the unit vector
// `direction`, swinging 1.5 points to either side along the unit vector `normal` (first point
// towards −normal). One segment per 4 points of length, at least 1 and at most 400, so a side of
// any length costs a bounded number of points. A negative or non-finite length counts as 0.
std::vector<geom::Point> zigzag_line(geom::Point start, geom::Point direction, geom::Point normal, float length);

}  // namespace quirewell::interface::dialogs_para::detail
