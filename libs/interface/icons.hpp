#pragma once
// The built-in interface icons, drawn with lines on a grid of 20 units in an ink and an accent
// colour. An unknown name draws a boxed initial.
#include <string_view>

#include "interface/theme.hpp"

struct ImDrawList;

namespace quirewell::interface::icons {

void paint(ImDrawList* dl, std::string_view name, float x, float y, float size, theme::Rgba ink, theme::Rgba accent);
bool known(std::string_view name);

}  // namespace quirewell::interface::icons
