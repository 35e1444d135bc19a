#pragma once
// The mini toolbar: a small floating bar of the most used character and paragraph formatting
// controls just above the first visible line of a text selection. It shows only while a
// selection exists and nothing else claims the user (no dialog, context menu, selection or table
// border drag, key tips, read mode, File view); a press outside the canvas hides it for that
// selection.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::mini_toolbar {

// The anchor: the visible part of the selection's topmost rectangle (the earlier one on a tie).
std::optional<ScreenRect> visible_anchor(const std::vector<ScreenRect>& selection, const ScreenRect& visible);
// The bar's place for the anchor within the bounds: ending 8 pt above the anchor's top when it
// fits, else starting 8 pt below its bottom, centred on its left + 4 and kept inside.
std::optional<ScreenRect> anchor_rect(const ScreenRect& anchor, const ScreenRect& bounds);
// Whether the bar may show now.
bool visible(const canvas::CanvasContext& ctx);
// A press outside the canvas dismisses the bar for the selection; a new selection or a press on
// the canvas brings it back.
void track_dismissal(canvas::CanvasContext& ctx, const ScreenRect& canvas);
// Draws the bar when it may show and finds room.
void show(ribbon::RibbonContext& ctx, const ScreenRect& anchor, const ScreenRect& visible_canvas);

// The menus of the bar's highlight and font colour split buttons: the swatches (named in English)
// and "No Color", the picked swatch remembered; "Automatic" and the colour palette, in a scroll
// area at most 280 points high. "No Color" and "Automatic" are shown as they are written.
void highlight_menu(ribbon::RibbonContext& ctx);
void font_color_menu(ribbon::RibbonContext& ctx);

// The bar's two rows, 24 points high, each control centred in its row: the font and size boxes,
// Grow Font and Shrink Font; Bold, Italic, Underline, Strikethrough, the highlight and font
// colour split buttons and the four alignments, checked as "format.state" and the alignment of
// the caret's paragraph say. What it drew is kept in `ctx.mini_controls` for the window's
// inspection.
void content(ribbon::RibbonContext& ctx);

}  // namespace quirewell::interface::mini_toolbar
