#include "interface/ribbon/menus/items.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

constexpr float kItemWidth = 200;

// Why the command cannot run now; none when it can. A feature the program does not carry is
// there to be seen, not chosen.
std::optional<std::string> item_refusal(const widgets::WidgetContext& ctx, std::string_view id) {
    if (unknown_command(ctx, id)) return i18n::t("Not available right now");
    return widgets::disabled_reason(ctx, id);
}
constexpr const char* kTick = "\u2713";

// The sub-menus the items being drawn sit in, outermost first (emptied by the end of each menu).
std::vector<std::string>& menu_path() {
    static std::vector<std::string> path;
    return path;
}

float text_width(const std::string& text) {
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    return std::isfinite(w) ? w : 0.0f;
}

// One item: the mark's room (when `mark` is given, ticked or not), the label, a stretching gap
// and the shortcut in the weak text colour; true when chosen.
bool item(widgets::WidgetContext& ctx, std::string_view kind, const std::string& label, std::optional<bool> mark,
          const std::string& keys, std::string_view id, const Json& args) {
    const auto why = item_refusal(ctx, id);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float mark_w = mark ? text_width(kTick) + style.ItemInnerSpacing.x : 0.0f;
    const float keys_w = keys.empty() ? 0.0f : text_width(keys) + 24;
    const float width = std::max(kItemWidth, mark_w + text_width(label) + keys_w);
    const float height = ImGui::GetTextLineHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushID(label.c_str());
    ImGui::PushID(std::string(id).c_str());
    ImGui::PushID(args.dump().c_str());
    ImGuiSelectableFlags flags = ImGuiSelectableFlags_DontClosePopups;
    flags |= static_cast<ImGuiSelectableFlags>(ImGuiSelectableFlags_SpanAvailWidth);
    if (why) flags |= ImGuiSelectableFlags_Disabled;
    const bool clicked = ImGui::Selectable("##item", mark.value_or(false), flags, ImVec2(width, height));
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopID();
    const ImVec2 mx = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImU32 ink = ImGui::GetColorU32(why ? ImGuiCol_TextDisabled : ImGuiCol_Text);
    float x = at.x;
    if (mark) {
        dl->AddText(ImVec2(x, at.y), *mark ? ink : IM_COL32(0, 0, 0, 0), kTick);
        x += mark_w;
    }
    dl->AddText(ImVec2(x, at.y), ink, label.c_str());
    if (!keys.empty())
        dl->AddText(ImVec2(mx.x - text_width(keys) - style.ItemInnerSpacing.x, at.y),
                    ImGui::GetColorU32(ImGuiCol_TextDisabled), keys.c_str());
    if (a11y::noting())
        a11y::note_item({.role = mark ? a11y::Role::check_menu_item : a11y::Role::menu_item,
                         .name = label,
                         .checked = mark.value_or(false)});
    menus::note(ctx, kind, label, id, args, mark.value_or(false), !why);
    if (!keys.empty() && ctx.menu_seen.is_object()) ctx.menu_seen["items"].back()["shortcut"] = keys;
    return clicked && !why;
}

}  // namespace

void mi_choose(widgets::WidgetContext& ctx, std::string_view id, const Json& args) {
    // The command entry tells a failure in the status line itself.
    (void)ctx.run(id, args);
    if (!id.starts_with("ui.")) ctx.refocus_canvas = true;
    ImGui::CloseCurrentPopup();
}

void mi_text(widgets::WidgetContext& ctx, const std::string& label, std::string_view id, Json args) {
    const std::string keys = widgets::shortcut_text(ctx, id);
    if (item(ctx, "command", label, std::nullopt, keys, id, args)) mi_choose(ctx, id, args);
}

void mi_check(widgets::WidgetContext& ctx, std::string_view label, bool on, std::string_view id, Json args) {
    if (item(ctx, "check", i18n::t(label), on, std::string(), id, args)) mi_choose(ctx, id, args);
}

