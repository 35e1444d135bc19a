#include "engine/cmd/equation/gallery.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::equation {

namespace {
nlohmann::json template_json(const math_gallery::Template& t) {
    return {{"id", t.id}, {"label", t.label}, {"linear", t.linear}};
}
}  // namespace

nlohmann::json gallery_listing() {
    nlohmann::json structures = nlohmann::json::array();
    for (const math_gallery::Gallery& g : math_gallery::GALLERIES) {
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
    nlohmann::json symbols = nlohmann::json::array();
    for (const auto& s : math_gallery::SYMBOL_SETS) symbols.push_back({{"name", s.name}, {"chars", s.chars}});
    nlohmann::json builtins = nlohmann::json::array();
    for (const auto& t : math_gallery::BUILTIN_EQUATIONS) builtins.push_back(template_json(t));
    return {{"structures", std::move(structures)}, {"symbols", std::move(symbols)}, {"builtins", std::move(builtins)}};
}

}  // namespace quirewell::engine::cmd::equation
