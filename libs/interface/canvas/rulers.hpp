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

// The strip the rulers take along the top and the left of the canvas area, px.
inline constexpr float kStrip = 22;

// One entry of a ruler's scale: its place in points from the page's edge, and a tick of `tick`
// px or, when `label` is not empty, a number.
struct RulerMark {
    float pos = 0;
    float tick = 0;
    std::string label;
    bool operator==(const RulerMark&) const = default;
};

// The scale of a ruler counted from `origin` (the text area's edge) over a page `length` points
// long at `scale` px per point: numbers at each whole unit (none at the origin), ticks between;
// the vertical ruler draws only the half-unit ticks.
std::vector<RulerMark> scale_marks(geom::Unit unit, float origin, float length, float scale, bool vertical);

enum class MarginEdge : std::uint8_t { left, right, top, bottom };

// The margin an edge dragged to `p` points from the page's left (top) edge gives: in steps of
// 4.5 pt, at least 0, and leaving the text area 72 pt (less the gutter).
float margin_value(MarginEdge edge, float p, const doc::section::SectionProps& section);

// Whether the rulers show in this view.
bool shown(const canvas::CanvasContext& ctx);

// Draws both rulers into the strips of `area` (the canvas area with the strips) and handles the
// drags of their margins and indents.
void show(canvas::CanvasContext& ctx, const ScreenRect& area, const layout::DocLayout& laid);

}  // namespace quirewell::interface::canvas::rulers
