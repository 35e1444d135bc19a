#pragma once
// The page background under a point, worked out from a display list without rasterising:
// filled rectangles and filled shapes that cover the point, blended in drawing order over the
// page colour. The canvas uses it for a caret colour that contrasts with the page.
#include "layout/display/draw.hpp"
#include "render/options.hpp"

namespace quirewell::render {

// Blends the covering commands of `commands` into `acc` (three channels on 0..255); groups
// nested more than 16 deep, and turned or spun groups, are not looked into.
void blend_backgrounds(const layout::display::DrawList& commands, bool dark, std::uint8_t floor, float acc[3],
                       int depth, float x, float y);

}  // namespace quirewell::render
