// The Equation tab's menus: converting between built-up and linear form, the justification of a
// display equation, the built-in equations and the structure galleries, whose tiles show each
// equation typeset (its linear text until the picture is made).
#include <algorithm>
#include <functional>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/equation/templates.hpp"
#include "engine/math_gallery.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

// A tile of the equation galleries, `w` × `h`: the equation typeset in it (`nodes` when given,
// else `linear` read), `hover` its tooltip (none when empty); true when clicked.
bool equation_tile(ribbon::RibbonContext& ctx, const std::string& key, std::string_view linear,
                   const doc::math::Row* nodes, float w, float h, float size, const std::string& hover,
                   std::string_view id, const Json& args) {
    const theme::Tokens& t = theme::Tokens::get();
    // The key names the tile for the toolkit as well as for paint_math below, so it has to differ
    // between tiles of one popup. The callers see to that with a prefix and the equation's id:
    // "builtin:" here, "tpl:" there.
    const menus::Area a = menus::area(key.c_str(), w, h);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a.min, a.max, t.field.packed(), 2);
    if (a.hovered) dl->AddRect(a.min, a.max, t.accent.packed(), 2, 0, 1.5f);
    // Painted after the fill and the hover frame so that the equation lies on top, and inset by 2
    // on each side to keep clear of the frame.
    equation_tab::paint_math(ctx, ImVec2(a.min.x + 2, a.min.y + 2), ImVec2(a.max.x - 2, a.max.y - 2), key, linear, size,
                             nodes, true);
    if (a.hovered && !hover.empty()) widgets::tooltip("%s", hover.c_str());
    // The note takes the rectangle of the toolkit's last item, which has to be the tile's own
    // button at this point. Its label is the linear text, so a script finds the tile by that and
    // not by the tooltip.
    menus::note(ctx, "cell", std::string(linear), id, args, false, true);
    return a.clicked;
}

// Runs the command, hands the keyboard back to the canvas and closes the popup. The result is
// dropped, so the popup closes even when the command fails.
void choose(ribbon::RibbonContext& ctx, std::string_view id, const Json& args) {
    (void)ctx.run(id, args);
    ctx.widgets.refocus_canvas = true;
    ImGui::CloseCurrentPopup();
}

}  // namespace

// Two settings cross here: the target form and whether the conversion covers the current equation
// or all of them. "All - Linear", for instance, sends {"to": "linear", "all": true}. The buttons
// come from menus::plain, which does not ask whether the command can run, so they are never
// greyed.
void equation_convert_items(ribbon::RibbonContext& ctx) {
    // A floor, not a cap: a longer translated label still widens the menu.
    menus::min_width(200);
    constexpr std::tuple<const char*, const char*, bool> kChoices[] = {
        {"Current - Professional", "professional", false},
        {"Current - Linear", "linear", false},
        {"All - Professional", "professional", true},
        {"All - Linear", "linear", true}};
    for (const auto& [label, to, all] : kChoices) {
        const Json args{{"to", to}, {"all", all}};
        if (menus::plain(ctx, i18n::t(label), "equation.convert", args)) {
            (void)ctx.run("equation.convert", args);
            ctx.widgets.refocus_canvas = true;
            ImGui::CloseCurrentPopup();
        }
    }
}

// The labels are translated for display while the second member of each pair goes to the command
// untouched, so "Centered as Group" sends {"jc": "centerGroup"} in any language.
void equation_justify_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    constexpr std::pair<const char*, const char*> kChoices[] = {
        {"Left", "left"}, {"Right", "right"}, {"Centered", "center"}, {"Centered as Group", "centerGroup"}};
    for (const auto& [label, jc] : kChoices) {
        const Json args{{"jc", jc}};
        if (menus::plain(ctx, i18n::t(label), "equation.justify", args)) {
            (void)ctx.run("equation.justify", args);
            ImGui::CloseCurrentPopup();
        }
    }
}

}  // namespace quirewell::interface::ribbon

