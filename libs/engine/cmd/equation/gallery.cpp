// The equation gallery listing: structure galleries with their sections of templates, the
// symbol sets and the ready-made equations; labels lose their line feeds.
#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/cmd/equation/handlers.hpp"
#include "engine/math_gallery.hpp"

namespace quirewell::engine::cmd::equation {

namespace {
// Shared by the structure templates and the ready-made equations. For the latter, "id" is the
// value that nodes_from expects as "builtin".
nlohmann::json template_json(const math_gallery::Template& t) {
    return {{"id", t.id}, {"label", t.label}, {"linear", t.linear}};
}

nlohmann::json gallery_listing() {
    nlohmann::json structures = nlohmann::json::array();
    for (const math_gallery::Gallery& g : math_gallery::GALLERIES) {
        // The label is copied because the replacement works in place: "A\nB" is listed as "A B".
        // Section names and template labels are passed on as they are.
        std::string label(g.label);
        std::replace(label.begin(), label.end(), '\n', ' ');
        nlohmann::json sections = nlohmann::json::array();
        for (const math_gallery::Section& s : g.sections) {
            nlohmann::json templates = nlohmann::json::array();
            for (const math_gallery::Template& t : s.templates) templates.push_back(template_json(t));
            sections.push_back({{"name", s.heading}, {"templates", std::move(templates)}});
        }
        structures.push_back({{"id", g.id}, {"label", label}, {"sections", std::move(sections)}});
    }
    // Symbol sets have no templates, so each is listed only by its name and its characters.
    nlohmann::json symbols = nlohmann::json::array();
    for (const auto& s : math_gallery::SYMBOL_SETS) symbols.push_back({{"name", s.name}, {"chars", s.chars}});
    nlohmann::json builtins = nlohmann::json::array();
    for (const auto& t : math_gallery::BUILTIN_EQUATIONS) builtins.push_back(template_json(t));
    return {{"structures", std::move(structures)}, {"symbols", std::move(symbols)}, {"builtins", std::move(builtins)}};
}

}  // namespace

// Uses neither the session nor the arguments, so it answers the same whether or not an equation is
// being edited, and changes nothing.
CmdResult gallery(Session&, const Json&) { return gallery_listing(); }

}  // namespace quirewell::engine::cmd::equation
