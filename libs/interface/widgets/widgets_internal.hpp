#pragma once
// Steps of the widget kit that other parts of the interface share: the lines of a command's
// hover tooltip, which the Quick Access Toolbar also uses for its buttons' titles, the reason a
// command is refused, the frame's animation flag, the measures of the large and icon buttons and the
// numbers written with the decimal separator.
#include <optional>
#include <string>
#include <string_view>

#include "engine/forward.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::widgets {

// `text` with every "." written as `separator` (the length fields, the ribbon's spacing boxes and
// the label sizes write numbers so).
std::string with_decimal(std::string_view text, char32_t separator);

// The tooltip's lines: the title with the chord in parentheses (when the command has one), the
// translated ribbon place of a registered command (even an empty one), and whether its enabled
// test refuses it now (only registered commands are asked).
struct TooltipText {
    std::string title;
    std::optional<std::string> place;
    bool unavailable = false;
};
TooltipText tooltip_text(const WidgetContext& ctx, const std::string& title, std::string_view id);

// Why `enabled` refuses a command (no document open, its enabled test's reason, a citation
// command under way, or an id that nothing runs), for the menus that name it; none when it can run.
std::optional<std::string> disabled_reason(const WidgetContext& ctx, std::string_view id);
// `shortcut_text` for a session without the interface around it (dialogs and menus that hold
// only the session).
std::string shortcut_text(const engine::Session& session, std::string_view id);

// Whether an animation ran in this frame (and forgets it).
bool take_animating();

// A large button's label translated: a label of two lines the catalogue lacks is translated in
// its one-line form and broken again into two lines. The catalogues hold the one-line forms, so
// translating the two-line text alone would leave those captions in English in every language.
std::string large_label(std::string_view label);

// The width of `icon_text_button_with` for its text.
float icon_text_width_with(const std::string& text, fonts::Family family, float size, bool arrow);

}  // namespace quirewell::interface::widgets
