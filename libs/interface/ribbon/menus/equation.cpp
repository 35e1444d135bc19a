// The Equation tab's menus: converting between built-up and linear form, the justification of a
// display equation, the built-in equations and the structure galleries, whose tiles show each
// template's linear text.
#include <algorithm>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/equation/gallery.hpp"
#include "engine/cmd/equation/templates.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

constexpr float kEquationMenuWidth = 260;

// A tile of the equation galleries: `text` (the linear form) centred, `hover` its tooltip.
void equation_tile(ZuvaApp& app, const std::string& text, float w, float h, const std::string& hover,
                   std::string_view id, const Json& args) {
    if (menus::cell(app, text, w, h, 11, hover, id, args)) {
        mi_choose(app, id, args);
    }
}

}  // namespace

void equation_convert_items(ZuvaApp& app) {
    constexpr std::tuple<const char*, const char*, bool> kChoices[] = {
        {"Current - Professional", "professional", false},
        {"Current - Linear", "linear", false},
        {"All - Professional", "professional", true},
        {"All - Linear", "linear", true}};
    for (const auto& [label, to, all] : kChoices) {
        const Json args{{"to", to}, {"all", all}};
        if (menus::plain(app, i18n::t(label), "equation.convert", args)) {
            (void)app.run("equation.convert", args);
            app.canvas.focus_request = true;
            ImGui::CloseCurrentPopup();
        }
    }
}

void equation_justify_items(ZuvaApp& app) {
    constexpr std::pair<const char*, const char*> kChoices[] = {
        {"Left", "left"}, {"Right", "right"}, {"Centered", "center"}, {"Centered as Group", "centerGroup"}};
    for (const auto& [label, jc] : kChoices) {
        const Json args{{"jc", jc}};
        if (menus::plain(app, i18n::t(label), "equation.justify", args)) {
            (void)app.run("equation.justify", args);
            ImGui::CloseCurrentPopup();
        }
    }
}

void equation_builtin_items(ZuvaApp& app, bool wide) {
    if (wide) ImGui::Dummy(ImVec2(kEquationMenuWidth, 0));
    menus::heading(app, "Built-In");
    for (const auto& t : engine::cmd::equation::ready_made()) {
        fonts::push(fonts::Family::semibold, 11.5f);
        ImGui::TextUnformatted(i18n::t(t.label).c_str());
        fonts::pop();
        equation_tile(app, std::string(t.linear), 350, 64, i18n::t(t.label), "insert.equation",
                      Json{{"builtin", t.id}});
    }
    menus::separator(app);
    mi_text(app, i18n::t("Insert New Equation"), "insert.equation", Json::object());
}

void equation_structure_items(ZuvaApp& app, std::string_view gallery_id) {
    ImGui::Dummy(ImVec2(kEquationMenuWidth, 0));
    const auto& galleries = engine::cmd::equation::structure_galleries();
    const auto it = std::find_if(galleries.begin(), galleries.end(), [&](const auto& g) { return g.id == gallery_id; });
    if (it == galleries.end()) return;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    for (const auto& section : it->sections) {
        menus::heading(app, section.name);
        bool slots = false;
        for (auto id : section.templates)
            if (const auto* t = engine::cmd::equation::template_text(id))
                slots = slots || t->linear.find("\u2B1A") != std::string_view::npos;
        const bool common = section.name.starts_with("Common");
        const bool wide = common || (!slots && section.templates.size() < 4);
        const float w = wide ? 158 : 60, h = wide ? 60 : 56;
        float x = 0;
        for (auto id : section.templates) {
            const auto* t = engine::cmd::equation::template_text(id);
            if (!t) continue;
            if (x > 0 && x + w <= 330)
                ImGui::SameLine();
            else
                x = 0;
            equation_tile(app, std::string(t->linear), w, h, i18n::t(t->label), "equation.insertStructure",
                          Json{{"id", t->id}});
            x += w + 4;
        }
        ImGui::Dummy(ImVec2(0, 4));
    }
    ImGui::PopStyleVar();
}

}  // namespace quirewell::interface::ribbon
