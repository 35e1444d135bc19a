#pragma once
// The ribbon control that opens a drop-down menu: an icon with an optional caption and a small
// drop-down arrow, large (icon above the caption lines) or small (one row). It greys itself while
// its command cannot run, and then its menu does not open.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/forward.hpp"
#include "interface/widgets/command_buttons.hpp"

namespace quirewell::interface::widgets {

// The size of a menu button for its translated caption: large max(widest line + 22, 44) × 66,
// small caption width + 40 (34 without a caption) × 22.
// The width of a menu button's label line in the interface font at 11.5 points.
float menu_text_width(const std::string& text);
// A caption's lines, split at line feeds.
std::vector<std::string> caption_lines(const std::string& caption);

// Draws the menu button at the cursor. `caption` and `tip` are English; `command` decides whether
// the button is enabled (empty: always); a click opens a popup at least 200 wide that `menu` fills.
// Screen readers see a button named by `tip` (translated), its open menu beneath it.
Response menu_button(WidgetContext& ctx, std::string_view icon, std::optional<std::string_view> caption,
                     std::string_view tip, bool large, std::string_view command, const std::function<void()>& menu);

}  // namespace quirewell::interface::widgets
