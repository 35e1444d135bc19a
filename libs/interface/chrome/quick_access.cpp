/*
 * Words the hover text of toolbar commands and draws a small clickable icon. The two functions
 * share no state: `small_icon` shows whatever hover text its caller passes in.
 */
#include "interface/chrome/quick_access.hpp"
#include "interface/chrome/quick_access_internal.hpp"

#include <imgui.h>

#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::chrome {

// The undo stack is tested for emptiness before `back()`, which needs an element. An id that is
// neither special nor in the registry leaves the label empty.
std::string quick_access_hover_text(const widgets::WidgetContext& ctx, const std::string& id) {
    const engine::Session& session = ctx.session;
    std::string label;
    if (id == "edit.undo")
        label = session.undo_stack.empty() ? i18n::t("Undo") : i18n::prefixed("Undo", session.undo_stack.back()->name);
    else if (id == "edit.redo")
        label = i18n::t("Redo");
    else if (id == "file.save")
        label = i18n::t("Save");
    else if (const auto* record = session.registry->get(id))
        label = i18n::t(record->title);
    return widgets::tooltip_text(ctx, label, id).title;
}

bool small_icon(std::string_view icon, const std::string& hover_text) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    constexpr float kSide = 18, kInset = 3;
    // The icon's name keeps apart buttons that share the "##small_icon" label. Both ends are
    // passed because a string_view need not end in a null character.
    ImGui::PushID(icon.data(), icon.data() + icon.size());
    const bool clicked = widgets::hit("##small_icon", p, ImVec2(kSide, kSide), hover_text);
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Asks about the last item submitted, so it must follow `hit` with no other item between. The
    // fill goes in before the icon, which would otherwise be covered.
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, ImVec2(p.x + kSide, p.y + kSide), t.hover.packed(), 3.0f);
    // The 3-point inset on both sides leaves 18 - 2 * 3 = 12 points for the drawing.
    icons::paint(dl, icons::IconRect{p.x + kInset, p.y + kInset, p.x + kSide - kInset, p.y + kSide - kInset}, icon,
                 t.icon, t.accent);
    return clicked;
}

}  // namespace quirewell::interface::chrome
