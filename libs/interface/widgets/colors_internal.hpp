#pragma once
// Steps of the colour drop-down that the shell shares with it.

#include <optional>

#include "interface/widgets/colors.hpp"

namespace quirewell::interface::colors {

// The font colour of the selection when it is one colour, else none.
std::optional<Rgb> selection_color(widgets::WidgetContext& ctx);

}  // namespace quirewell::interface::colors