namespace quirewell::interface::equation_tab {

using engine::Json;

// The equations scroll in their own area; the entry for a new, empty equation follows outside it
// and so stays in view wherever the list is scrolled.
void builtin_menu(ribbon::RibbonContext& ctx) {
    widgets::scroll_area("##builtin_equations", 360, 560, [&] {
        section_heading(ctx, "Built-In");
        for (const auto& t : engine::math_gallery::BUILTIN_EQUATIONS) {
            const std::string label = i18n::t(t.label);
            if (fonts::want(label) && ctx.host) ctx.host->request_repaint();  // "ⁿ" and the like come later
            fonts::push(fonts::Family::semibold, 11.5f);
            ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().text.packed());
            ImGui::TextUnformatted(label.c_str());
            ImGui::PopStyleColor();
            fonts::pop();
            const Json args{{"builtin", t.id}};
            // The description stands above the tile: the tile has no tooltip.
            if (ribbon::equation_tile(ctx, "builtin:" + std::string(t.id), t.linear, nullptr, 350, 64, 11,
                                      std::string(), "insert.equation", args))
                ribbon::choose(ctx, "insert.equation", args);
            widgets::space(4);
        }
    });
    // Below the scroll area both ways of inserting share one command: a tile names its equation
    // under "builtin", while the new equation is asked for with an empty argument object.
    ribbon::menus::separator(ctx);
    const std::string insert_new = i18n::t("Insert New Equation");
    if (ribbon::menus::plain(ctx, insert_new, "insert.equation", Json::object()))
        ribbon::choose(ctx, "insert.equation", Json::object());
}

// Draws the gallery whose id matches, section by section. An unknown id draws nothing at all.
void structure_menu(ribbon::RibbonContext& ctx, std::string_view id) {
    const auto& galleries = engine::math_gallery::GALLERIES;
    const auto it = std::find_if(galleries.begin(), galleries.end(), [&](const auto& g) { return g.id == id; });
    if (it == galleries.end()) return;
    widgets::scroll_area("##structures", 344, 520, [&] {
        // The gap of 4 is counted again by hand where x advances below; change the two together or
        // the wrapping drifts from what is drawn.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
        for (const auto& section : it->sections) {
            section_heading(ctx, section.heading);
            // Set when at least one template of the section holds the dotted square, the mark of
            // an empty place to fill in.
            bool slots = false;
            for (const engine::math_gallery::Template& t : section.templates)
                slots = slots || t.linear.find("\u2B1A") != std::string_view::npos;
            const bool common = section.heading.starts_with("Common");
            // Wide tiles suit finished expressions: the "Common" sections, and short sections of
            // fewer than four templates without an empty place. One template with a dotted square
            // is enough to make the whole section narrow, unless its heading starts with "Common".
            const bool wide = common || (!slots && section.templates.size() < 4);
            const float w = wide ? 158 : 60, h = wide ? 60 : 56;
            float x = 0;
            for (const engine::math_gallery::Template& tile : section.templates) {
                const auto* t = &tile;
                // x is where this tile would start in the row. Narrow tiles advance by 64: the
                // fifth starts at 256 and ends at 316, within 330, but the sixth would end at 380
                // and opens a new row. Wide ones advance by 162, so two fit, the second ending at
                // 320.
                if (x > 0 && x + w <= 330)
                    ImGui::SameLine();
                else
                    x = 0;
                const doc::math::Row nodes = engine::cmd::equation::template_nodes(*t);
                const Json args{{"id", t->id}};
                if (ribbon::equation_tile(ctx, "tpl:" + std::string(t->id), t->linear, &nodes, w, h, w > 120 ? 13 : 14,
                                          i18n::t(t->label), "equation.insertStructure", args))
                    ribbon::choose(ctx, "equation.insertStructure", args);
                x += w + 4;
            }
            widgets::space(4);
        }
        // Matches the push before the loop; the toolkit's style stack has to be level again when
        // the area ends.
        ImGui::PopStyleVar();
    });
}

}  // namespace quirewell::interface::equation_tab
