#pragma once
// The equation galleries as listed for scripts and the interface: structure galleries with
// their sections of templates, the symbol sets, and the ready-made equations.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math_gallery.hpp"

namespace quirewell::engine::cmd::equation {

// A section names its templates by id, as the gallery listing's table gives them; the templates
// themselves are the one constant table `math_gallery::template_` searches.
struct GallerySection {
    std::string_view name;
    std::vector<std::string_view> templates;  // template ids in section order
};
struct Gallery {
    std::string_view id;
    std::string_view label;  // may hold line feeds
    std::vector<GallerySection> sections;
};
struct SymbolSet {
    std::string_view name;
    std::string_view chars;
};

const std::vector<Gallery>& structure_galleries();
const std::vector<SymbolSet>& symbol_sets();
// The ready-made equations `insert.equation` takes by name and the gallery lists, in order.
extern const std::array<math_gallery::Template, 14> BUILTIN_EQUATIONS;

// {"builtins": […], "structures": […], "symbols": […]}; labels lose their line feeds.
nlohmann::json gallery_listing();

}  // namespace quirewell::engine::cmd::equation
