// The Chart Design tab's title, legend and data-label menus, ticked from the selected chart, and
// the SmartArt Design tab's colour schemes with their swatches of the document's theme colours.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/insert_smart_art.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

void chart_title_items(ribbon::RibbonContext& ctx, const doc::chart::ChartSpec& chart) {
    menus::min_width(200);
    mi_check(ctx, "None", !chart.title, "chart.title", Json{{"text", nullptr}});
    // An existing title is sent back as it is, so choosing the ticked entry again does not replace
    // the user's wording. Only a chart without a title gets the default text, in the interface
    // language.
    mi_check(ctx, "Above Chart", chart.title.has_value(), "chart.title",
             Json{{"text", chart.title ? *chart.title : i18n::t("Chart Title")}});
}

void chart_legend_items(ribbon::RibbonContext& ctx, const doc::chart::ChartSpec& chart) {
    menus::min_width(200);
    using doc::chart::LegendPos;
    // A missing legend is an empty optional here, but the command expects the word "none" rather
    // than a null, unlike the title's command.
    mi_check(ctx, "None", !chart.legend, "chart.legend", Json{{"pos", "none"}});
    constexpr std::tuple<const char*, LegendPos, const char*> kPlaces[] = {{"Right", LegendPos::right, "right"},
                                                                           {"Top", LegendPos::top, "top"},
                                                                           {"Left", LegendPos::left, "left"},
                                                                           {"Bottom", LegendPos::bottom, "bottom"}};
    // An empty optional equals none of the positions, so without a legend only "None" is ticked.
    for (const auto& [label, pos, value] : kPlaces)
        mi_check(ctx, label, chart.legend == pos, "chart.legend", Json{{"pos", value}});
}

void chart_data_labels_items(ribbon::RibbonContext& ctx, const doc::chart::ChartSpec& chart) {
    menus::min_width(200);
    mi_check(ctx, "None", !chart.dataLabels, "chart.dataLabels", Json{{"on", false}});
    mi_check(ctx, "Show", chart.dataLabels, "chart.dataLabels", Json{{"on", true}});
}

// Each row is an ordinary selectable with swatches painted over its right end. `theme` is the
// document's colour list, read from index 4 on, and `current` is compared by number with the row's
// index.
void smart_art_colors_items(ribbon::RibbonContext& ctx, doc::smart_art::SmartArtColors current,
                            const std::vector<doc::props::Rgb>& theme) {
    menus::min_width(200);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Rows 0 to 5 are the single-accent schemes, sent as "accent1" to "accent6", and row 6 is
    // "colorful". The row number is also cast to the enum, so its values must keep this order.
    for (int scheme = 0; scheme < 7; ++scheme) {
        const bool colorful = scheme == 6;
        const std::string label = dialogs_smart_art::colors_label(static_cast<doc::smart_art::SmartArtColors>(scheme));
        const std::string variant = colorful ? "colorful" : "accent" + std::to_string(scheme + 1);
        ImGui::PushID(scheme);
        // The flag stops ImGui from closing the popup by itself on a click. The popup is closed by
        // hand below, after the swatches are drawn and the command has run.
        const bool chosen = widgets::selectable(label.c_str(), static_cast<int>(current) == scheme,
                                                ImGuiSelectableFlags_DontClosePopups, ImVec2(200, 24));
        ImGui::PopID();
        menus::note(ctx, "check", label, "smartArt.colors", Json{{"variant", variant}},
                    static_cast<int>(current) == scheme);
        // These calls report the last item submitted, so nothing that submits an ImGui item may
        // come between the row and this line, or the swatches would be placed on the wrong
        // rectangle.
        const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
        const float cy = (mn.y + mx.y) * 0.5f, x0 = mx.x - 74;
        const int cells = colorful ? 5 : 3;
        // The swatches share 66 pixels, starting 74 from the right edge, whatever their number.
        // Three give a pitch of 22 and five a pitch of 13.2, and each is painted 2 narrower than
        // its pitch to leave a gap.
        const float pitch = 66.0f / static_cast<float>(cells);
        for (int i = 0; i < cells; ++i) {
            // A colourful row steps through indices 4 to 8. A single-accent row repeats one colour
            // in its three cells, index 6 for "accent3".
            const std::size_t at = static_cast<std::size_t>(colorful ? 4 + i : 4 + scheme);
            // A theme list that is too short gives a fixed colour instead of a read past its end.
            const doc::props::Rgb c = at < theme.size() ? theme[at] : doc::props::Rgb::from_u32(0x156082);
            const float x = x0 + pitch * static_cast<float>(i);
            dl->AddRectFilled(ImVec2(x, cy - 6), ImVec2(x + pitch - 2, cy + 6), IM_COL32(c.r, c.g, c.b, 255));
        }
        if (chosen) {
            (void)ctx.run("smartArt.colors", Json{{"variant", variant}});
            ImGui::CloseCurrentPopup();
        }
    }
}

}  // namespace quirewell::interface::ribbon
