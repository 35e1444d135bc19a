#pragma once
// Steps of the widget kit that other parts of the interface share: the lines of a command's
// hover tooltip, which the Quick Access Toolbar also uses for its buttons' titles.
#include <optional>
#include <string>
#include <string_view>

#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::widgets {

// The tooltip's lines: the title with the chord in parentheses (when the command has one), the
// translated ribbon place of a registered command (even an empty one), and whether its enabled
// test refuses it now (only registered commands are asked).
struct TooltipText {
    std::string title;
    std::optional<std::string> place;
    bool unavailable = false;
};
TooltipText tooltip_text(const WidgetContext& ctx, const std::string& title, std::string_view id);

}  // namespace quirewell::interface::widgets
