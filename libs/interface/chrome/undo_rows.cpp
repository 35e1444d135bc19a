#include "interface/chrome/undo_rows.hpp"

#include <imgui.h>

#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"

namespace quirewell::interface::chrome {

std::vector<std::string> undo_list_rows(const std::vector<std::string>& step_names) {
    std::vector<std::string> out;
    out.reserve(step_names.size());
    for (const std::string& name : step_names) out.push_back(i18n::t(name));
    return out;
}

UndoRowsDrawn undo_rows(const std::vector<std::string>& texts, float width, theme::Rgba text, theme::Rgba highlight) {
    constexpr float kRow = 20, kInset = 6;
    UndoRowsDrawn out;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    // Every row's click target first, so that the rows are marked after the row hovered in this
    // frame, not in the one before.
    std::vector<ImVec2> corners;
    corners.reserve(texts.size());
    // Each row's identity comes from the list's name and ("row", k).
    ImGui::PushID("qat_undo_list");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ImGui::PushID("row");
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        corners.push_back(p);
        out.tops.push_back(p.y);
        out.rects.push_back(ScreenRect{p.x, p.y, width, kRow});
        if (ImGui::InvisibleButton("##undo_row", ImVec2(width, kRow))) out.clicked = i;
        if (ImGui::IsItemHovered()) out.hovered = i;
        ImGui::PopID();
        ImGui::PopID();
    }
    ImGui::PopID();
    fonts::push(fonts::Family::proportional, 12.0f);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const ImVec2 p = corners[i];
        if (out.hovered && i <= *out.hovered) dl->AddRectFilled(p, ImVec2(p.x + width, p.y + kRow), highlight.packed());
        const ImVec4 clip(p.x + kInset, p.y, p.x + width - kInset, p.y + kRow);
        dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                    ImVec2(p.x + kInset, p.y + (kRow - ImGui::GetFontSize()) * 0.5f), text.packed(), texts[i].c_str(),
                    nullptr, 0.0f, &clip);
    }
    fonts::pop();
    ImGui::PopStyleVar();
    return out;
}

}  // namespace quirewell::interface::chrome
