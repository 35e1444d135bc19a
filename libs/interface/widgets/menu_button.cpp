/*
 * Draws a ribbon button by hand over an invisible toolkit button and runs the popup that hangs
 * below it. The button's texts are translated first, then measured with the same line splitting
 * and label size the painting uses, so the box fits its label. After the item is registered and
 * painted, its click goes to the popup step, which runs in every frame to keep an open menu drawn.
 * The only state kept between frames here is a flag in the toolkit's storage that tells whether
 * the menu was drawn.
 */
#include "interface/widgets/menu_button.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>

#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::widgets {

namespace {

constexpr float kMenuLabelSize = 11.5f;

// The drop-down menu under a button at `corner`, at least 200 wide: a click opens it, a second
// click closes it again. Screen readers find the open menu beneath the button `owner`.
void drop_down(bool clicked, bool enabled, const ImVec2& corner, ImGuiID owner, const a11y::Control& button,
               const std::function<void()>& menu) {
    // The flag holds what the previous frame ended with, so a click while the menu is showing does
    // not open it again. Flag and popup ids both depend on the id stack, so this must run inside
    // the button's own pushed ids.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID seen = ImGui::GetID("##menu_seen");
    if (clicked && enabled && !storage->GetBool(seen, false)) ImGui::OpenPopup("##menu_popup");
    bool open = false;
    // A button that becomes disabled skips the popup, so an open menu disappears and the flag is
    // cleared. Position and size limits are set only here because they apply to the next window
    // begun.
    if (enabled) {
        ImGui::SetNextWindowPos(corner);
        ImGui::SetNextWindowSizeConstraints(ImVec2(200, 0), ImVec2(FLT_MAX, FLT_MAX));
        if (ImGui::BeginPopup("##menu_popup")) {
            open = true;
            // Read once, so that the group's begin and end stay paired whatever the menu's items
            // do.
            const bool noting = a11y::noting();
            if (noting) a11y::begin_group(owner, button);
            menu();
            if (noting) a11y::end_group();
            ImGui::EndPopup();
        }
    }
    storage->SetBool(seen, open);
}

}  // namespace

float menu_text_width(const std::string& text) {
    fonts::push(fonts::Family::proportional, kMenuLabelSize);
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    fonts::pop();
    return std::isnan(w) ? 0.0f : w;
}

std::vector<std::string> caption_lines(const std::string& caption) {
    std::vector<std::string> lines;
    // "A\nB" gives "A" and "B", a trailing line feed adds an empty last line, and an empty caption
    // still gives one empty line.
    for (std::string_view rest = caption;;) {
        const std::size_t cut = rest.find('\n');
        lines.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return lines;
}

namespace {

// The size of a menu button for an already translated caption: large (66 high) or small (22 high).
ImVec2 menu_button_size(const std::optional<std::string>& caption, bool large) {
    // A caption 50 wide makes a button 90 wide: text from 24 to 74, arrow from 79 to 89.
    if (!large) return ImVec2(caption ? menu_text_width(*caption) + 40 : 34.0f, 22);
    float widest = 0;
    for (const std::string& line : caption_lines(caption.value_or(std::string())))
        widest = std::max(widest, menu_text_width(line));
    return ImVec2(std::max(widest + 22, 44.0f), 66);
}

}  // namespace

Response menu_button(WidgetContext& ctx, std::string_view icon, std::optional<std::string_view> caption,
                     std::string_view tip, bool large, std::string_view command, const std::function<void()>& menu) {
    const std::optional<std::string> shown =
        caption ? std::optional<std::string>(large ? large_label(*caption) : i18n::t(*caption)) : std::nullopt;
    const std::string tip_shown = i18n::t(tip);
    const theme::Tokens& t = theme::Tokens::get();
    const bool enabled = command.empty() || widgets::enabled(ctx, command);
    const theme::Rgba ink = enabled ? t.text : t.text_disabled;
    const theme::Rgba icon_ink = enabled ? t.icon : t.text_disabled;
    const theme::Rgba accent = enabled ? t.accent : t.text_disabled;
    const ImVec2 size = menu_button_size(shown, large);
    // Named by its tip and icon: every menu button's invisible button has the same label, and two
    // buttons of one group under the toolkit's own id would share it and answer each other's clicks.
    ImGui::PushID(std::string(tip).c_str());
    ImGui::PushID(std::string(icon).c_str());
    Response r;
    // Taken before the button is added, since adding it moves the cursor on.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The queries below refer to the last item added, so they must follow directly. A disabled
    // button is still registered, so `clicked` can be true although no menu opens.
    r.clicked = ImGui::InvisibleButton("##menu_button", size);
    r.id = ImGui::GetItemID();
    r.hovered = ImGui::IsItemHovered();
    r.pressed = ImGui::IsItemActive();
    r.secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    r.rect = ScreenRect{p.x, p.y, size.x, size.y};
    const bool noting = a11y::noting();
    const a11y::Control button{.role = a11y::Role::button, .name = tip_shown, .rect = r.rect, .enabled = enabled};
    if (noting) a11y::note(r.id, button);
    // Gets the untranslated tip, because key-tip targets are matched by their English label.
    keytip_badge(r.rect, "menu", tip);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 max(p.x + size.x, p.y + size.y);
    if (r.pressed)
        dl->AddRectFilled(p, max, t.pressed.packed(), 4);
    else if (r.hovered)
        dl->AddRectFilled(p, max, t.hover.packed(), 4);
    if (large) {
        const float cx = p.x + size.x * 0.5f;
        icons::paint(dl, icons::IconRect{cx - 16, p.y + 2, cx - 16 + 32, p.y + 2 + 32}, icon, icon_ink, accent);
        const std::vector<std::string> lines = caption_lines(shown.value_or(std::string()));
        // Only the last line carries the arrow; without a caption the single empty line still
        // draws it.
        for (std::size_t i = 0; i < lines.size(); ++i)
            label_line(dl, lines[i], fonts::Family::proportional, kMenuLabelSize, ink, i + 1 == lines.size(), cx,
                       p.y + 36 + 13 * static_cast<float>(i));
    } else {
        const float cy = p.y + 11;
        icons::paint(dl, icons::IconRect{p.x + 12 - 8.5f, cy - 8.5f, p.x + 12 - 8.5f + 17, cy - 8.5f + 17}, icon,
                     icon_ink, accent);
        if (shown) {
            fonts::push(fonts::Family::proportional, kMenuLabelSize);
            const ImVec2 ts = ImGui::CalcTextSize(shown->c_str());
            dl->AddText(ImVec2(p.x + 24, cy - ts.y * 0.5f), ink.packed(), shown->c_str());
            fonts::pop();
        }
        // The icon ink is passed as the accent too, so the arrow has one colour.
        icons::paint(dl, icons::IconRect{max.x - 6 - 5, cy - 5, max.x - 6 - 5 + 10, cy - 5 + 10}, "dropdown", icon_ink,
                     icon_ink);
    }
    if (r.hovered) widgets::tooltip("%s", tip_shown.c_str());
    // Must come before the ids are popped, and after the response is filled, as the menu adds
    // items of its own.
    drop_down(r.clicked, enabled, ImVec2(p.x, max.y), r.id, button, menu);
    ImGui::PopID();
    ImGui::PopID();
    return r;
}

}  // namespace quirewell::interface::widgets
