#pragma once
// The equation galleries: the built-in structure templates, by gallery and section, and their
// lookup by id; the symbol sets; and the ready-made equations.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "doc/eq/math.hpp"

namespace quirewell::engine::math_gallery {

// A template: its id, label, linear-format text ("⬚" for each empty argument) and the limit
// placement it forces on the n-ary operators of the text.
struct Template {
    std::string_view id;
    std::string_view label;
    std::string_view linear;
    std::optional<doc::math::LimLoc> lim;  // set on the top-level n-ary nodes of the parsed text
};

// A section of a gallery: its heading and its templates in order.
struct Section {
    std::string_view heading;
    std::span<const Template> templates;
};
// A structure gallery: its id, its label (a line feed marks where the ribbon button's caption
// wraps) and its sections in order.
struct Gallery {
    std::string_view id;
    std::string_view label;
    std::span<const Section> sections;
};
// A symbol set: its name and its symbols, one character each, in gallery order.
struct SymbolSet {
    std::string_view name;
    std::string_view chars;
};

// The eleven structure galleries, in order; their 222 templates are the ones `template_` finds.
extern const std::array<Gallery, 11> GALLERIES;
// The symbol sets of the Equation tab's symbol gallery, in order.
extern const std::array<SymbolSet, 8> SYMBOL_SETS;
// The ready-made equations `insert.equation` takes by name and the gallery lists, in order.
extern const std::array<Template, 14> BUILTIN_EQUATIONS;

// The template whose id equals `id` byte for byte, or none. The record lives as long as the program.
const Template* template_(std::string_view id);

}  // namespace quirewell::engine::math_gallery
