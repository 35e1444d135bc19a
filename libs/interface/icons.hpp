#pragma once
// The built-in interface icons, drawn with lines on a grid of 20 units in an ink and an accent
// colour. An unknown name draws a boxed initial.
#include <span>
#include <string_view>

#include "interface/theme.hpp"

struct ImDrawList;

namespace quirewell::interface::icons {

void paint(ImDrawList* dl, std::string_view name, float x, float y, float size, theme::Rgba ink, theme::Rgba accent);
bool known(std::string_view name);
// Every name with a drawing, in alphabetical order.
std::span<const std::string_view> names();
// The icon of a command: the drawing named like the command's action ("format.bold" → "bold")
// or one the command is known by; empty when none fits.
std::string_view command_icon(std::string_view command_id);

}  // namespace quirewell::interface::icons
