/*
 * Draws one screenful of symbol buttons and the scroll column beside it, with no state of its own.
 * The first index shown comes in as `start`; the arrows only write a new one to the widget memory
 * under `start_id`, so the rows move once the caller reads that value back and passes it in again.
 * Clicked symbols, the pop-up and the notes about the drawn controls go through
 * `equation_tab::detail`.
 */
#include "interface/dialogs/insert_symbol_gallery.hpp"

#include <string>

#include <imgui.h>

#include "base/utf8.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/equation_tab_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_insert {

namespace {

constexpr float kCell = 22;

// A scroll button of the symbol column, at least 16 × 22; true when clicked while enabled.
bool scroll_button(const char* text, bool enabled, const std::string& hover) {
    if (!enabled) ImGui::BeginDisabled();
    // No horizontal padding, so the glyph has the full 16 of the button's width.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, ImGui::GetStyle().FramePadding.y));
    const bool clicked = ImGui::Button(text, ImVec2(16, kCell));
    ImGui::PopStyleVar();
    if (!enabled) ImGui::EndDisabled();
    if (!hover.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        widgets::tooltip("%s", hover.c_str());
    return clicked && enabled;
}

}  // namespace

void symbol_rows(ribbon::RibbonContext& app, std::size_t rows, std::size_t columns, std::size_t start,
                 const std::u32string& list, const theme::Tokens& colours) {
    namespace eq = equation_tab::detail;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
    ImGui::BeginGroup();
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0) ImGui::SameLine();
            // With 8 columns and start 16, row 1, cell 2 shows index 8 + 16 + 2 = 26.
            const std::size_t i = columns * r + start + c;
            if (i >= list.size()) {
                // The empty cell keeps its size, so a short last page is as wide and high as a
                // full one.
                ImGui::Dummy(ImVec2(kCell, kCell));
                continue;
            }
            const bool clicked = equation_tab::symbol_button(app, list[i], colours);
            eq::note_symbol_control(app, "symbol", "equation.insertSymbol", base::utf8::encode(list[i]));
            if (clicked) eq::insert_symbol(app, list[i]);
        }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

void symbol_column(ribbon::RibbonContext& app, std::size_t columns, std::size_t rows, std::size_t start,
                   ImGuiID start_id, const std::u32string& list, std::size_t set, ImGuiID set_id,
                   [[maybe_unused]] const theme::Tokens& colours) {
    namespace eq = equation_tab::detail;
    // With 3 rows of 10 and 100 symbols, start 60 still allows down (90 < 100), start 70 does not.
    const bool up = start > 0, down = start + rows * columns < list.size();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
    ImGui::BeginGroup();
    // The indices are unsigned: start 5 less 10 columns would wrap to a huge number, so it becomes
    // 0.
    if (scroll_button("\u25B2", up, "")) memory::set<std::size_t>(start_id, start > columns ? start - columns : 0);
    eq::note_symbol_control(app, "small", "", "\u25B2", up);
    if (scroll_button("\u25BC", down, "")) memory::set<std::size_t>(start_id, start + columns);
    eq::note_symbol_control(app, "small", "", "\u25BC", down);
    // Taken before the button moves the cursor: the pop-up hangs from the button's lower left
    // corner.
    const ImVec2 more = ImGui::GetCursorScreenPos();
    const bool open = scroll_button("\u2026", true, i18n::t("All symbol sets"));
    eq::note_symbol_control(app, "smallMenu", "", "All symbol sets");
    ImGui::PushID("eq_all_sets");
    eq::drop_down(
        app, open, "##eq_all_sets", ImVec2(more.x, more.y + kCell), 420, "All symbol sets", "",
        [&](ribbon::RibbonContext& ctx) { eq::all_symbol_sets(ctx, set, set_id, start_id); }, 420);
    ImGui::PopID();
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

}  // namespace quirewell::interface::dialogs_insert
