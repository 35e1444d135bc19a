#pragma once
// The Read Mode toolbar in place of the ribbon: the reading view's column width, text size and
// line spacing, each a menu of presets, the navigation pane and Edit Document at the right end.

#include "interface/forward.hpp"

namespace quirewell::interface::ribbon {

// The toolbar's row, centred in the toolbar `width` wide whose top is `top`.
void reading_toolbar_row(ribbon::RibbonContext& ctx, float top, float width, float height);

}  // namespace quirewell::interface::ribbon
