#pragma once
// Steps of the colour drop-down and the colour dialog that the interface's own files share.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/widgets/colors.hpp"

namespace quirewell::interface::colors {

// The font colour of the selection when it is one colour, else none.
std::optional<Rgb> selection_color(widgets::WidgetContext& ctx);

// Hue in degrees, saturation and lightness from 0 to 1.
struct Hsl {
    float hue = 0, sat = 0, lum = 0;
};
// The colour's HSL; the hue stays `previous_hue` for greys, black and white.
Hsl to_hsl(Rgb rgb, float previous_hue);

// The colour target of a command of the ribbon, or none.
std::optional<Target> target_for(std::string_view id);

// The id under which a field's call for the colour dialog waits.
ImGuiID more_colors_request_id();
// Keeps a copy of the recent list for the palettes.
void publish_recent(const std::vector<std::string>& list);

}  // namespace quirewell::interface::colors
