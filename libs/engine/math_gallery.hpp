#pragma once
// The built-in equation templates that the equation galleries offer, and their lookup by id.
#include <optional>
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

// The template whose id equals `id` byte for byte, or none. The record lives as long as the program.
const Template* template_(std::string_view id);

}  // namespace quirewell::engine::math_gallery
