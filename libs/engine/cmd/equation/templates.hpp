#pragma once
// The structure templates of the equation galleries: each an id, a label, its linear-format text
// ("⬚" for each empty argument) and the limit placement it forces on its large operators.
#include <optional>
#include <string_view>

#include "doc/eq/math.hpp"
#include "engine/cmd/equation/gallery.hpp"

namespace quirewell::engine::cmd::equation {

struct Template : TemplateText {
    std::optional<doc::math::LimLoc> lim;  // set on the top-level n-ary nodes of the parsed text
};

// The template whose id equals `id` byte for byte, or none. The record lives as long as the program.
const Template* template_(std::string_view id);
// The template's nodes: its linear text parsed, with its limit placement applied. Public for the
// ribbon's gallery tiles, which draw each structure as the equation commands insert it.
doc::math::Row template_nodes(const Template& t);

}  // namespace quirewell::engine::cmd::equation
