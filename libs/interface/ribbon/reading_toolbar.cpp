/*
 * Draws the Read Mode row from left to right in each frame: a title, three preset menus, the
 * navigation button and, at the right end, Edit Document. The detail functions turn the view's
 * optional width, size factor and spacing into button texts and into the values that decide which
 * preset is marked. The row builds each preset list afresh and hands it to reading_menu, which
 * runs the command for a clicked preset. Nothing is kept between frames here, so a change shows
 * once the session's view holds it.
 */
#include "interface/ribbon/reading_toolbar.hpp"
#include "interface/ribbon/reading_toolbar_internal.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

using detail::reading_column_label;
using detail::reading_column_text;
using detail::reading_size_percent;
using detail::reading_size_text;
using detail::reading_spacing_text;

namespace {

using Json = nlohmann::json;

std::string reading_shortest(float v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// A vertical line between two items of the row.
void reading_separator() {
    ImGui::SameLine(0, 10);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float h = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x, p.y + 2), ImVec2(p.x, p.y + h - 2),
                                        theme::Tokens::get().border_strong.packed());
    // AddLine only paints and takes no room in the layout. The Dummy reserves the line's place,
    // and the SameLine calls around it keep the next item in the row.
    ImGui::Dummy(ImVec2(1, h));
    ImGui::SameLine(0, 10);
}

// The value is JSON because the menus send different types: "narrow" for a width, 125 for a size,
// 1.25 for a spacing.
struct ReadingPreset {
    std::string label;  // as shown
    Json value;
    bool selected = false;
};

// A button that opens a menu of presets, the one in force shown selected; each preset runs
// `command` with its value and closes the menu.
void reading_menu(ribbon::RibbonContext& ctx, const char* id, const std::string& text, const char* command,
                  const std::vector<ReadingPreset>& presets) {
    // The popup is named by id alone, so it stays the same popup when the button's text changes
    // with the setting.
    if (widgets::button((text + "  \u25BE##" + id).c_str())) ImGui::OpenPopup(id);
    if (ImGui::BeginPopup(id)) {
        menus::opened(ctx, text, command);
        for (const ReadingPreset& p : presets) {
            const bool clicked = widgets::selectable(p.label.c_str(), p.selected);
            // Presets are recorded in each frame the popup is open, before a click is acted on.
            menus::note(ctx, "preset", p.label, command, Json{{"value", p.value}}, p.selected);
            if (clicked) {
                (void)ctx.run(command, Json{{"value", p.value}});
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
}

}  // namespace

// Returns untranslated text, since the toolbar compares it with its English preset names. The
// upper bounds are inclusive: 180 is Narrow, 181 is Medium, 350 is Wide and 351 is Page.
const char* detail::reading_column_label(std::optional<float> width) {
    if (!width) return "Auto";
    return *width <= 180 ? "Narrow" : *width <= 240 ? "Medium" : *width <= 350 ? "Wide" : "Page";
}

std::string detail::reading_column_text(std::optional<float> width) {
    return i18n::t("Column width") + ": " + i18n::t(reading_column_label(width));
}

// Rounds to whole percent, so 1.1f, which is not exactly 1.1, still gives 110. Converting a NaN or
// an out-of-range double to an integer is undefined in C++, so NaN and negative values become 0
// and huge ones the largest uint32.
std::uint32_t detail::reading_size_percent(float factor) {
    const double pct = std::round(static_cast<double>(factor) * 100);
    return std::isnan(pct) ? 0 : pct <= 0 ? 0 : pct >= 4294967295.0 ? UINT32_MAX : uint32_t(pct);
}

std::string detail::reading_size_text(float factor) {
    return i18n::t("Text size") + ": " + std::to_string(reading_size_percent(factor)) + "%";
}

// A missing multiple means the document's own spacing; 1.5 gives "1.5×" after the colon.
std::string detail::reading_spacing_text(std::optional<float> multiple) {
    return i18n::t("Line spacing") + ": " + (multiple ? reading_shortest(*multiple) + "\u00D7" : i18n::t("Document"));
}

void reading_toolbar_row(ribbon::RibbonContext& ctx, float top, float width, float height) {
    const engine::session::ViewState& view = ctx.session.view;
    // Centres the row: with a height of 40 and frames of 24, it starts 8 below top.
    const float y = top + (height - ImGui::GetFrameHeight()) * 0.5f;
    ImGui::SetCursorScreenPos(ImVec2(12, y));
    ImGui::AlignTextToFramePadding();
    fonts::push(fonts::Family::semibold, 14.0f);
    ImGui::TextUnformatted(i18n::t("Reading Mode").c_str());
    fonts::pop();
    reading_separator();
    // The view points at a string literal, so it stays valid, and comparing through it compares
    // characters rather than pointers.
    const std::string_view column = reading_column_label(view.readColumnWidth);
    std::vector<ReadingPreset> columns;
    for (const auto& [label, value] :
         {std::pair{"Auto", "auto"}, std::pair{"Narrow", "narrow"}, std::pair{"Medium", "medium"},
          std::pair{"Wide", "wide"}, std::pair{"Page", "page"}})
        columns.push_back({i18n::t(label), value, column == label});  // compared in English
    reading_menu(ctx, "reading_column", reading_column_text(view.readColumnWidth), "view.readColumnWidth", columns);
    reading_separator();
    // Sizes are matched in whole percent, not as floats. A factor of 1.3 marks no preset, though
    // the button still reads 130%.
    const std::uint32_t percent = reading_size_percent(view.readTextSize);
    std::vector<ReadingPreset> sizes;
    for (std::uint32_t pct : {75u, 90u, 100u, 110u, 125u, 150u})
        sizes.push_back({std::to_string(pct) + "%", pct, pct == percent});
    reading_menu(ctx, "reading_size", reading_size_text(view.readTextSize), "view.readTextSize", sizes);
    reading_separator();
    // An unset spacing marks Document and none of the numbers, since an empty optional never
    // equals a float. The four multiples are exact in binary, so the direct comparison with a
    // stored multiple works.
    std::vector<ReadingPreset> spacings{{i18n::t("Document"), "document", !view.readLineSpacing}};
    for (float m : {1.0f, 1.25f, 1.5f, 2.0f})
        spacings.push_back({reading_shortest(m) + "\u00D7", static_cast<double>(m), view.readLineSpacing == m});
    reading_menu(ctx, "reading_spacing", reading_spacing_text(view.readLineSpacing), "view.readLineSpacing", spacings);
    reading_separator();
    // This opens the pane on its headings and does not toggle it: the value sent is a fixed true.
    // The tab is chosen even if the command fails.
    if (widgets::button(i18n::t("Navigation Pane").c_str())) {
        (void)ctx.run("view.navigationPane", Json{{"value", true}});
        ctx.ui.navTab = "headings";
    }
    // Edit Document at the right end.
    const std::string edit = i18n::t("Edit Document");
    // The button's width is its text plus the frame padding on both sides; it is needed before the
    // button is drawn in order to place it.
    const float w = ImGui::CalcTextSize(edit.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    ImGui::SameLine();
    // SameLine brings the cursor back behind the last button, so its x is where the row ends. In a
    // toolbar 1000 wide, a button of 120 goes to 868; if the row already reaches 900 it goes there
    // instead, so it does not cover the other buttons.
    ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, width - 12 - w), y));
    if (widgets::button(edit.c_str())) (void)ctx.run("view.printLayout", Json::object());
}

}  // namespace quirewell::interface::ribbon
