#pragma once
// Alignment guides for moving objects: the lines a page offers (its edges and centre, its
// margin box's, the other objects'), and the snap of a moving box to the nearest of them.
#include <cstdint>
#include <vector>

#include "geom/geometry.hpp"

namespace quirewell::interface::guides {

// x: a vertical line at the horizontal position `pos`; y: a horizontal line at the vertical one.
enum class Axis : uint8_t { x, y };
struct Guide {
    float pos = 0;  // pt, page coordinates
    Axis axis = Axis::x;
    friend bool operator==(const Guide&, const Guide&) = default;
};

// Edges and centres of the page (0 to its width and height), of the margin box and of each
// rectangle, in that order; finite positions only.
std::vector<Guide> candidates(const geom::Rect& margins, std::vector<geom::Rect> others, float page_w, float page_h);

struct Snap {
    float dx = 0, dy = 0;
    std::vector<Guide> touched;
};
// Per axis the candidate nearest to the box's near edge, centre or far edge within the
// threshold moves the box onto it; then the guides the moved box touches (within 0.01 pt).
Snap snap(const geom::Rect& moving, const std::vector<Guide>& candidates, float threshold);

}  // namespace quirewell::interface::guides
