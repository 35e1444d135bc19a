/*
 * Draws the small clear button and supplies the kind mark for the rows of the side panes; neither
 * keeps state between calls.
 */
#include "interface/panes/pane_controls.hpp"

#include <string>

#include <imgui.h>

#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::pane_controls {

// The toolkit's button is never disabled: it still takes the hover, which shows the tooltip, and
// `enabled` only filters the result and picks the colours.
bool clear_button(const char* id, bool enabled, const theme::Tokens& t, std::string_view tooltip) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(22, 20));
    if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = i18n::t(tooltip), .enabled = enabled});
    const bool hovered = ImGui::IsItemHovered();
    if (enabled && hovered) dl->AddRectFilled(p, ImVec2(p.x + 22, p.y + 20), t.hover.packed(), 3.0f);
    // The 16 × 16 icon is centred in the button: 3 units free at the sides, 2 above and below.
    icons::paint(dl, icons::IconRect{p.x + 3, p.y + 2, p.x + 3 + 16.0f, p.y + 2 + 16.0f}, "clear",
                 enabled ? t.icon : t.text_disabled, enabled ? t.accent : t.text_disabled);
    if (hovered) widgets::tooltip("%s", i18n::t(tooltip).c_str());
    return clicked && enabled;
}

std::string_view style_kind_text(bool character_style) { return character_style ? "a" : "\u00B6"; }

}  // namespace quirewell::interface::pane_controls
