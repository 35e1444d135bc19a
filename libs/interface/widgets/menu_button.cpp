#include "interface/widgets/menu_button.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>

#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::widgets {

namespace {

constexpr float kMenuLabelSize = 11.5f;
// The height of a large split button's upper part, the icon's.
constexpr float kSplitTop = 35;

// The drop-down menu under a button at `corner`: a click opens it, a second click closes it
// again. Screen readers find the open menu beneath the button `owner`.
void drop_down(ZuvaApp& app, bool clicked, bool enabled, const ImVec2& corner, ImGuiID owner,
               const a11y::Control& button, const std::function<void(ZuvaApp&)>& menu) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID seen = ImGui::GetID("##menu_seen");
    if (clicked && enabled && !storage->GetBool(seen, false)) ImGui::OpenPopup("##menu_popup");
    bool open = false;
    if (enabled) {
        ImGui::SetNextWindowPos(corner);
        ImGui::SetNextWindowSizeConstraints(ImVec2(200, 0), ImVec2(FLT_MAX, FLT_MAX));
        if (ImGui::BeginPopup("##menu_popup")) {
            open = true;
            const bool noting = a11y::noting();
            if (noting) a11y::begin_group(owner, button);
            menu(app);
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
    for (std::string_view rest = caption;;) {
        const std::size_t cut = rest.find('\n');
        lines.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return lines;
}

ImVec2 menu_button_size(const std::optional<std::string>& caption, bool large) {
    if (!large) return ImVec2(caption ? menu_text_width(*caption) + 40 : 34.0f, 22);
    float widest = 0;
    for (const std::string& line : caption_lines(caption.value_or(std::string())))
        widest = std::max(widest, menu_text_width(line));
    return ImVec2(std::max(widest + 22, 44.0f), 66);
}

Response menu_button(ZuvaApp& app, std::string_view icon, std::optional<std::string_view> caption, std::string_view tip,
                     bool large, std::string_view command, const std::function<void(ZuvaApp&)>& menu) {
    const std::optional<std::string> shown =
        caption ? std::optional<std::string>(large ? large_label(*caption) : i18n::t(*caption)) : std::nullopt;
    const std::string tip_shown = i18n::t(tip);
    const theme::Tokens& t = theme::Tokens::get();
    const bool enabled = command.empty() || !disabled_reason(app, command);
    const theme::Rgba ink = enabled ? t.text : t.text_disabled;
    const theme::Rgba icon_ink = enabled ? t.icon : t.text_disabled;
    const theme::Rgba accent = enabled ? t.accent : t.text_disabled;
    const ImVec2 size = menu_button_size(shown, large);
    ImGui::PushID(std::string(tip).c_str());
    ImGui::PushID(std::string(icon).c_str());
    Response r;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    r.clicked = ImGui::InvisibleButton("##menu_button", size);
    r.id = ImGui::GetItemID();
    r.hovered = ImGui::IsItemHovered();
    r.pressed = ImGui::IsItemActive();
    r.secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    r.rect = ScreenRect{p.x, p.y, size.x, size.y};
    const bool noting = a11y::noting();
    const a11y::Control button{.role = a11y::Role::button, .name = tip_shown, .rect = r.rect, .enabled = enabled};
    if (noting) a11y::note(r.id, button);
    keytip_badge(r.rect, "menu", tip);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 max(p.x + size.x, p.y + size.y);
    if (r.pressed)
        dl->AddRectFilled(p, max, t.pressed.packed(), 4);
    else if (r.hovered)
        dl->AddRectFilled(p, max, t.hover.packed(), 4);
    if (large) {
        const float cx = p.x + size.x * 0.5f;
        icons::paint(dl, icon, cx - 16, p.y + 2, 32, icon_ink, accent);
        const std::vector<std::string> lines = caption_lines(shown.value_or(std::string()));
        for (std::size_t i = 0; i < lines.size(); ++i)
            label_line(dl, lines[i], fonts::Family::proportional, kMenuLabelSize, ink, i + 1 == lines.size(), cx,
                       p.y + 36 + 13 * static_cast<float>(i));
    } else {
        const float cy = p.y + 11;
        icons::paint(dl, icon, p.x + 12 - 8.5f, cy - 8.5f, 17, icon_ink, accent);
        if (shown) {
            fonts::push(fonts::Family::proportional, kMenuLabelSize);
            const ImVec2 ts = ImGui::CalcTextSize(shown->c_str());
            dl->AddText(ImVec2(p.x + 24, cy - ts.y * 0.5f), ink.packed(), shown->c_str());
            fonts::pop();
        }
        icons::paint(dl, "dropdown", max.x - 6 - 5, cy - 5, 10, icon_ink, icon_ink);
    }
    if (command.empty()) {
        if (r.hovered) ImGui::SetTooltip("%s", tip_shown.c_str());
    } else {
        tooltip(app, r.hovered, tip_shown, command);
    }
    drop_down(app, r.clicked, enabled, ImVec2(p.x, max.y), r.id, button, menu);
    ImGui::PopID();
    ImGui::PopID();
    return r;
}

Response large_split(ZuvaApp& app, std::string_view icon, std::string_view caption, std::string_view tip,
                     std::string_view command, const std::function<void(ZuvaApp&)>& menu) {
    const std::string shown = large_label(caption);
    const std::string tip_shown = i18n::t(tip);
    const theme::Tokens& t = theme::Tokens::get();
    const bool enabled = !disabled_reason(app, command);
    const theme::Rgba ink = enabled ? t.text : t.text_disabled;
    const theme::Rgba icon_ink = enabled ? t.icon : t.text_disabled;
    const theme::Rgba accent = enabled ? t.accent : t.text_disabled;
    const ImVec2 size = menu_button_size(shown, true);
    ImGui::PushID(std::string(tip).c_str());
    ImGui::PushID(std::string(icon).c_str());
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 max(p.x + size.x, p.y + size.y);
    const float cut = p.y + kSplitTop;
    // The upper part runs the command; the lower part (the caption and its arrow) opens the menu.
    const bool run = ImGui::InvisibleButton("##split_run", ImVec2(size.x, kSplitTop));
    const ImGuiID run_id = ImGui::GetItemID();
    const bool run_hovered = ImGui::IsItemHovered(), run_held = ImGui::IsItemActive();
    const bool secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    ImGui::SetCursorScreenPos(ImVec2(p.x, cut));
    const bool open_clicked = ImGui::InvisibleButton("##split_menu", ImVec2(size.x, size.y - kSplitTop));
    const bool menu_hovered = ImGui::IsItemHovered(), menu_held = ImGui::IsItemActive();
    Response r;
    r.id = run_id;
    r.rect = ScreenRect{p.x, p.y, size.x, size.y};
    r.hovered = run_hovered || menu_hovered;
    r.pressed = run_held || menu_held;
    r.clicked = run;
    r.secondary = secondary;
    const bool noting = a11y::noting();
    const a11y::Control button{.role = a11y::Role::button, .name = tip_shown, .rect = r.rect, .enabled = enabled};
    if (noting) a11y::note(run_id, button);
    keytip_badge(r.rect, command, tip);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Each part lights up on its own, inside a faint outline of the whole button.
    const auto part = [&](const ImVec2& a, const ImVec2& b, bool hovered, bool held, ImDrawFlags corners) {
        if (held)
            dl->AddRectFilled(a, b, t.pressed.packed(), 4, corners);
        else if (hovered)
            dl->AddRectFilled(a, b, t.hover.packed(), 4, corners);
    };
    part(p, ImVec2(max.x, cut), run_hovered && enabled, run_held && enabled, ImDrawFlags_RoundCornersTop);
    part(ImVec2(p.x, cut), max, menu_hovered && enabled, menu_held && enabled, ImDrawFlags_RoundCornersBottom);
    if (r.hovered && enabled)
        dl->AddRect(ImVec2(p.x + 0.5f, p.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), t.hover.packed(), 4, 0, 1);
    const float cx = p.x + size.x * 0.5f;
    icons::paint(dl, icon, cx - 16, p.y + 2, 32, icon_ink, accent);
    const std::vector<std::string> lines = caption_lines(shown);
    for (std::size_t i = 0; i < lines.size(); ++i)
        label_line(dl, lines[i], fonts::Family::proportional, kMenuLabelSize, ink, i + 1 == lines.size(), cx,
                   p.y + 36 + 13 * static_cast<float>(i));
    tooltip(app, r.hovered, tip_shown, command);
    if (secondary) ImGui::OpenPopup("##command_menu");
    command_menu(app, "##command_menu", command);
    if (run && enabled) run_reporting(app, command);
    drop_down(app, open_clicked, enabled, ImVec2(p.x, max.y), run_id, button, menu);
    ImGui::PopID();
    ImGui::PopID();
    return r;
}

}  // namespace quirewell::interface::widgets
