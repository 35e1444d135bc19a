#pragma once
// The built-in equation templates that the equation galleries offer, and their lookup by id.
#include <string_view>

namespace quirewell::engine::math_gallery {

// A template: its id, label and linear-format text ("⬚" for each empty argument).
struct Template {
    std::string_view id;
    std::string_view label;
    std::string_view linear;
};

// The template whose id equals `id` byte for byte, or none. The record lives as long as the program.
const Template* template_(std::string_view id);

}  // namespace quirewell::engine::math_gallery
