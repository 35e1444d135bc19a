#pragma once
// The rulers of print layout: a 22 px strip above the pages and one left of them, showing the
// caret's page with its margins and text area, a scale in the user's unit, the caret paragraph's
// indents and tab stops; dragging the margins and the indents changes them.
//
//   rulers::show(ctx, area, laid);   // after the pages, with the whole canvas area
#include <cstdint>
#include <string>
#include <vector>

#include "doc/forward.hpp"
#include "geom/units.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::canvas::rulers {

// One entry of a ruler's scale: its place in points from the page's edge, and a tick of `tick`
// px or, when `label` is not empty, a number.
struct RulerMark {
    float pos = 0;
    float tick = 0;
    std::string label;
    bool operator==(const RulerMark&) const = default;
};

enum class MarginEdge : std::uint8_t { left, right, top, bottom };

// Draws both rulers into the strips of `area` (the canvas area with the strips) and handles the
// drags of their margins and indents.
void show(canvas::CanvasContext& ctx, const ScreenRect& area, const layout::DocLayout& laid);

}  // namespace quirewell::interface::canvas::rulers
