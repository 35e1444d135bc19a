#pragma once
// The built-in interface icons, drawn procedurally from their names on a design grid of 20 units
// in an ink and an accent colour (and a few fixed colours that stay the same in every theme). An
// unknown name draws a boxed initial.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::icons {

// An icon's rectangle in points; the drawing fills the largest square that fits it, centred.
struct IconRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
void paint(ImDrawList* dl, const IconRect& rect, std::string_view name, theme::Rgba color, theme::Rgba accent);

// Draws a library icon into the rectangle in one colour: filled pieces, closed outlines and open
// lines with round ends, strokes two units wide.
void library(ImDrawList* painter, const IconRect& rect, std::string_view id, theme::Rgba colour);

}  // namespace quirewell::interface::icons
