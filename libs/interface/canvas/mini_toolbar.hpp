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

// The size the bar starts with, before a frame has measured the controls it holds.
inline constexpr float kWidth = 298, kHeight = 56;

// The anchor: the visible part of the selection's topmost rectangle (the earlier one on a tie).
std::optional<ScreenRect> visible_anchor(const std::vector<ScreenRect>& selection, const ScreenRect& visible);
// The place of a bar `width` × `height` for the anchor within the bounds: 8 pt above the anchor
// when it fits, else 8 pt below it (below its bottom, so that the bar leaves the selected line
// free to click on), centred on its left + 4 and kept inside.
std::optional<ScreenRect> anchor_rect(const ScreenRect& anchor, const ScreenRect& bounds, float width = kWidth,
                                      float height = kHeight);
// Whether the bar may show now.
bool visible(const canvas::CanvasContext& ctx);
// A press outside the canvas dismisses the bar for the selection; a new selection or a press on
// the canvas brings it back.
void track_dismissal(canvas::CanvasContext& ctx, const ScreenRect& canvas);
// Draws the bar when it may show and finds room, sized to fit the controls it drew in the frame
// before (the starting size until then).
void show(ribbon::RibbonContext& ctx, const ScreenRect& anchor, const ScreenRect& visible_canvas);

// The highlight colours of the menu: the name shown, the name sent, the swatch (0xRRGGBB).
struct Highlight {
    std::string_view label, value;
    uint32_t rgb;
};
extern const Highlight kHighlights[16];

// The menus of the highlight and font colour split buttons, the Home tab's and the bar's: the
// swatches (named in English) and "No Color", which remember the picked highlight; "Automatic"
// and the colour palette, in a scroll area at most 280 points high. The Home tab translates "No Color" and "Automatic"; the bar shows them
// as they are written.
enum class MenuPlace : uint8_t { home, bar };
void highlight_menu(ribbon::RibbonContext& ctx, MenuPlace place);
void font_color_menu(ribbon::RibbonContext& ctx, MenuPlace place);

// The bar's two rows, 24 points high, each control centred in its row: the font and size boxes,
// Grow Font and Shrink Font; Bold, Italic, Underline, Strikethrough, the highlight and font
// colour split buttons and the four alignments, checked as "format.state" and the alignment of
// the caret's paragraph say. What it drew is kept in `ctx.mini_controls` for the window's
// inspection.
void content(ribbon::RibbonContext& ctx);

}  // namespace quirewell::interface::mini_toolbar
