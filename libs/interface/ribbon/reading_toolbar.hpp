#pragma once
// The Read Mode toolbar in place of the ribbon: the reading view's column width, text size and
// line spacing, each a menu of presets, the navigation pane and Edit Document at the right end.
#include <cstdint>
#include <optional>
#include <string>

#include "interface/forward.hpp"

namespace quirewell::interface::ribbon {

// The menu buttons' texts: "Column width: Narrow" (Auto, or Narrow up to 180 points, Medium up to
// 240, Wide up to 350, else Page), "Text size: 125%", "Line spacing: Document" or "1.5×".
std::string reading_column_text(std::optional<float> width);
std::string reading_size_text(float factor);
std::string reading_spacing_text(std::optional<float> multiple);
// What the menus mark: the English label of the column width ("Auto" … "Page") and the text
// size in whole percent.
const char* reading_column_label(std::optional<float> width);
std::uint32_t reading_size_percent(float factor);

// The toolbar's row, centred in the toolbar `width` wide whose top is `top`.
void reading_toolbar_row(ribbon::RibbonContext& ctx, float top, float width, float height);

}  // namespace quirewell::interface::ribbon
