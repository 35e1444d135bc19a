#pragma once
// The geometry of the borders preview: the box its sides are drawn around, where each side lies,
// which side a click picks, and the lines each border style is drawn with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/props/border.hpp"
#include "geom/geometry.hpp"

namespace quirewell::interface::dialogs_para {

// The sides in the preview's order: top, bottom, left, right, between paragraphs.
inline constexpr std::size_t kSides = 5;
inline constexpr std::size_t kBetween = 4;

// What the sides are drawn around: the paragraph (which alone has a between side), a box of text
// or the page.
enum class PreviewTarget : std::uint8_t { paragraph, text, page };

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
