#include "interface/widgets/color_grid.hpp"
#include "interface/widgets/color_grid_internal.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::widgets {

using doc::props::Rgb;

namespace {

uint8_t shift(uint8_t v, float factor) {
    float out = factor > 0 ? v + (255.0f - v) * factor : v * (1.0f + factor);
    return static_cast<uint8_t>(std::clamp(std::trunc(out), 0.0f, 255.0f));
}

constexpr std::string_view kStandard[] = {"C00000", "FF0000", "FFC000", "FFFF00", "92D050",
                                          "00B050", "00B0F0", "0070C0", "002060", "7030A0"};

void muted_label(const char* key) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(i18n::t(key).c_str());
    ImGui::PopStyleColor();
}

}  // namespace

bool swatch(const char* id, Rgb rgb) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(15, 15));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, ImVec2(p.x + 15, p.y + 15), IM_COL32(rgb.r, rgb.g, rgb.b, 255));
    // A hairline outline, thickened in the accent colour under the pointer; it lies inside the
    // square (the toolkit strokes half a pixel in from the corners it is given).
    const theme::Tokens& t = theme::Tokens::get();
    const bool hovered = ImGui::IsItemHovered();
    const float width = hovered ? 1.5f : 0.5f, in = width / 2 - 0.5f;
    dl->AddRect(ImVec2(p.x + in, p.y + in), ImVec2(p.x + 15 - in, p.y + 15 - in),
                (hovered ? t.accent : t.border_strong).packed(), 0, 0, width);
    if (hovered) widgets::tooltip("#%s", rgb.hex().c_str());
    return clicked;
}

namespace detail {

// The ten columns in the order light 1, dark 1, light 2, dark 2, accents 1 to 6 of the given
// theme colours (dark 1, light 1, dark 2, light 2, accents), each with three tints and two shades.
std::vector<std::vector<Rgb>> theme_grid(const std::vector<Rgb>& theme_colors) {
    static constexpr std::size_t kOrder[] = {1, 0, 3, 2, 4, 5, 6, 7, 8, 9};
    static constexpr float kFactors[] = {0.8f, 0.6f, 0.4f, -0.25f, -0.5f};
    std::vector<std::vector<Rgb>> columns;
    for (std::size_t i : kOrder) {
        if (i >= theme_colors.size()) continue;
        const Rgb base = theme_colors[i];
        std::vector<Rgb> column{base};
        for (float f : kFactors) column.push_back(Rgb{shift(base.r, f), shift(base.g, f), shift(base.b, f)});
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace detail
using detail::theme_grid;

std::optional<std::string> color_grid(const std::vector<Rgb>& theme_colors) {
    std::optional<std::string> picked;
    muted_label("Theme Colors");
    const auto columns = theme_grid(theme_colors);
    // 3 px between the swatches of a row; the rows stand apart by the layout's own spacing.
    const float line_gap = ImGui::GetStyle().ItemSpacing.y;
    for (std::size_t row = 0; row < 6 && !columns.empty(); ++row) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, line_gap));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) ImGui::SameLine();
            ImGui::PushID(static_cast<int>(row * 16 + c));
            if (swatch("##theme", columns[c][row])) picked = columns[c][row].hex();
            ImGui::PopID();
        }
        ImGui::PopStyleVar();
    }
    space(4);
    muted_label("Standard Colors");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, line_gap));
    for (std::size_t i = 0; i < std::size(kStandard); ++i) {
        // A text that does not read as a colour is left out.
        const std::optional<Rgb> rgb = Rgb::parse(kStandard[i]);
        if (!rgb) continue;
        if (i > 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(100 + i));
        if (swatch("##standard", *rgb)) picked = std::string(kStandard[i]);
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    return picked;
}

float next_line(float y, float height) { return std::floor(y + height + ImGui::GetStyle().ItemSpacing.y); }

std::vector<SwatchCell> color_grid_cells(ImVec2 origin, const std::vector<Rgb>& theme_colors, ImVec2* end) {
    std::vector<SwatchCell> cells;
    const auto columns = theme_grid(theme_colors);
    float y = next_line(origin.y, ImGui::GetTextLineHeight());
    for (std::size_t row = 0; row < 6 && !columns.empty(); ++row) {
        for (std::size_t c = 0; c < columns.size(); ++c)
            cells.push_back({ImVec2(origin.x + static_cast<float>(c) * 18, y), columns[c][row]});
        y = next_line(y, 15);
    }
    y = next_line(y + 4, ImGui::GetTextLineHeight());
    for (std::size_t i = 0, at = 0; i < std::size(kStandard); ++i)
        if (const std::optional<Rgb> rgb = Rgb::parse(kStandard[i]))
            cells.push_back({ImVec2(origin.x + static_cast<float>(at++) * 18, y), *rgb});
    if (end) *end = ImVec2(origin.x, next_line(y, 15));
    return cells;
}

}  // namespace quirewell::interface::widgets
