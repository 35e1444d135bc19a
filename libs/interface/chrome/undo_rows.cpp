#include "interface/chrome/undo_rows.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/geometry.hpp"

namespace quirewell::interface::chrome {

namespace {

constexpr float kRow = 20, kInset = 6;

}  // namespace

namespace detail {

// The row texts: each step name translated (a name without a translation stays as it is).
std::vector<std::string> undo_list_rows(const std::vector<std::string>& step_names) {
    std::vector<std::string> out;
    out.reserve(step_names.size());
    for (const std::string& name : step_names) out.push_back(i18n::t(name));
    return out;
}

// Paints the rows the drop-down laid out: with a row hovered, that row and every row above it
// filled in `highlight`; each text 12 points, 6 in from the row's left edge, vertically centred
// and cut 6 before its right edge. Rows without both a rectangle and a text are left out.
void undo_rows(const std::vector<std::string>& texts, const std::vector<ScreenRect>& rects,
               std::optional<std::size_t> hovered, theme::Rgba text, theme::Rgba highlight) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    fonts::push(fonts::Family::proportional, 12.0f);
    const std::size_t rows = std::min(texts.size(), rects.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const ScreenRect& r = rects[i];
        if (hovered && i <= *hovered)
            dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), highlight.packed());
        const ImVec4 clip(r.x + kInset, r.y, r.x + r.w - kInset, r.y + r.h);
        dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                    ImVec2(r.x + kInset, r.y + (r.h - ImGui::GetFontSize()) * 0.5f), text.packed(), texts[i].c_str(),
                    nullptr, 0.0f, &clip);
    }
    fonts::pop();
}

}  // namespace detail

void undo_list(ZuvaApp& app) {
    using detail::undo_list_rows, detail::undo_rows;
    const theme::Tokens& t = theme::Tokens::get();
    const std::vector<std::string> texts = undo_list_rows(app.session->undo_history(100));
    // 210 points wide; beyond 18 rows the list scrolls.
    constexpr float width = 210, most = 360;
    std::optional<std::size_t> hovered, clicked;
    ImGui::BeginChild("##undoRows", ImVec2(width, std::min(most, kRow * static_cast<float>(texts.size()))), false,
                      ImGuiWindowFlags_NoBackground);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    // Every row's click target first, so that the rows are marked after the row hovered in this
    // frame. Each row's identity comes from the list's name and ("row", k).
    std::vector<ScreenRect> rects;
    rects.reserve(texts.size());
    const float row_width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID("qat_undo_list");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ImGui::PushID("row");
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        rects.push_back(ScreenRect{p.x, p.y, row_width, kRow});
        if (ImGui::InvisibleButton("##undo_row", ImVec2(row_width, kRow))) clicked = i;
        if (ImGui::IsItemHovered()) hovered = i;
        ImGui::PopID();
        ImGui::PopID();
    }
    ImGui::PopID();
    undo_rows(texts, rects, hovered, t.text, t.selection);
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::Separator();
    const std::string footer = !hovered ? i18n::t("Cancel")
                               : *hovered == 0
                                   ? i18n::t("Undo 1 Action")
                                   : i18n::fmt(i18n::t("Undo {n} Actions"), {{"n", std::to_string(*hovered + 1)}});
    fonts::push(fonts::Family::proportional, 12.0f);
    const ImVec2 fs = ImGui::CalcTextSize(footer.c_str());
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - fs.x) * 0.5f));
    ImGui::TextUnformatted(footer.c_str());
    fonts::pop();
    if (clicked) {
        (void)app.run("edit.undoTo", nlohmann::json{{"count", *clicked + 1}});
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace quirewell::interface::chrome
