#pragma once
// Steps of the Read Mode toolbar that only the toolbar and its tests use: its menu buttons' texts
// and the text size the menu marks.
#include <cstdint>
#include <optional>
#include <string>

#include "interface/ribbon/reading_toolbar.hpp"

namespace quirewell::interface::ribbon::detail {

// What the menus mark: the English label of the column width ("Auto" … "Page").
const char* reading_column_label(std::optional<float> width);

// The menu buttons' texts: "Column width: Narrow" (Auto, or Narrow up to 180 points, Medium up to
// 240, Wide up to 350, else Page), "Text size: 125%", "Line spacing: Document" or "1.5×".
std::string reading_column_text(std::optional<float> width);
std::string reading_size_text(float factor);
std::string reading_spacing_text(std::optional<float> multiple);
// The text size the menu marks, in whole percent.
std::uint32_t reading_size_percent(float factor);

}  // namespace quirewell::interface::ribbon::detail