namespace menus {

void opened(widgets::WidgetContext& ctx, std::string_view name, std::string_view id) {
    menu_path().clear();
    ctx.menu_seen = Json{{"button", name}, {"id", id}, {"items", Json::array()}};
    // Screen readers see the popup as a menu named by its button, holding what is drawn in it.
    if (a11y::noting()) a11y::note_menu(i18n::t(name));
}

namespace {

// Notes an entry drawn at `mn`..`mx` in `window` (the window being drawn when none is given).
void note_rect(widgets::WidgetContext& ctx, std::string_view kind, std::string_view label, std::string_view id,
               const Json& args, bool checked, bool enabled, ImVec2 mn, ImVec2 mx, ImGuiWindow* window = nullptr);

}  // namespace

void note(widgets::WidgetContext& ctx, std::string_view kind, std::string_view label, std::string_view id,
          const Json& args, bool checked, bool enabled) {
    note_rect(ctx, kind, label, id, args, checked, enabled, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void note_at(widgets::WidgetContext& ctx, std::string_view kind, std::string_view label, std::string_view id,
             const Json& args, ImVec2 min, ImVec2 max) {
    note_rect(ctx, kind, label, id, args, false, true, min, max);
}

namespace {

Json rect_json(ImVec2 mn, ImVec2 mx) {
    return Json::array({engine::f32_value(mn.x), engine::f32_value(mn.y), engine::f32_value(mx.x - mn.x),
                        engine::f32_value(mx.y - mn.y)});
}

void note_rect(widgets::WidgetContext& ctx, std::string_view kind, std::string_view label, std::string_view id,
               const Json& args, bool checked, bool enabled, ImVec2 mn, ImVec2 mx, ImGuiWindow* window) {
    if (!ctx.menu_seen.is_object()) return;
    Json entry = Json::object();
    entry["kind"] = kind;
    entry["label"] = label;
    entry["id"] = id;
    entry["args"] = args;
    entry["checked"] = checked;
    entry["enabled"] = enabled;
    entry["rect"] = rect_json(mn, mx);
    // Whether the entry shows whole, or lies (partly) beyond the part of a scrolling gallery or a
    // long menu in view: a click on a hidden entry's rectangle reaches whatever shows there. An
    // entry in an area that scrolls tells the area's offset and the part of it in view.
    if (!window) window = ImGui::GetCurrentWindow();
    const ImRect view = window->InnerClipRect;
    entry["visible"] = view.Contains(ImRect(mn, mx));
    if (window->ScrollMax.x > 0 || window->ScrollMax.y > 0) {
        entry["scroll"] = Json::array({engine::f32_value(window->Scroll.x), engine::f32_value(window->Scroll.y)});
        entry["view"] = rect_json(view.Min, view.Max);
    }
    if (!menu_path().empty()) entry["in"] = menu_path().back();
    ctx.menu_seen["items"].push_back(std::move(entry));
}

}  // namespace

void min_width(float points) {
    // The area is as wide as the content reaches: reaching `points` from its left edge is enough.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorStartPos.x + points);
}

void heading(widgets::WidgetContext& ctx, std::string_view label) {
    const std::string shown = i18n::t(label);
    ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().text.packed());
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopStyleColor();
    note(ctx, "heading", shown, "");
}

void separator(widgets::WidgetContext& ctx) {
    ImGui::Separator();
    note(ctx, "separator", "", "");
}

void submenu(widgets::WidgetContext& ctx, std::string_view label, const std::function<void()>& body) {
    const std::string shown = i18n::t(label);
    // Once open, the toolkit's last item is in the sub-menu's window: the entry's row is taken first.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 row(at.x + ImGui::GetContentRegionAvail().x, at.y + ImGui::GetTextLineHeightWithSpacing());
    ImGuiWindow* menu = ImGui::GetCurrentWindow();
    const bool open = widgets::begin_menu(shown.c_str());
    note_rect(ctx, "submenu", shown, "", nullptr, open, true, at, open ? row : ImGui::GetItemRectMax(), menu);
    if (!open) return;
    menu_path().push_back(shown);
    body();
    menu_path().pop_back();
    widgets::end_menu();
}

bool cell(widgets::WidgetContext& ctx, const std::string& text, float w, float h, float text_size,
          const std::string& hover, std::string_view id, const Json& args, bool gated) {
    const auto why = gated ? item_refusal(ctx, id) : std::nullopt;
    ImGui::PushID(text.c_str());
    ImGui::PushID(args.dump().c_str());
    if (why) ImGui::BeginDisabled();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = widgets::button("##cell", ImVec2(w, h));
    // The kit noted the button without a name: screen readers call it by its tooltip or text.
    if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = hover.empty() ? text : hover});
    if (why) ImGui::EndDisabled();
    ImGui::PopID();
    ImGui::PopID();
    if (!text.empty()) {
        // Characters the atlas lacks come with a later frame.
        if (fonts::want(text) && ctx.host) ctx.host->request_repaint();
        ImFont* font = ImGui::GetFont();
        const ImVec2 ts = font->CalcTextSizeA(text_size, FLT_MAX, 0, text.c_str());
        ImGui::GetWindowDrawList()->AddText(font, text_size, ImVec2(at.x + (w - ts.x) / 2, at.y + (h - ts.y) / 2),
                                            ImGui::GetColorU32(why ? ImGuiCol_TextDisabled : ImGuiCol_Text),
                                            text.c_str());
    }
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        if (why)
            widgets::tooltip("%s", why->c_str());
        else if (!hover.empty())
            widgets::tooltip("%s", hover.c_str());
    }
    note(ctx, "cell", text, id, args, false, !why);
    return clicked && !why;
}

Area area(const char* key, float w, float h) {
    ImGui::PushID(key);
    Area a;
    a.min = ImGui::GetCursorScreenPos();
    a.clicked = ImGui::InvisibleButton("##area", ImVec2(w, h));
    a.hovered = ImGui::IsItemHovered();
    a.max = ImVec2(a.min.x + w, a.min.y + h);
    ImGui::PopID();
    return a;
}

bool plain(widgets::WidgetContext& ctx, const std::string& label, std::string_view id, const Json& args) {
    ImGui::PushID(args.dump().c_str());
    const bool clicked =
        widgets::button(label.c_str(), ImVec2(std::max(kItemWidth, ImGui::GetContentRegionAvail().x), 0));
    ImGui::PopID();
    note(ctx, "button", label, id, args, false, true);
    return clicked;
}

}  // namespace menus

}  // namespace quirewell::interface::ribbon
