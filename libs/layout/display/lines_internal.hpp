#pragma once
// What the line display shares with the page display and the placing of inline objects: the
// raise of an object's run and the drawn look of a border. Internal to layout.
#include "doc/props/border.hpp"
#include "layout/display/draw.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::display {

// How far the run of an object cluster raises its object above the line's baseline (negative:
// lowers it); 0 without a valid style. An inline picture moves with a raised or lowered run:
// standing on the unshifted baseline, a picture set lower to meet the text covered the line above.
float object_shift(const para::ParaLayout& para, const para::Cluster& cluster);

// The line style of a border style.
LineStyle border_line_style(doc::props::BorderStyle style);
// A border's drawn width: at least 0.25, or 1.5 for a thick border.
float border_width(const doc::props::Border& border);

}  // namespace quirewell::layout::display
